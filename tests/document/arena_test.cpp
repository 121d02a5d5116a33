// The arena the line records, texts and run lists are carved from: the same store whatever
// the size of its blocks, line memory that runs out at any byte count, and the ceiling on the
// document's memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/line_store.h"
#include "document/markup.h"
#include "document/store.h"
#include "program/screen_load.h"
#include "support/load_text.h"

namespace drusel {
namespace {

using testing::Records;

// Blocks from the heap in arena blocks of a chosen size, refused once they would take the
// bytes held past a limit; remembers the most it ever held.
class ByteLimitedMemory final : public MemorySource {
 public:
  explicit ByteLimitedMemory(size_t arenaBlockSize, size_t limit = SIZE_MAX)
      : arenaBlockSize_(arenaBlockSize), limit_(limit) {}

  void* Take(size_t size) override {
    if (size > limit_ - held) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    held += size;
    if (held > peak) peak = held;
    ++blocks;
    return block + kHeader;
  }
  void Give(void* block) override {
    auto* start = static_cast<unsigned char*>(block) - kHeader;
    size_t size;
    std::memcpy(&size, start, sizeof size);
    held -= size;
    std::free(start);
  }
  size_t ArenaBlockSize() const override { return arenaBlockSize_; }

  size_t held = 0;
  size_t peak = 0;
  long blocks = 0;

 private:
  static constexpr size_t kHeader = 16;
  size_t arenaBlockSize_;
  size_t limit_;
};

struct Load {
  ByteLimitedMemory memory;
  Document document;
  History history;
  testing::FakeConsole console;
  Window window;
  bool failed = false;
  Failure failure{};

