// The heap's region for the file's text: its pages are made ready on a thread of their own
// while the file is read into it, which must never change a byte written, also when the
// region grows and moves; and the room a load leaves unused goes back to the system.

#include "document/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace drusel {
namespace {

constexpr size_t kMegabyte = size_t{1} << 20;
constexpr size_t kChunk = 128 * 1024;  // as the reader reads

char PatternAt(size_t offset) { return static_cast<char>((offset / 4096 * 7 + offset) & 0xFF); }

// Writes the pattern into [from, to) a chunk at a time, telling the source after each.
void Fill(MemorySource& memory, char* region, size_t from, size_t to) {
  for (size_t at = from; at < to; at += kChunk) {
    const size_t end = at + kChunk < to ? at + kChunk : to;
    for (size_t i = at; i < end; ++i) region[i] = PatternAt(i);
    memory.RegionFilled(region, end);
  }
}

size_t FirstDifference(const char* region, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (region[i] != PatternAt(i)) return i;
  }
  return size;
}

TEST(HeapRegion, PagesMadeReadyKeepEveryByteWrittenAlsoWhenTheRegionGrows) {
  MemorySource& heap = HeapMemory();
  const size_t size = 48 * kMegabyte;
  auto* region = static_cast<char*>(heap.TakeRegion(size));
  ASSERT_NE(region, nullptr);
  Fill(heap, region, 0, size / 2);
  // Grown (and perhaps moved) while pages are still being made ready ahead of the writes.
  const size_t grown = size + 16 * kMegabyte;
  region = static_cast<char*>(heap.GrowRegion(region, size, grown));
  ASSERT_NE(region, nullptr);
  Fill(heap, region, size / 2, grown);
  EXPECT_EQ(FirstDifference(region, grown), grown);
  heap.GiveRegion(region, grown);
}

TEST(HeapRegion, TheRoomLeftUnusedGoesBackAndTheRestStays) {
  MemorySource& heap = HeapMemory();
  const size_t size = 32 * kMegabyte;
  auto* region = static_cast<char*>(heap.TakeRegion(size));
  ASSERT_NE(region, nullptr);
  const size_t used = 3 * kMegabyte + 100;
  const size_t top = 4096 * 3;  // bytes kept at the region's far end
  Fill(heap, region, 0, used);
  for (size_t i = size - top; i < size; ++i) region[i] = PatternAt(i);
  // Pages in the middle are written too, as if made ready: they must go back.
  for (size_t i = used; i < size - top; i += 4096) region[i] = 1;
  heap.RegionUnused(region, used, size - top);

  EXPECT_EQ(FirstDifference(region, used), used);
  for (size_t i = size - top; i < size; ++i) ASSERT_EQ(region[i], PatternAt(i)) << i;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t firstWhole = (used + page - 1) / page * page;
  const size_t lastWhole = (size - top) / page * page;
  std::vector<unsigned char> resident((lastWhole - firstWhole) / page);
  ASSERT_EQ(mincore(region + firstWhole, lastWhole - firstWhole, resident.data()), 0);
  size_t kept = 0;
  for (unsigned char r : resident) kept += r & 1;
  EXPECT_EQ(kept, 0u);
  heap.GiveRegion(region, size);
}

}  // namespace
}  // namespace drusel
