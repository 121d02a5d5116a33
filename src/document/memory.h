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
  // The size of the blocks the document's records are kept in, and the step by which the
  // bytes read from the file grow. 0, unless a source says otherwise: a block for each record
  // and a step of one piece, so that a source which counts blocks sees many of them.
  virtual size_t ArenaBlockSize() const { return 0; }

  // The region the file is read into: one block that grows as the file is read. These take,
  // grow and give it back; growing gives a block holding the first oldSize bytes of the old
  // one, or null with the old one untouched. By default a grown region is a new block from
  // Take, so for a moment both are held.
  virtual void* TakeRegion(size_t size) { return Take(size); }
  virtual void* GrowRegion(void* region, size_t oldSize, size_t newSize);
  virtual void GiveRegion(void* region, size_t /*size*/) { Give(region); }
  // Whether GrowRegion grows without holding both blocks at once.
  virtual bool GrowsRegionsInPlace() const { return false; }
  // The first end bytes of the region now hold what was read (fewer than before, when the
  // bytes were compacted).
  virtual void RegionFilled(const void* /*region*/, size_t /*end*/) {}
  // Once the file is read: the region's bytes [from, to) hold nothing and never will.
  virtual void RegionUnused(void* /*region*/, size_t /*from*/, size_t /*to*/) {}
};

// The most memory one document may hold: a load that would pass it fails as memory that
// runs out, long before the system would have to refuse or kill the process.
inline constexpr size_t kDocumentMemoryCeiling = size_t{1} << 30;

// The process heap (malloc and free) for the tables, records in blocks of 256 KiB, and the
// file's region as pages of its own that the system moves rather than copies when it grows;
// the pages of a large region are made ready on a thread of its own while the file is read.
MemorySource& HeapMemory();

}  // namespace drusel