  explicit Load(size_t arenaBlockSize, size_t limit = SIZE_MAX, size_t ceiling = SIZE_MAX)
      : memory(arenaBlockSize, limit) {
    document.memory = &memory;
    document.memoryCeiling = ceiling;
    window.SetRows(0, 24);
  }
  ~Load() { ReleaseDocument(document, history); }
  Load& Of(const std::string& text) {
    try {
      LoadDocumentBytes(text, document, history, console, window);
    } catch (const Failure& thrown) {
      failure = thrown;
      failed = true;
    }
    return *this;
  }
};

// Lines of every length the store keeps, up to the longest text and the most runs a line
// can have, in a few nodes with links; fewer than 18 nodes and links, so no table grows.
std::string MixedDocument() {
  std::string text = "@toc N0\n";
  for (int node = 0; node < 6; ++node) {
    text += "@node N" + std::to_string(node) + " \"Node " + std::to_string(node) + "\"\n";
    for (int line = 0; line < 40; ++line) {
      const int length = (line * 37 + node * 11) % 140;
      std::string row;
      for (int i = 0; i < length; ++i) {
        // Every third line switches colour at every character: up to 129 runs.
        if (line % 3 == 0) row += (i % 2 == 0) ? "@{b}" : "@{u}";
        row += static_cast<char>('a' + (i + line) % 26);
      }
      if (line == 5) row += " see @{\"next\" link N" + std::to_string((node + 1) % 6) + "}";
      text += row + "\n";
    }
    text += "@endnode\n";
  }
  return text;
}

// Every link as "line number:target:text;", read through its line pointer.
std::string Links(const Document& document) {
  std::string links;
  for (int i = 0; i < document.linkCount; ++i) {
    const LinkEntry& link = document.links[i];
    links += std::to_string(link.line->Number()) + ":" + link.target + ":" +
             std::string(
                 link.line->Text().substr(static_cast<size_t>(link.startColumn),
                                          static_cast<size_t>(link.endColumn - link.startColumn))) +
             ";";
  }
  return links;
}

TEST(Arena, TheStoreIsTheSameWhateverTheBlockSize) {
  const std::string text = MixedDocument();
  auto reference = testing::LoadText(text);  // the heap's blocks, as the program loads
  const std::string records = Records(reference->document);
  const std::string links = Links(reference->document);
  ASSERT_EQ(reference->document.linkCount, 6);

  // 0: a block for each record, text and run list; 64: smaller than the longer lines, which
  // then get a block of their own size.
  for (size_t blockSize : {size_t{0}, size_t{64}, size_t{1000}, size_t{1} << 20}) {
    SCOPED_TRACE("arena block size " + std::to_string(blockSize));
    Load load(blockSize);
    ASSERT_FALSE(load.Of(text).failed) << static_cast<int>(load.failure.kind);
    const Document& document = load.document;
    EXPECT_EQ(Records(document), records);
    EXPECT_EQ(Links(document), links);
    for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
      ASSERT_EQ(reinterpret_cast<uintptr_t>(line) % alignof(TextLine), 0u);
      if (line->Next() != nullptr) {
        ASSERT_EQ(line->Next()->Prev(), line);
      }
    }
    EXPECT_EQ(document.memoryHeld, load.memory.held);
    if (blockSize == 1000) {
      EXPECT_GT(load.memory.blocks, 20);  // the lines span many blocks
    }
    ReleaseDocument(load.document, load.history);
    EXPECT_EQ(load.memory.held, 0u);
    EXPECT_EQ(load.document.memoryHeld, 0u);
  }
}

// The source refuses after N bytes, for N from nothing to what the whole load takes: below
// the tables the table failure, then the failure of whichever line record or line storage
// needed a new block, and always everything given back.
TEST(Arena, MemoryThatRunsOutAfterAnyNumberOfBytesEndsTheLoad) {
  const std::string text = MixedDocument();
  Load whole(1000);
  ASSERT_FALSE(whole.Of(text).failed);
  const size_t needed = whole.memory.peak;
  // The node and link tables and the history, taken before any line.
  const size_t tables = sizeof(NodeEntry) * kFirstTableCapacity +
                        sizeof(LinkEntry) * kFirstTableCapacity + kHistoryTableBytes;

  int recordFailures = 0, lineFailures = 0;
  for (size_t limit = 0; limit < needed; limit += limit < tables ? 4000 : 997) {
    SCOPED_TRACE("bytes allowed: " + std::to_string(limit));
    Load load(1000, limit);
    ASSERT_TRUE(load.Of(text).failed);
    EXPECT_EQ(load.memory.held, 0u);
    EXPECT_EQ(load.document.head, nullptr);
    const FailureKind kind = load.failure.kind;
    if (limit < tables) {
      EXPECT_EQ(kind, FailureKind::kTableAllocation);
      continue;
    }
    recordFailures += kind == FailureKind::kLineRecord;
    lineFailures += kind == FailureKind::kLineMemory;
    EXPECT_TRUE(kind == FailureKind::kLineRecord || kind == FailureKind::kLineMemory)
        << static_cast<int>(kind);
  }
  EXPECT_GT(recordFailures, 0);
  EXPECT_GT(lineFailures, 0);

  Load exact(1000, needed);
  EXPECT_FALSE(exact.Of(text).failed);
}

// The worst document for its size: every byte a line of its own.
std::string EmptyLines(int count) { return std::string(static_cast<size_t>(count), '\n'); }

TEST(Arena, TheCeilingEndsALoadThatWouldPassIt) {
  const size_t heapBlocks = HeapMemory().ArenaBlockSize();
  const std::string text = EmptyLines(1000000);
  Load unbounded(heapBlocks);
  ASSERT_FALSE(unbounded.Of(text).failed);
  const size_t needed = unbounded.memory.peak;
  ASSERT_GT(needed, size_t{4} << 20);  // bytes a line, though each is one byte

  // A ceiling of exactly what the load needs lets it through; any lower one ends it, with
  // the source never asked for more than the ceiling allows.
  Load exact(heapBlocks, SIZE_MAX, needed);
  EXPECT_FALSE(exact.Of(text).failed);
  for (size_t ceiling : {needed - 1, needed / 2, size_t{1} << 20}) {
    SCOPED_TRACE("ceiling " + std::to_string(ceiling));
    Load load(heapBlocks, SIZE_MAX, ceiling);
    ASSERT_TRUE(load.Of(text).failed);
    EXPECT_EQ(load.failure.kind, FailureKind::kLineMemory);
    EXPECT_LE(load.memory.peak, ceiling);
    EXPECT_EQ(load.memory.held, 0u);
  }
}

}  // namespace
}  // namespace drusel
