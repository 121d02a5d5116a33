// The first page of large documents, measured from outside as a user meets it: drusel and
// `less` on documents of 1, 16, 64 and 256 MB made by the benchmark in a private temporary
// folder (removed after), in an 80x25 pseudo-terminal, taken in turn within every round so
// that both see the same machine; beside them one pass of memchr over the same file mapped
// read-only, the least a program that finds every line end must do. Goals: at 1 MB at most
// 1.2 times less's time; from 16 MB on at most 4 times the memchr pass (less reads one
// screen only, so its ratio tells little past a few megabytes; at 1 MB the pass takes less
// than starting a program does). At 256 MB the same also
// after the machine has been idle for a few seconds, when freed memory has gone back to the
// host and fresh pages are slower to take. And the guide's first screen: the first frame
// drawn must be its page, with no progress frame before it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bench_documents.h"
#include "screen_timing.h"

namespace drusel {
namespace {

using bench::Clock;
using bench::kDruselPageEnd;
using bench::kLessScreenEnd;
using bench::SecondsToScreen;

constexpr double kLessGoal = 1.2;
constexpr double kMemchrGoal = 4.0;
// The pause after which memory taken is cold again on such a machine.
constexpr auto kIdle = std::chrono::seconds(6);
constexpr int kColdRounds = 3;

// A folder of its own under TMPDIR, removed with what it holds.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base != nullptr ? base : "/tmp") + "/drusel-bench-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
  }
  ~PrivateFolder() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Writes text to a file of the folder; returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string file = path_ + "/" + name;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      std::exit(1);
    }
    std::fclose(out);
    files_.push_back(file);
    return file;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// About megabytes MiB of ordinary lines (55 characters on average, 400 nodes, 900 links)
// behind a first node whose 22 short lines each program shows one to a row, then less's
// last line.
std::string SizedDocument(int megabytes) {
  std::string text = "@node Main \"The first page\"\n";
  for (int i = 1; i < 22; ++i) text += "Line " + std::to_string(i) + " of the first page.\n";
  text += std::string(kDruselPageEnd) + "\n" + kLessScreenEnd + "\n@endnode\n";
  const int lines = static_cast<int>((size_t{1} << 20) * static_cast<size_t>(megabytes) / 53);
  bench::OrdinaryShape shape{lines, 400, 900, 40, 78};
  return bench::MakeOrdinaryDocument(shape, 11, std::move(text));
}

// One pass of memchr for every line end over the file mapped read-only, open to close.
double MappedMemchrSeconds(const std::string& path) {
  const Clock::time_point start = Clock::now();
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) std::abort();
  const auto size = static_cast<size_t>(status.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (mapped == MAP_FAILED) std::abort();
  const char* at = static_cast<const char*>(mapped);
  const char* end = at + size;
  size_t lineEnds = 0;
  while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
    ++lineEnds;
    at = static_cast<const char*>(found) + 1;
  }
  benchmark::DoNotOptimize(lineEnds);
  munmap(mapped, size);
  close(descriptor);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Best {
  double drusel = 1e9;
  double less = 1e9;
  double memchr = 1e9;
};

// rounds of drusel, less and the memchr pass in turn, each round after pause.
bool Measure(benchmark::State& state, const std::string& path, const std::string& less, int rounds,
             std::chrono::seconds pause, Best& best) {
  for (int round = 0; round < rounds; ++round) {
    std::this_thread::sleep_for(pause);
    const double drusel = SecondsToScreen({DRUSEL_PROGRAM, path}, kDruselPageEnd);
    if (drusel < 0) {
      state.SkipWithError("drusel showed no first page");
      return false;
    }
    best.drusel = std::min(best.drusel, drusel);
    if (!less.empty()) {
      const double seconds = SecondsToScreen({less, path}, kLessScreenEnd);
      if (seconds > 0) best.less = std::min(best.less, seconds);
    }
    best.memchr = std::min(best.memchr, MappedMemchrSeconds(path));
  }
  return true;
}

void Report(const char* what, int megabytes, const Best& best) {
  const bool lessGoal = megabytes <= 1;
  std::printf(
      "first page of %d MB%s: drusel %.1f ms, less %.1f ms, mapped memchr pass %.1f ms;"
      " drusel/memchr %.2f",
      megabytes, what, best.drusel * 1e3, best.less * 1e3, best.memchr * 1e3,
      best.drusel / best.memchr);
  if (!lessGoal) std::printf(" (goal <= %.0f)", kMemchrGoal);
  if (best.less < 1e9) {
    std::printf(", drusel/less %.2f", best.drusel / best.less);
    if (lessGoal) std::printf(" (goal <= %.1f)", kLessGoal);
  }
  std::printf("\n");
}

void SizedFirstPage(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  PrivateFolder folder;
  const std::string path = folder.Write("sized.doc", SizedDocument(megabytes));
  const std::string less = bench::FindProgram("less");
  const int rounds = megabytes >= 64 ? 6 : 15;
  Best warm;
  Best cold;
  for (auto _ : state) {
    if (!Measure(state, path, less, rounds, std::chrono::seconds(0), warm)) return;
    if (megabytes >= 256 && !Measure(state, path, less, kColdRounds, kIdle, cold)) return;
  }
  state.counters["drusel/memchr"] = warm.drusel / warm.memchr;
  if (warm.less < 1e9) state.counters["drusel/less"] = warm.drusel / warm.less;
  Report("", megabytes, warm);
  if (cold.drusel < 1e9) Report(", after an idle pause", megabytes, cold);
}

// The guide from the source tree where make bench runs: its first frame must be its page.
void GuideFirstScreen(benchmark::State& state) {
  const std::string guide = "examples/DRUSEL.DOC";
  if (access(guide.c_str(), R_OK) != 0) {
    state.SkipWithError("no examples/DRUSEL.DOC here: run from the source tree");
    return;
  }
  double best = 1e9;
  bool progressShown = false;
  for (auto _ : state) {
    for (int round = 0; round < 15; ++round) {
      // The header's last words come out with the page's first frame.
      const bench::ScreenRun run = bench::RunToScreen({DRUSEL_PROGRAM, guide}, "to quit", true);
      if (run.seconds < 0) {
        state.SkipWithError("drusel showed no first page");
        return;
      }
      best = std::min(best, run.seconds);
      progressShown = progressShown || run.output.find("Lines read") != std::string::npos;
    }
  }
  state.counters["progress frames"] = progressShown ? 1 : 0;
  std::printf("the guide's first screen: %.1f ms; a progress frame before it: %s (goal: no)\n",
              best * 1e3, progressShown ? "yes" : "no");
}

BENCHMARK(SizedFirstPage)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GuideFirstScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drusel
