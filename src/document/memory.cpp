#include "document/memory.h"

#include <sys/mman.h>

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

class Heap final : public MemorySource {
 public:
  void* Take(size_t size) override { return std::malloc(size == 0 ? 1 : size); }
  void Give(void* block) override { std::free(block); }
  size_t ArenaBlockSize() const override { return kHeapArenaBlockSize; }

  void* TakeRegion(size_t size) override {
    void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    madvise(region, size, MADV_HUGEPAGE);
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
