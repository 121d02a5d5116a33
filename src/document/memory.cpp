#include "document/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
constexpr size_t kHugePageBytes = 2 * 1024 * 1024;

class Heap final : public MemorySource {
 public:
  void* Take(size_t size) override { return std::malloc(size == 0 ? 1 : size); }
  void Give(void* block) override { std::free(block); }
  size_t ArenaBlockSize() const override { return kHeapArenaBlockSize; }

  // A region of a huge page or more starts at a huge page's boundary and asks for huge
  // pages: the system then supplies all but its last part 2 MiB at a time, instead of
  // clearing and mapping 4 KiB at a time while the file is read into it.
  void* TakeRegion(size_t size) override {
    size_t margin = size >= kHugePageBytes ? kHugePageBytes : 0;
    void* mapped =
        mmap(nullptr, size + margin, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED && margin > 0) {
      // The margin is only address space, but a limit on it may leave no room for it.
      margin = 0;
      mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (mapped == MAP_FAILED) return nullptr;
    char* region = static_cast<char*>(mapped);
    if (margin > 0) {
      char* start = region;
      char* end = region + size + margin;
      region = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePageBytes - 1) &
                                       ~uintptr_t{kHugePageBytes - 1});
      char* regionEnd = region + (size + kPageBytes - 1) / kPageBytes * kPageBytes;
      if (region > start) munmap(start, static_cast<size_t>(region - start));
      if (end > regionEnd) munmap(regionEnd, static_cast<size_t>(end - regionEnd));
    }
#if defined(MADV_HUGEPAGE)
    // Also for a smaller region, which may grow past a huge page.
    madvise(region, size, MADV_HUGEPAGE);
#endif
    return region;
  }
  void* GrowRegion(void* region, size_t oldSize, size_t newSize) override {
    if (region == nullptr) return TakeRegion(newSize);
    void* grown = mremap(region, oldSize, newSize, MREMAP_MAYMOVE);
    return grown != MAP_FAILED ? grown : nullptr;
  }
  void GiveRegion(void* region, size_t size) override {
    if (region != nullptr) munmap(region, size);
  }
  bool GrowsRegionsInPlace() const override { return true; }
};
}  // namespace

MemorySource& HeapMemory() {
  static Heap heap;
  return heap;
}

}  // namespace drusel
