#pragma once
// Where the document takes its blocks from. The heap by default; tests hand in a source that
// runs dry after a given number of blocks or bytes to reach the out-of-memory failures.

#include <cstddef>

namespace drusel {

class MemorySource {
 public:
  virtual ~MemorySource() = default;
  // A block of size bytes, not cleared; null when no memory is left.
  virtual void* Take(size_t size) = 0;
  virtual void Give(void* block) = 0;
  // The size of the blocks the document's arena asks for. 0, unless a source says otherwise:
  // a block just large enough for each record, text and run list, so that a source which
  // counts blocks sees every one of them.
  virtual size_t ArenaBlockSize() const { return 0; }
};

// The most memory one document may hold: a load that would pass it fails as memory that
// runs out, long before the system would have to refuse or kill the process.
inline constexpr size_t kDocumentMemoryCeiling = size_t{1} << 30;

// The process heap (malloc and free), in arena blocks of 256 KiB: large enough that the
// allocator's costs vanish, and taken from the system as pages that stay untouched until
// they are filled.
MemorySource& HeapMemory();

}  // namespace drusel
