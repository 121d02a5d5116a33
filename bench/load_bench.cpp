// Loading speed and memory: LoadDocument on a large document (417 nodes and 917 links, the
// most the tables hold, in 32,767 line records of up to 298 source characters, with colour
// switches on most lines; drusel has no limit on the number of lines), on one of 1 MB, and on
// 10 MB of ordinary lines (55 characters on average), beside a plain pass that reads the same
// file and looks at every byte once, and one that reads it and finds every line end with
// memchr. The load benchmarks also report load time / the memchr pass's time (goal: at most
// 1.5), load time / plain-pass time, and the memory the loaded document holds / the file's
// size (goal: at most 1.1).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "bench_documents.h"
#include "program/screen_load.h"

namespace drusel {
namespace {

using bench::BenchFile;
using bench::Largest;
using bench::MakeDocument;
using bench::Shape;

constexpr size_t kChunkSize = 128 * 1024;
// The bytes the heap has handed out and not taken back, its headers and rounding included.
size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The part of what the document holds that the allocator handed out: all but the text.
size_t HeapPartOf(const Document& document) { return document.memoryHeld - document.textCapacity; }

// The grid only; loading presents its progress and never waits for a key here.
class NullConsole final : public Console {
 public:
  NullConsole() : Console(25) {}
  void SetCursorPos(uint16_t, uint16_t) override {}
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetVideoMode(int) override {}
  uint8_t GetLastRow() override { return 24; }
  uint16_t ReadKey() override { return key::kEscape; }
};

const BenchFile& OneMegabyte() {
  static const BenchFile file = [] {
    Shape shape{40, 90, (1 << 20) / 298};
    return bench::WriteBenchFile("drusel_load_1mb.doc", MakeDocument(shape, 2));
  }();
  return file;
}

const BenchFile& FileOf(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0:
      return Largest();
    case 1:
      return OneMegabyte();
    default:
      return bench::OrdinaryTenMegabytes();
  }
}

const char* NameOf(const benchmark::State& state) {
  static const char* const kNames[] = {"largest document", "1 MB document",
                                       "10 MB of ordinary lines"};
  return kNames[state.range(0)];
}

struct PlainCount {
  size_t lineEnds = 0;
  size_t ats = 0;
};

// The baseline: read the file in the loader's chunk size and look at every byte once.
PlainCount PlainPass(const std::string& path) {
  static std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  PlainCount count;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) std::abort();
  for (;;) {
    ssize_t got = read(descriptor, chunk.get(), kChunkSize);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      count.lineEnds += chunk[i] == '\n';
      count.ats += chunk[i] == '@';
    }
  }
  close(descriptor);
  return count;
}

// One load from the heap, as the program loads, and its release; returns the seconds the
// load took.
double LoadOnce(const std::string& path) {
  Document document;
  History history;
  NullConsole console;
  Window window;
  window.SetRows(0, 24);
  auto start = std::chrono::steady_clock::now();
  LoadDocument(path.c_str(), document, history, console, window);
  auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(document.tail);
  ReleaseDocument(document, history);
  return std::chrono::duration<double>(stop - start).count();
}

struct Loaded {
  size_t held;  // bytes of heap the loaded document holds
  int32_t records;
  int nodes;
  int links;
};

// Loads from the heap, as the program does, and measures what the heap holds afterwards.
Loaded HeldAfterLoading(const std::string& path) {
  Document document;
  History history;
  NullConsole console;
  Window window;
  window.SetRows(0, 24);
  const size_t before = HeapInUse();
  LoadDocument(path.c_str(), document, history, console, window);
  // What the document asked of its memory source (the text region is pages of its own, not
  // the allocator's), and anything else the load left on the heap.
  const size_t after = HeapInUse();
  Loaded loaded{document.memoryHeld + (after - before) - HeapPartOf(document),
                document.tail->Number() + 1, document.nodeCount, document.linkCount};
  ReleaseDocument(document, history);
  return loaded;
}

// The same file read in the same chunks, every line end found with one memchr each.
size_t MemchrPass(const std::string& path) {
  static std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  size_t lineEnds = 0;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) std::abort();
  for (;;) {
    ssize_t got = read(descriptor, chunk.get(), kChunkSize);
    if (got <= 0) break;
    const char* at = chunk.get();
    const char* end = at + got;
    while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
      ++lineEnds;
      at = static_cast<const char*>(found) + 1;
    }
  }
  close(descriptor);
  return lineEnds;
}

double MemchrOnce(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  size_t lineEnds = MemchrPass(path);
  auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(lineEnds);
  return std::chrono::duration<double>(stop - start).count();
}

double PlainOnce(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  PlainCount count = PlainPass(path);
  auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(count);
  return std::chrono::duration<double>(stop - start).count();
}

void PlainPassBench(benchmark::State& state) {
  const BenchFile& file = FileOf(state);
  for (auto _ : state) {
    PlainCount count = PlainPass(file.path);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
  state.counters["MB"] = static_cast<double>(file.size) / 1e6;
}

void LoadDocumentBench(benchmark::State& state) {
  const BenchFile& file = FileOf(state);
  for (auto _ : state) state.SetIterationTime(LoadOnce(file.path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
  state.counters["MB"] = static_cast<double>(file.size) / 1e6;
}

// The two ratios, once: the best of many loads against the best of as many plain passes,
// taken in turn so that both see the same machine.
void LoadRatios(benchmark::State& state) {
  const BenchFile& file = FileOf(state);
  double bestLoad = 1e9;
  double bestPlain = 1e9;
  double bestMemchr = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 30; ++round) {
      bestLoad = std::min(bestLoad, LoadOnce(file.path));
      bestPlain = std::min(bestPlain, PlainOnce(file.path));
      bestMemchr = std::min(bestMemchr, MemchrOnce(file.path));
    }
  }
  double megabytes = static_cast<double>(file.size) / 1e6;
  Loaded loaded = HeldAfterLoading(file.path);
  double heldRatio = static_cast<double>(loaded.held) / static_cast<double>(file.size);
  state.counters["load/memchr"] = bestLoad / bestMemchr;
  state.counters["load/plain"] = bestLoad / bestPlain;
  state.counters["held/file"] = heldRatio;
  std::printf(
      "%s, %.1f MB, %d records, %d nodes, %d links: LoadDocument %.0f MB/s, memchr pass %.0f "
      "MB/s, plain pass %.0f MB/s; load/memchr %.2f (goal <= 1.5), load/plain %.2f, held/file "
      "%.2f (goal <= 1.1)\n",
      NameOf(state), megabytes, loaded.records, loaded.nodes, loaded.links, megabytes / bestLoad,
      megabytes / bestMemchr, megabytes / bestPlain, bestLoad / bestMemchr, bestLoad / bestPlain,
      heldRatio);
}

BENCHMARK(PlainPassBench)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDocumentBench)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadRatios)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drusel
