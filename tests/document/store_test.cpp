// The document store: the line list, the growth of the two tables up to their limits, and
// what happens when memory runs out at each place a block is taken.

#include "document/store.h"

#include <gtest/gtest.h>

#include <string>

#include "program/screen_load.h"
#include "support/limited_memory.h"
#include "support/load_text.h"

namespace drusel {
namespace {

using testing::LimitedMemory;
using testing::LoadText;

std::string Nodes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "@node N" + std::to_string(i) + " \"Title " + std::to_string(i) + "\"\nx\n@endnode\n";
  }
  return text;
}

std::string Links(int count) {
  std::string text = "@node Main\n";
  for (int i = 0; i < count; ++i) text += "@{\"go\" link T" + std::to_string(i) + "}\n";
  return text + "@endnode\n";
}

// Loads text with its blocks from memory, and keeps the failure it ends with.
struct CountedLoad {
  LimitedMemory memory;
  Document document;
  History history;
  testing::FakeConsole console;
  Window window;
  Failure failure{};
  bool failed = false;

  explicit CountedLoad(long blocksAllowed = -1) : memory(blocksAllowed) {
    document.memory = &memory;
    window.SetRows(0, 24);
  }
  void Load(const std::string& text) {
    try {
      LoadDocumentBytes(text, document, history, console, window);
    } catch (const Failure& thrown) {
      failure = thrown;
      failed = true;
    }
  }
  ~CountedLoad() { ReleaseDocument(document, history); }
};

TEST(Store, SmallNodeNumbersItsRecords) {
  auto loaded = LoadText("@node A\none\ntwo\n@endnode\n");
  const Document& document = loaded->document;
  const TextLine* line = document.head;
  const char* texts[] = {nullptr, "one ", "two ", nullptr, nullptr};
  for (int i = 0; i < 5; ++i, line = line->Next()) {
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Number(), i);
    if (texts[i] == nullptr) {
      EXPECT_FALSE(line->HasText());
    } else {
      EXPECT_EQ(line->Text(), texts[i]);
    }
    EXPECT_EQ(line->EndMark(), i == 3 ? kEndMark : 0);
  }
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(document.tail->Number(), 4);
  EXPECT_EQ(document.nodes[0].firstLine->Number(), 1);
}

TEST(Store, EmptyDocumentIsOneRecord) {
  auto loaded = LoadText("");
  const Document& document = loaded->document;
  EXPECT_EQ(document.head, document.tail);
  EXPECT_EQ(document.head->Number(), 0);
  EXPECT_EQ(document.head->Next(), nullptr);
  EXPECT_EQ(document.nodeCount, 0);
  EXPECT_EQ(document.linkCount, 0);
  EXPECT_EQ(document.nodeCapacity, kFirstTableCapacity);
  EXPECT_EQ(document.linkCapacity, kFirstTableCapacity);
}

TEST(Store, NodeTableGrowsAtTheEighteenthNodeKeepingTheOthers) {
  auto seventeen = LoadText(Nodes(17));
  EXPECT_EQ(seventeen->document.nodeCapacity, 18);

  auto loaded = LoadText(Nodes(18));
  const Document& document = loaded->document;
  ASSERT_EQ(document.nodeCount, 18);
  EXPECT_EQ(document.nodeCapacity, 118);
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(document.nodes[i].name), "N" + std::to_string(i));
    EXPECT_NE(std::string(document.nodes[i].title).find("Title " + std::to_string(i)),
              std::string::npos);
    // Each node takes an empty record, its text line and its end-marked record.
    EXPECT_EQ(document.nodes[i].firstLine->Number(), 3 * i + 1);
    EXPECT_EQ(document.nodes[i].firstLine->Text(), "x ");
  }
}

TEST(Store, NodeTableStopsAtItsLimit) {
  auto full = LoadText(Nodes(417));
  EXPECT_EQ(full->document.nodeCount, 417);
  EXPECT_EQ(full->document.nodeCapacity, kNodeTableLimit);

  CountedLoad over;
  over.Load(Nodes(418));
  ASSERT_TRUE(over.failed);
  EXPECT_EQ(over.failure.kind, FailureKind::kNodeTableFull);
  EXPECT_EQ(over.memory.blocksHeld, 0);
}

TEST(Store, LinkTableGrowsAndStopsAtItsLimit) {
  auto grown = LoadText(Links(18));
  EXPECT_EQ(grown->document.linkCapacity, 118);
  EXPECT_STREQ(grown->document.links[0].target, "T0");
  EXPECT_STREQ(grown->document.links[17].target, "T17");

  auto full = LoadText(Links(917));
  EXPECT_EQ(full->document.linkCount, 917);
  EXPECT_EQ(full->document.linkCapacity, kLinkTableLimit);
  EXPECT_STREQ(full->document.links[916].target, "T916");
  EXPECT_EQ(full->document.links[916].lineNumber, 917);

  CountedLoad over;
  over.Load(Links(918));
  ASSERT_TRUE(over.failed);
  EXPECT_EQ(over.failure.kind, FailureKind::kLinkTableFull);
  EXPECT_EQ(over.memory.blocksHeld, 0);
}

