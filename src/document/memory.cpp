#include "document/memory.h"

#include <cstdlib>

namespace drusel {

namespace {
class Heap final : public MemorySource {
 public:
  void* Take(size_t size) override { return std::malloc(size == 0 ? 1 : size); }
  void Give(void* block) override { std::free(block); }
};
}  // namespace

MemorySource& HeapMemory() {
  static Heap heap;
  return heap;
}

}  // namespace drusel
