// The example document of the format description, checked record by record: the lines,
// their numbers, texts and run bytes, the nodes with their centred titles, and the link.

#include "support/worked_example.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/load_text.h"

namespace drusel {
namespace {

using testing::LoadText;

// Loads the worked example afresh in each test and compares the resulting document with values
// written out by hand. The first test walks the line list from head to tail, checking numbers,
// back links, texts and colour runs, which RunBytes flattens into attribute and count pairs. The
// second checks the node and link tables, whose line pointers must lead to records of that same
// list. RunBytes needs a line with text, as the others have no runs to read.
std::vector<uint8_t> RunBytes(const TextLine& line) {
  std::vector<uint8_t> bytes;
  for (const AttributeRun* run = line.Runs();; ++run) {
    bytes.push_back(run->attribute);
    bytes.push_back(run->count);
    // Tested after the pair is stored, so the closing pair of zeros is part of the expected bytes.
    if (run->attribute == 0 || run->count == 0) break;
  }
  return bytes;
}

TEST(WorkedExample, LineListRecordByRecord) {
  auto loaded = LoadText(testing::kWorkedExample);
  const Document& document = loaded->document;

  struct Expected {
    const char* text;  // null: a record without text
    uint8_t endMark;
    std::vector<uint8_t> runs;
  };
  // The counts of a line's runs add up to its length, final blank included: 6 + 5 + 4 + 8 + 2 = 25
  // for the first text.
  const std::vector<Expected> expected = {
      {nullptr, 0, {}},
      {"Press Enter on the help. ", 0, {0x1F, 6, 0x1A, 5, 0x1F, 4, 0x1B, 8, 0x1F, 2, 0, 0}},
      {nullptr, 255, {}},
      {nullptr, 0, {}},
      {"Help text. ", 0, {0x1F, 11, 0, 0}},
      {nullptr, 255, {}},
      {nullptr, 0, {}},
  };

  const TextLine* line = document.head;
  const TextLine* previous = nullptr;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Number(), static_cast<int32_t>(i));
    EXPECT_EQ(line->Prev(), previous);
    EXPECT_EQ(line->EndMark(), expected[i].endMark);
    if (expected[i].text == nullptr) {
      EXPECT_FALSE(line->HasText());
      EXPECT_EQ(line->Runs(), nullptr);
    } else {
      ASSERT_TRUE(line->HasText());
      EXPECT_EQ(line->Text(), expected[i].text);
      EXPECT_EQ(RunBytes(*line), expected[i].runs);
    }
    previous = line;
    line = line->Next();
  }
  // Nothing may follow the seventh record, and both tail and current must rest on it.
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(document.tail, previous);
  EXPECT_EQ(document.current, previous);
}

TEST(WorkedExample, NodesNamesAndLink) {
  auto loaded = LoadText(testing::kWorkedExample);
  const Document& document = loaded->document;

  EXPECT_STREQ(document.contentsNodeName, "Main");
  EXPECT_STREQ(document.indexNodeName, "Help");

  // Asserted before the entries are read, so that a short table ends the test here.
  ASSERT_EQ(document.nodeCount, 2);
  EXPECT_STREQ(document.nodes[0].name, "Main");
  // The blanks centre the title in 80 columns, rounded down: (80 - 7) / 2 = 36 for Welcome and (80
  // - 4) / 2 = 38 for Help.
  EXPECT_EQ(std::string(document.nodes[0].title), std::string(36, ' ') + "Welcome");
  EXPECT_EQ(document.nodes[0].firstLine, testing::LineNumbered(document, 1));
  EXPECT_STREQ(document.nodes[1].name, "Help");
  EXPECT_EQ(std::string(document.nodes[1].title), std::string(38, ' ') + "Help");
  EXPECT_EQ(document.nodes[1].firstLine, testing::LineNumbered(document, 4));

  ASSERT_EQ(document.linkCount, 1);
  const LinkEntry& link = document.links[0];
  // Columns count from 0 and the end is exclusive: the runs before the link cover 6 + 5 + 4 = 15
  // characters, and its own 8 lead to 23.
  EXPECT_EQ(link.startColumn, 15);
  EXPECT_EQ(link.endColumn, 23);
  EXPECT_EQ(link.lineNumber, 1);
  // The index is that of the node holding the link, not of its target, which is kept by name.
  EXPECT_EQ(link.nodeIndex, 0);
  EXPECT_STREQ(link.target, "Help");
  EXPECT_EQ(link.line, testing::LineNumbered(document, 1));
  EXPECT_EQ(loaded->endAttribute, 0x1F);
}

}  // namespace
}  // namespace drusel
