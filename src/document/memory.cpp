#include "document/memory.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace drusel {

void* MemorySource::GrowRegion(void* region, size_t oldSize, size_t newSize) {
  void* grown = Take(newSize);
  if (grown == nullptr) return nullptr;
  if (region != nullptr) {
    std::memcpy(grown, region, oldSize < newSize ? oldSize : newSize);
    Give(region);
  }
  return grown;
}

namespace {
constexpr size_t kHeapArenaBlockSize = 256 * 1024;
constexpr size_t kPageBytes = 4096;
// A region this large gets its pages made ready on a thread of its own, a step at a time.
constexpr size_t kReadiedFrom = 4 * 1024 * 1024;
constexpr size_t kReadyStep = 1024 * 1024;
// How far the pages are made ready ahead of what was read: far enough that the reader never
// waits for them, near enough that a file whose bytes are compacted as they are read (long
// lines cut at the line limit, NUL bytes) does not have pages made ready that it never uses.
constexpr size_t kReadyAhead = 8 * 1024 * 1024;
constexpr auto kCaughtUpPause = std::chrono::microseconds(200);
// The thread needs little stack: a small one keeps it from taking address space that a limit
// on it (ulimit -v) leaves for the document.
constexpr size_t kReadierStack = 256 * 1024;

// Makes the pages of a region ready to be written (taken from the system, cleared and
// mapped) on a thread of its own, front to back, while the file is read into the region
// from the front: the reader then finds most pages ready instead of waiting for each one as
// it first writes it, which is about half of a large load's time. Making a page ready leaves
// what it holds as it is, so the two never disturb each other; the thread is stopped before
// the region moves or is given back. Where the system has no such request, or no thread can
// be had, the pages are taken as they are written, as without it.
class PageReadier {
 public:
  PageReadier() = default;
  PageReadier(const PageReadier&) = delete;
  PageReadier& operator=(const PageReadier&) = delete;
  ~PageReadier() { Stop(); }

  void Start(char* region, size_t size) {
    Stop();
#if defined(MADV_POPULATE_WRITE)
    region_ = region;
    size_ = size;
    stop_.store(false, std::memory_order_relaxed);
    filled_.store(0, std::memory_order_relaxed);
    // The thread takes no signal: they reach the thread that reads the keys.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
      pthread_attr_setstacksize(&attributes, kReadierStack);
      running_ = pthread_create(&thread_, &attributes, Run, this) == 0;
      pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!running_) region_ = nullptr;
#else
    static_cast<void>(region);
    static_cast<void>(size);
#endif
  }

  void Stop() {
    stop_.store(true, std::memory_order_relaxed);
    if (running_) pthread_join(thread_, nullptr);
    running_ = false;
    region_ = nullptr;
  }
  void Filled(const void* region, size_t end) {
    if (region == region_) filled_.store(end, std::memory_order_relaxed);
  }
  // Stops it when it works on region.
  void StopFor(const void* region) {
    if (region == region_) Stop();
  }

 private:
#if defined(MADV_POPULATE_WRITE)
  static void* Run(void* readier) {
    auto* self = static_cast<PageReadier*>(readier);
    self->Ready(self->region_, self->size_);
    return nullptr;
  }
  void Ready(char* region, size_t size) {
    size_t at = 0;
    while (at < size && !stop_.load(std::memory_order_relaxed)) {
      if (at >= filled_.load(std::memory_order_relaxed) + kReadyAhead) {
        std::this_thread::sleep_for(kCaughtUpPause);
        continue;
      }
      const size_t step = size - at < kReadyStep ? size - at : kReadyStep;
      if (madvise(region + at, step, MADV_POPULATE_WRITE) != 0) return;
      at += step;
    }
  }
#endif

  pthread_t thread_{};
  bool running_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> filled_{0};
  // Set before the thread starts, and left as they are while it runs.
  char* region_ = nullptr;
  size_t size_ = 0;
};

class Heap final : public MemorySource {
 public:
  void* Take(size_t size) override { return std::malloc(size == 0 ? 1 : size); }
  void Give(void* block) override { std::free(block); }
  size_t ArenaBlockSize() const override { return kHeapArenaBlockSize; }

  // Pages of its own, in the system's ordinary pages. Huge pages would be fewer to take, but
  // where freed memory goes back to a host (a virtual machine) fresh huge pages take several
  // times longer to prepare than the same memory in ordinary pages: a 256 MB load took 615
  // to 720 ms with them and 210 to 250 without, and only a load right after another one's
  // freed huge pages was faster with them (150 to 220 ms).
  void* TakeRegion(size_t size) override {
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* region = static_cast<char*>(mapped);
#if defined(MADV_NOHUGEPAGE)
    // Also where the system gives huge pages unasked.
    madvise(region, size, MADV_NOHUGEPAGE);
#endif
    if (size >= kReadiedFrom) {
      std::lock_guard<std::mutex> held(readierHeld_);
      readier_.Start(region, size);
    }
    return region;
  }
  void* GrowRegion(void* region, size_t oldSize, size_t newSize) override {
    if (region == nullptr) return TakeRegion(newSize);
    StopReadierFor(region);
    void* grown = mremap(region, oldSize, newSize, MREMAP_MAYMOVE);
    return grown != MAP_FAILED ? grown : nullptr;
  }
  void GiveRegion(void* region, size_t size) override {
    StopReadierFor(region);
    if (region != nullptr) munmap(region, size);
  }
  bool GrowsRegionsInPlace() const override { return true; }
  void RegionFilled(const void* region, size_t end) override {
    std::lock_guard<std::mutex> held(readierHeld_);
    readier_.Filled(region, end);
  }
  // The whole pages in [from, to) go back to the system.
  void RegionUnused(void* region, size_t from, size_t to) override {
    StopReadierFor(region);
    char* first = static_cast<char*>(region) + (from + kPageBytes - 1) / kPageBytes * kPageBytes;
    char* last = static_cast<char*>(region) + to / kPageBytes * kPageBytes;
    if (last > first) madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED);
  }

 private:
  void StopReadierFor(const void* region) {
    std::lock_guard<std::mutex> held(readierHeld_);
    readier_.StopFor(region);
  }

  // For the region taken last: a new region's stops the old one's, whose pages are then
  // taken as they are written. Held while it is started, told or stopped, so that loads on
  // several threads at once stay apart.
  std::mutex readierHeld_;
  PageReadier readier_;
};
}  // namespace

MemorySource& HeapMemory() {
  static Heap heap;
  return heap;
}

}  // namespace drusel