TEST(Store, GrowTableWithoutMemoryLeavesTheTableAlone) {
  LimitedMemory memory;
  auto* table = static_cast<int*>(memory.Take(sizeof(int) * 3));
  table[0] = 7;
  table[1] = 8;
  table[2] = 9;
  memory.RunDry();
  EXPECT_EQ(GrowTable(memory, table, 3, 103), nullptr);
  EXPECT_EQ(table[0], 7);
  EXPECT_EQ(table[2], 9);
  EXPECT_EQ(memory.blocksHeld, 1);
  memory.Give(table);
}

TEST(Store, NodeTableWithoutMemoryToGrowFailsLikeTheLimit) {
  // The blocks a load of 17 nodes takes; the 18th node's growth asks for the next one.
  CountedLoad probe;
  probe.Load(Nodes(17));
  ASSERT_FALSE(probe.failed);

  CountedLoad load(probe.memory.taken);
  load.Load(Nodes(17) + "@node");
  ASSERT_TRUE(load.failed);
  EXPECT_EQ(load.failure.kind, FailureKind::kNodeTableFull);
  EXPECT_EQ(load.memory.blocksHeld, 0);
}

// The document counts every byte it holds: after the node and link tables have grown from
// 18 entries (once, and twice) the count is what its memory source handed out, and it is
// nothing once the document is released, also after a growth that found no memory.
TEST(Store, MemoryHeldFollowsTheTablesAsTheyGrowAndIsNothingAfterTheRelease) {
  for (int count : {19, 150}) {
    SCOPED_TRACE(std::to_string(count) + " nodes and links");
    CountedLoad load;
    load.Load(Nodes(count) + Links(count));
    ASSERT_FALSE(load.failed);
    const int16_t capacity = count < 118 ? 118 : 218;
    EXPECT_EQ(load.document.nodeCapacity, capacity);
    EXPECT_EQ(load.document.linkCapacity, capacity);
    EXPECT_EQ(load.document.memoryHeld, load.memory.bytesHeld);
    ReleaseDocument(load.document, load.history);
    EXPECT_EQ(load.memory.bytesHeld, 0u);
    EXPECT_EQ(load.document.memoryHeld, 0u);
  }

  CountedLoad probe;
  probe.Load(Nodes(17));
  ASSERT_FALSE(probe.failed);
  CountedLoad refused(probe.memory.taken);  // the 18th node's growth finds no block
  refused.Load(Nodes(17) + "@node");
  ASSERT_TRUE(refused.failed);
  EXPECT_EQ(refused.failure.kind, FailureKind::kNodeTableFull);
  EXPECT_EQ(refused.memory.bytesHeld, 0u);
  EXPECT_EQ(refused.document.memoryHeld, 0u);
}

// Every place a block is taken, refused in turn: the load fails with the failure of that
// place and gives back everything it took.
TEST(Store, RunningDryAnywhereFailsAndGivesEverythingBack) {
  const std::string text =
      "@toc Main\n@node Main \"M\"\nSee @{\"help\" link Help}.\n@endnode\n" + Nodes(20) + Links(20);
  CountedLoad whole;
  whole.Load(text);
  ASSERT_FALSE(whole.failed);
  const long blocks = whole.memory.taken;

  int tables = 0, records = 0, lines = 0;
  for (long allowed = 0; allowed < blocks; ++allowed) {
    SCOPED_TRACE("blocks allowed: " + std::to_string(allowed));
    CountedLoad load(allowed);
    load.Load(text);
    ASSERT_TRUE(load.failed);
    EXPECT_EQ(load.memory.blocksHeld, 0);
    EXPECT_EQ(load.document.head, nullptr);
    EXPECT_EQ(load.history.entries, nullptr);
    const FailureKind kind = load.failure.kind;
    if (allowed < 3) {
      EXPECT_EQ(kind, FailureKind::kTableAllocation);
      ++tables;
    } else if (kind == FailureKind::kLineRecord) {
      ++records;
    } else if (kind == FailureKind::kLineMemory) {
      ++lines;
    } else {
      EXPECT_TRUE(kind == FailureKind::kNodeTableFull || kind == FailureKind::kLinkTableFull)
          << static_cast<int>(kind);
    }
  }
  EXPECT_EQ(tables, 3);
  EXPECT_GT(records, 0);
  EXPECT_GT(lines, 0);
}

TEST(Store, LineMemoryFailureGivesBackTheBlockItGot) {
  // The first text line needs the bytes the file is read into: refuse only that block.
  CountedLoad load(4);  // three tables, the first record
  load.Load("text\n");
  ASSERT_TRUE(load.failed);
  EXPECT_EQ(load.failure.kind, FailureKind::kLineMemory);
  EXPECT_EQ(load.memory.refused, 1);  // the load ended at the first block refused
  EXPECT_EQ(load.memory.blocksHeld, 0);
}

TEST(Store, ReleaseGivesBackEveryBlockAndCanBeRepeated) {
  CountedLoad load;
  load.Load("@node A\n@{b}one\ntwo @{\"x\" link A}\n@endnode\n" + Nodes(30));
  ASSERT_FALSE(load.failed);
  EXPECT_GT(load.memory.blocksHeld, 0);
  ReleaseDocument(load.document, load.history);
  EXPECT_EQ(load.memory.blocksHeld, 0);
  EXPECT_EQ(load.memory.bytesHeld, 0u);
  ReleaseDocument(load.document, load.history);
  EXPECT_EQ(load.memory.blocksHeld, 0);
}

}  // namespace
}  // namespace drusel
