#pragma once
// Where the document takes its blocks from. The heap by default; tests hand in a source that
// runs dry after a given number of blocks to reach the out-of-memory failures.

#include <cstddef>

namespace drusel {

class MemorySource {
 public:
  virtual ~MemorySource() = default;
  // A block of size bytes, not cleared; null when no memory is left.
  virtual void* Take(size_t size) = 0;
  virtual void Give(void* block) = 0;
};

// The process heap (malloc and free).
MemorySource& HeapMemory();

}  // namespace drusel
