// The whole program measured from outside, as a user meets it:
// - peak resident memory of `drusel --dump` on 10 MB of ordinary lines against the same on an
//   empty document: what the document adds, as a ratio of the file's size (goal: at most 1.1);
// - time from start to the first page in an 80x25 pseudo-terminal, on a document of 3.7 MB
//   and 32,767 lines, against `less` showing its first screen of the same file in the same
//   run (goal: at most 1.5 times as long);
// - the same on a manual of 720 KB in 300 nodes, made from one generated text as a document
//   and as plain text for `less` (goal: drusel no slower).
// A peer that is not installed is skipped with a note, and so is its ratio. Only pagers are
// run beside drusel, never a viewer of another hypertext format.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "screen_timing.h"

namespace drusel {
namespace {

using bench::BenchFile;
using bench::Exec;
using bench::FindProgram;
using bench::kDruselPageEnd;
using bench::kLessScreenEnd;
using bench::SecondsToScreen;
using Clock = std::chrono::steady_clock;

constexpr int kMemoryRounds = 5;
constexpr int kPageRounds = 15;

void WriteAll(int descriptor, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t done = write(descriptor, bytes, size);
    if (done <= 0) std::abort();
    bytes += done;
    size -= static_cast<size_t>(done);
  }
}

bool ReadAll(int descriptor, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t done = read(descriptor, bytes, size);
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Runs programs and reports their peak resident memory. A child's peak counts the pages it
// inherited at fork, so the children are forked from a process of its own that is forked
// before the benchmarks have grown: it stays as small as the program it runs.
class Spawner {
 public:
  Spawner() {
    int requests[2];
    int answers[2];
    if (pipe(requests) != 0 || pipe(answers) != 0) std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      close(requests[1]);
      close(answers[0]);
      Serve(requests[0], answers[1]);
      _exit(0);
    }
    close(requests[0]);
    close(answers[1]);
    requests_ = requests[1];
    answers_ = answers[0];
  }
  ~Spawner() {
    close(requests_);
    close(answers_);
    waitpid(pid_, nullptr, 0);
  }

  // Peak resident bytes of one run of argv with its output thrown away; -1 when it did not
  // end with status 0.
  long PeakResident(const std::vector<std::string>& argv) {
    uint32_t count = static_cast<uint32_t>(argv.size());
    WriteAll(requests_, &count, sizeof count);
    for (const std::string& arg : argv) {
      uint32_t length = static_cast<uint32_t>(arg.size());
      WriteAll(requests_, &length, sizeof length);
      WriteAll(requests_, arg.data(), length);
    }
    long peak = -1;
    if (!ReadAll(answers_, &peak, sizeof peak)) std::abort();
    return peak;
  }

 private:
  static void Serve(int requests, int answers) {
    uint32_t count = 0;
    while (ReadAll(requests, &count, sizeof count)) {
      std::vector<std::string> argv(count);
      for (std::string& arg : argv) {
        uint32_t length = 0;
        if (!ReadAll(requests, &length, sizeof length)) return;
        arg.resize(length);
        if (!ReadAll(requests, arg.data(), length)) return;
      }
      long peak = RunOne(argv);
      WriteAll(answers, &peak, sizeof peak);
    }
  }

  static long RunOne(const std::vector<std::string>& argv) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      Exec(argv);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      return -1;
    }
    return usage.ru_maxrss * 1024L;
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int answers_ = -1;
};

// Made before main, while the process is small.
Spawner spawner;

long PeakResident(const std::vector<std::string>& argv) {
  long peak = spawner.PeakResident(argv);
  if (peak < 0) {
    std::fprintf(stderr, "%s did not end well\n", argv[0].c_str());
    std::exit(1);
  }
  return peak;
}

const BenchFile& EmptyDocument() {
  static const BenchFile file = bench::WriteBenchFile("drusel_bench_empty.doc", "");
  return file;
}

