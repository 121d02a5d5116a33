#include "document/memory.h"

#include <cstdlib>

namespace drusel {

namespace {
constexpr size_t kHeapArenaBlockSize = 256 * 1024;

class Heap final : public MemorySource {
 public:
  void* Take(size_t size) override { return std::malloc(size == 0 ? 1 : size); }
  void Give(void* block) override { std::free(block); }
  size_t ArenaBlockSize() const override { return kHeapArenaBlockSize; }
};
}  // namespace

MemorySource& HeapMemory() {
  static Heap heap;
  return heap;
}

}  // namespace drusel
