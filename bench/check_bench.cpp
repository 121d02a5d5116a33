// The author's check against a plain load: drusel --check (load with the findings sink, the
// document-wide findings, the report printed) on a large document (417 nodes and 917 links,
// the most the tables hold, in 32,767 line records; drusel has no limit on the number of
// lines), once clean and once with a finding on every text line (each wider than a row). Goal:
// check / load at most 2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "author/check_document.h"
#include "bench_documents.h"
#include "null_console.h"
#include "page/position.h"
#include "page/window.h"
#include "program/screen_load.h"

namespace drusel {
namespace {

constexpr int kNodes = 417;
constexpr int kLinks = 917;
constexpr int kRecords = 32767;
constexpr int kTextLines = kRecords - 1 - 2 * kNodes;  // every node adds two records
constexpr size_t kCleanWidth = 78;                     // shown characters of a clean line
constexpr size_t kWideSource = 297;                    // and the newline: one piece

// Node 0 is Main, every other node i is Ni.
std::string NodeName(int node) {
  if (node == 0) return "Main";
  std::string name = "N";
  name += std::to_string(node);
  return name;
}

// Node i links to node i + 1, so every node is reached from Main (node 0); the other links
// go to nodes at random. Words are coloured now and then. A wide document's lines run to
// 297 source characters and so show more than a row.
std::string MakeDocument(bool wide, unsigned seed) {
  static const char* const kWords[] = {"the",  "reader", "moves", "from", "node",  "to",
                                       "node", "along",  "links", "in",   "plain", "text",
                                       "with", "words",  "shown", "in",   "colour"};
  std::mt19937 random(seed);
  std::string text = "@remark generated for the check benchmark\n@toc N1\n@index N2\n";
  const int linesPerNode = kTextLines / kNodes;
  const int extraLines = kTextLines % kNodes;
  int linesLeft = kTextLines;
  int linksLeft = kLinks;
  for (int node = 0; node < kNodes; ++node) {
    text += "@node ";
    text += NodeName(node);
    text += " \"Node number ";
    text += std::to_string(node);
    text += "\"\n";
    const int lines = linesPerNode + (node < extraLines ? 1 : 0);
    for (int i = 0; i < lines; ++i, --linesLeft) {
      std::string line;
      size_t shown = 0;
      std::string target;
      if (i == 0 && node + 1 < kNodes) {
        target = NodeName(node + 1);
      } else if (const int spare = linksLeft - std::max(0, kNodes - 2 - node);
                 spare > 0 &&
                 random() % static_cast<unsigned>(linesLeft) < static_cast<unsigned>(spare)) {
        target = NodeName(1 + static_cast<int>(random() % (kNodes - 1)));
      }
      if (!target.empty()) {
        line += "@{\"next\" link ";
        line += target;
        line += "} ";
        shown += 5;
        --linksLeft;
      }
      for (;;) {
        std::string word = kWords[random() % std::size(kWords)];
        const size_t width = word.size() + 1;
        if (random() % 8 == 0) word = (random() % 2 == 0 ? "@{b}" : "@{i}") + word + "@{u}";
        if (wide ? line.size() + word.size() + 1 > kWideSource : shown + width > kCleanWidth) {
          break;
        }
        line += word;
        line += ' ';
        shown += width;
      }
      if (wide) line.append(kWideSource - line.size(), '.');
      text += line;
      text += '\n';
    }
    text += "@endnode\n";
  }
  return text;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  std::string path = bench::BenchFolder() + "/" + name;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(out);
  return path;
}

const std::string& FileOf(const benchmark::State& state) {
  static const std::string clean = WriteFile("drusel_check_clean.doc", MakeDocument(false, 1));
  static const std::string wide = WriteFile("drusel_check_wide.doc", MakeDocument(true, 2));
  return state.range(0) == 0 ? clean : wide;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A load as the browser makes it, without anyone listening, and its release.
double LoadOnce(const std::string& path) {
  Document document;
  History history;
  NullConsole console;
  Window window;
  auto start = std::chrono::steady_clock::now();
  LoadDocument(path.c_str(), document, history, console, window);
  benchmark::DoNotOptimize(document.tail);
  ReleaseDocument(document, history);
  return Seconds(start);
}

// drusel --check with its report written to /dev/null: the seconds and the exit status.
struct Checked {
  double seconds;
  int status;
};

Checked CheckOnce(const std::string& path, std::FILE* sink) {
  auto start = std::chrono::steady_clock::now();
  int status = RunCheck(path.c_str(), sink, stderr);
  return {Seconds(start), status};
}

void LoadBench(benchmark::State& state) {
  const std::string& path = FileOf(state);
  for (auto _ : state) state.SetIterationTime(LoadOnce(path));
}

void CheckBench(benchmark::State& state) {
  const std::string& path = FileOf(state);
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) state.SetIterationTime(CheckOnce(path, sink).seconds);
  std::fclose(sink);
}

// The ratio, once: the best of many checks against the best of as many loads, taken in turn
// so that both see the same machine.
void CheckRatio(benchmark::State& state) {
  const std::string& path = FileOf(state);
  std::FILE* sink = std::fopen("/dev/null", "w");
  double bestLoad = 1e9;
  double bestCheck = 1e9;
  int status = -1;
  for (auto _ : state) {
    for (int round = 0; round < 20; ++round) {
      bestLoad = std::min(bestLoad, LoadOnce(path));
      Checked checked = CheckOnce(path, sink);
      bestCheck = std::min(bestCheck, checked.seconds);
      status = checked.status;
    }
  }
  std::fclose(sink);
  state.counters["check/load"] = bestCheck / bestLoad;
  std::printf(
      "%s document: load %.1f ms, --check %.1f ms (exit status %d); check/load %.2f "
      "(goal <= 2)\n",
      state.range(0) == 0 ? "clean" : "every line too wide", bestLoad * 1e3, bestCheck * 1e3,
      status, bestCheck / bestLoad);
}

BENCHMARK(LoadBench)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CheckBench)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CheckRatio)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drusel