// 3.7 MB in 32,767 lines. Its first 24 lines are short, so that less shows each on a row of
// its own: Main's title and 22 text lines, the last of them the end of the browser's page,
// then less's last line.
const BenchFile& PageDocument() {
  static const BenchFile file = [] {
    std::string text = "@node Main \"The first page\"\n";
    for (int i = 1; i < 22; ++i) text += "Line " + std::to_string(i) + " of the first page.\n";
    text += std::string(kDruselPageEnd) + "\n" + kLessScreenEnd + "\n@endnode\n";
    // One line less than the records allow: the first node's four lines come on top.
    bench::OrdinaryShape shape{32767 - 26 - 2 * 150, 150, 400, 60, 190};
    return bench::WriteBenchFile("drusel_bench_page.doc",
                                 bench::MakeOrdinaryDocument(shape, 4, std::move(text)));
  }();
  return file;
}

std::string FindLess() { return FindProgram("less"); }

// The manual: 300 nodes, about 720 KB, written two ways from one text. Its first node, Main,
// begins with 22 short lines kept as they stand, so that each program shows them one to a
// row: the drusel page's last text row and less's last line.
constexpr int kManualNodes = 300;

struct Manual {
  BenchFile document;  // for drusel
  BenchFile text;      // for less
};

const Manual& TheManual() {
  static const Manual manual = [] {
    static const char* const kWords[] = {"the",   "reader", "moves",  "from",  "node", "to",
                                         "along", "links",  "in",     "plain", "text", "with",
                                         "words", "shown",  "colour", "and",   "a",    "page"};
    std::mt19937 random(7);
    std::string document;
    std::string text;
    for (int node = 0; node < kManualNodes; ++node) {
      const std::string name = node == 0 ? "Main" : "N" + std::to_string(node);
      const std::string title =
          node == 0 ? "The first page" : "Node number " + std::to_string(node);
      document += "@node " + name + " \"" + title + "\"\n";
      text += title + "\n";
      if (node == 0) {
        for (int i = 1; i <= 22; ++i) {
          std::string line = i == 22 ? std::string(kDruselPageEnd)
                                     : "Line " + std::to_string(i) + " of the first page.";
          document += line + "\n";
          text += line + "\n";
        }
        document += std::string(kLessScreenEnd) + "\n";
        text += std::string(kLessScreenEnd) + "\n";
      }
      // About 2.4 KB a node: lines of 40 to 70 characters, a link on one in eighteen (the
      // link table holds 917), a word in another colour on one in eight.
      for (int line = 0; line < 40; ++line) {
        std::string plain, marked;
        const int length = 40 + static_cast<int>(random() % 31);
        const int linkWord = random() % 18 == 0 ? 2 : -1;
        const int colourWord = random() % 8 == 0 ? 4 : -1;
        for (int word = 0; static_cast<int>(plain.size()) < length; ++word) {
          const std::string w = kWords[random() % std::size(kWords)];
          if (!plain.empty()) {
            plain += ' ';
            marked += ' ';
          }
          plain += w;
          if (word == linkWord) {
            const int target = 1 + static_cast<int>(random() % (kManualNodes - 1));
            marked += "@{\"" + w + "\" link N" + std::to_string(target) + "}";
          } else if (word == colourWord) {
            marked += "@{b}" + w + "@{u}";
          } else {
            marked += w;
          }
        }
        document += marked + "\n";
        text += plain + "\n";
      }
      document += "@endnode\n";
      text += "\n";
    }
    return Manual{bench::WriteBenchFile("drusel_bench_manual.doc", document),
                  bench::WriteBenchFile("drusel_bench_manual.txt", text)};
  }();
  return manual;
}

