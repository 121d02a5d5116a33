// Web pages: exporting a large document, with the most nodes and links the tables hold in
// 32,767 lines (drusel --html: the style sheet, every node's page, the word index, the single
// page, the list of nodes and index.html, each written to a temporary file and renamed) beside
// loading it, in one run, so that both see the same machine. Prints export time / load time
// (goal: at most 3) for an export into an empty folder, the same for an export over the pages
// of an earlier one (each replaced file is freed too) and for the whole mode over them, load
// and export together; with the pages in memory and on the disk. And the word index's size
// against the document's (goal: at most 2), for the largest document and for the guide, whose
// prose has many more words.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "author/html_export.h"
#include "author/page_file_name.h"
#include "bench_documents.h"
#include "null_console.h"
#include "page/position.h"
#include "page/window.h"
#include "program/screen_load.h"

namespace drusel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Export {
  double seconds = 0;
  size_t files = 0;
  uintmax_t bytes = 0;
  uintmax_t wordIndexBytes = 0;
};

bool IsWordIndexFile(const fs::path& path) {
  return path.filename().string().starts_with(kWordIndexName.substr(0, 5));
}

// Exports into folder, best of rounds, with a load of the same document taken in turn.
void HtmlRatios(benchmark::State& state, const fs::path& folder, const char* where) {
  const bench::BenchFile& file = bench::Largest();
  double bestLoad = 1e9;
  double bestExport = 1e9;
  double bestReexport = 1e9;
  double bestWhole = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 20; ++round) {
      Document document;
      History history;
      NullConsole console;
      Window window;
      auto start = Clock::now();
      LoadDocument(file.path.c_str(), document, history, console, window);
      bestLoad = std::min(bestLoad, Seconds(start));
      // A load that finds other tables than were written measures nothing.
      if (document.nodeCount != bench::kMaxNodes) {
        state.SkipWithError("the document changed under the benchmark");
        ReleaseDocument(document, history);
        return;
      }

      // Into an empty folder, then again over the pages it wrote.
      fs::remove_all(folder);
      start = Clock::now();
      if (ExportHtml(document, folder.c_str(), stderr) != 0) std::abort();
      bestExport = std::min(bestExport, Seconds(start));
      start = Clock::now();
      if (ExportHtml(document, folder.c_str(), stderr) != 0) std::abort();
      bestReexport = std::min(bestReexport, Seconds(start));
      ReleaseDocument(document, history);

      start = Clock::now();
      if (RunHtml(file.path.c_str(), folder.c_str(), stderr) != 0) std::abort();
      bestWhole = std::min(bestWhole, Seconds(start));
    }
  }
  Export written;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++written.files;
    written.bytes += entry.file_size();
    if (IsWordIndexFile(entry.path())) written.wordIndexBytes += entry.file_size();
  }
  fs::remove_all(folder);
  state.counters["export/load"] = bestExport / bestLoad;
  state.counters["again/load"] = bestReexport / bestLoad;
  state.counters["html/load"] = bestWhole / bestLoad;
  const double indexRatio =
      static_cast<double>(written.wordIndexBytes) / static_cast<double>(file.size);
  state.counters["index/doc"] = indexRatio;
  std::printf(
      "largest document, %.1f MB, pages %s: LoadDocument %.1f ms, export %.1f ms (%zu files, "
      "%.1f MB), export over its own pages %.1f ms, whole --html over them %.1f ms; "
      "export/load %.2f (goal <= 3), again/load %.2f, --html/load %.2f; word index %.2f MB, "
      "%.2f x the document (goal <= 2)\n",
      static_cast<double>(file.size) / 1e6, where, bestLoad * 1e3, bestExport * 1e3, written.files,
      static_cast<double>(written.bytes) / 1e6, bestReexport * 1e3, bestWhole * 1e3,
      bestExport / bestLoad, bestReexport / bestLoad, bestWhole / bestLoad,
      static_cast<double>(written.wordIndexBytes) / 1e6, indexRatio);
}

// The pages in memory, where the time is drusel's own (when the machine has /dev/shm), and
// beside the document under TMPDIR, where the file system's time for 419 new files counts.
void HtmlRatiosInMemory(benchmark::State& state) {
  if (bench::MemoryFolder().empty()) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  HtmlRatios(state, fs::path(bench::MemoryFolder()) / "pages", "in /dev/shm");
}

void HtmlRatiosOnDisk(benchmark::State& state) {
  HtmlRatios(state, fs::path(bench::BenchFolder()) / "pages", "under TMPDIR");
}

// The guide, examples/DRUSEL.DOC from the source tree where make bench runs: real prose, so
// an index with many words of few places each.
void HtmlWordIndexOfTheGuide(benchmark::State& state) {
  const fs::path guide = "examples/DRUSEL.DOC";
  if (!fs::is_regular_file(guide)) {
    state.SkipWithError("no examples/DRUSEL.DOC here: run from the source tree");
    return;
  }
  if (bench::MemoryFolder().empty()) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  const fs::path folder = fs::path(bench::MemoryFolder()) / "guide";
  for (auto _ : state) {
    fs::remove_all(folder);
    if (RunHtml(guide.c_str(), folder.c_str(), stderr) != 0) std::abort();
  }
  uintmax_t indexBytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (IsWordIndexFile(entry.path())) indexBytes += entry.file_size();
  }
  fs::remove_all(folder);
  const auto documentBytes = static_cast<double>(fs::file_size(guide));
  const double ratio = static_cast<double>(indexBytes) / documentBytes;
  state.counters["index/doc"] = ratio;
  std::printf("the guide, %.1f kB: word index %.1f kB, %.2f x the document (goal <= 2)\n",
              documentBytes / 1e3, static_cast<double>(indexBytes) / 1e3, ratio);
}

BENCHMARK(HtmlRatiosInMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HtmlRatiosOnDisk)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HtmlWordIndexOfTheGuide)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drusel