void ProgramMemory(benchmark::State& state) {
  const BenchFile& document = bench::OrdinaryTenMegabytes();
  const BenchFile& empty = EmptyDocument();
  long documentPeak = 0;
  long emptyPeak = 0;
  for (auto _ : state) {
    documentPeak = emptyPeak = 1L << 62;
    for (int round = 0; round < kMemoryRounds; ++round) {
      documentPeak =
          std::min(documentPeak, PeakResident({DRUSEL_PROGRAM, "--dump", document.path}));
      emptyPeak = std::min(emptyPeak, PeakResident({DRUSEL_PROGRAM, "--dump", empty.path}));
    }
  }
  const double ratio =
      static_cast<double>(documentPeak - emptyPeak) / static_cast<double>(document.size);
  state.counters["added/file"] = ratio;
  std::printf(
      "drusel --dump, peak resident: %.1f MB on %.1f MB of ordinary lines, %.1f MB on an empty "
      "document; added/file %.2f (goal <= 1.1)\n",
      static_cast<double>(documentPeak) / 1e6, static_cast<double>(document.size) / 1e6,
      static_cast<double>(emptyPeak) / 1e6, ratio);
}

void FirstPage(benchmark::State& state) {
  const BenchFile& document = PageDocument();
  const std::string less = FindLess();
  double bestDrusel = 1e9;
  double bestLess = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kPageRounds; ++round) {
      double drusel = SecondsToScreen({DRUSEL_PROGRAM, document.path}, kDruselPageEnd);
      if (drusel < 0) {
        state.SkipWithError("drusel showed no first page");
        return;
      }
      bestDrusel = std::min(bestDrusel, drusel);
      if (less.empty()) continue;
      double lessSeconds = SecondsToScreen({less, document.path}, kLessScreenEnd);
      if (lessSeconds < 0) {
        state.SkipWithError("less showed no first screen");
        return;
      }
      bestLess = std::min(bestLess, lessSeconds);
    }
  }
  const double megabytes = static_cast<double>(document.size) / 1e6;
  if (less.empty()) {
    std::printf("first page of %.1f MB: drusel %.1f ms; less is not installed, no ratio\n",
                megabytes, bestDrusel * 1e3);
    return;
  }
  state.counters["drusel/less"] = bestDrusel / bestLess;
  std::printf(
      "first page of %.1f MB in an 80x25 pseudo-terminal: drusel %.1f ms, less %.1f ms; "
      "drusel/less %.2f (goal <= 1.5)\n",
      megabytes, bestDrusel * 1e3, bestLess * 1e3, bestDrusel / bestLess);
}

// The manual's first page against less, each measured in turn within every round so that
// both see the same machine.
void ManualFirstPage(benchmark::State& state) {
  const Manual& manual = TheManual();
  const std::string less = FindLess();
  double bestDrusel = 1e9, bestLess = 1e9;
  bool lessShown = !less.empty();
  for (auto _ : state) {
    for (int round = 0; round < kPageRounds; ++round) {
      const double drusel = SecondsToScreen({DRUSEL_PROGRAM, manual.document.path}, kDruselPageEnd);
      if (drusel < 0) {
        state.SkipWithError("drusel showed no first page");
        return;
      }
      bestDrusel = std::min(bestDrusel, drusel);
      if (lessShown) {
        const double seconds = SecondsToScreen({less, manual.text.path}, kLessScreenEnd);
        lessShown = seconds >= 0;
        if (lessShown) bestLess = std::min(bestLess, seconds);
      }
    }
  }
  std::printf(
      "first page of a manual of %.0f KB in %d nodes in an 80x25 pseudo-terminal: drusel "
      "%.1f ms",
      static_cast<double>(manual.document.size) / 1e3, kManualNodes, bestDrusel * 1e3);
  if (lessShown) {
    state.counters["drusel/less"] = bestDrusel / bestLess;
    std::printf(", less %.1f ms (drusel/less %.2f, goal <= 1.0)", bestLess * 1e3,
                bestDrusel / bestLess);
  } else {
    std::printf(", %s", less.empty() ? "less is not installed" : "less showed no first screen");
  }
  std::printf("\n");
}

BENCHMARK(ProgramMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ManualFirstPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drusel
