// Text lines: the characters they store, the colour of each as a run list, their links, and
// what loosely written or unclosed markup does.

#include "document/markup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/store.h"

namespace drusel {
namespace {

// A store with its first record, to hand text lines to one by one.
struct Lines {
  Document document;
  DocumentLoader loader{document};
  Lines() {
    CreateTables(document);
    CreateFirstLine(loader);
  }
  ~Lines() { ReleaseDocument(document); }
  const TextLine& Parse(const std::string& line) {
    const TextLine* filled = document.current;
    ParseTextLine(loader, line.c_str());
    return *filled;
  }
};

// One letter per character from the run list: '.' plain, 'i' and 'b' the switches, 'L' link.
// Also checks the list's own rules: no zero inside, neighbours differ, counts add up.
std::string Colours(const TextLine& line) {
  std::string colours;
  uint8_t previous = 0;
  for (const AttributeRun* run = line.Runs(); run->attribute != 0 || run->count != 0; ++run) {
    EXPECT_NE(run->attribute, 0);
    EXPECT_NE(run->count, 0);
    EXPECT_NE(run->attribute, previous) << "runs not as long as they can be";
    previous = run->attribute;
    char letter = run->attribute == 0x1F   ? '.'
                  : run->attribute == 0x19 ? 'i'
                  : run->attribute == 0x1A ? 'b'
                  : run->attribute == 0x1B ? 'L'
                                           : '?';
    colours.append(run->count, letter);
  }
  EXPECT_EQ(colours.size(), line.Text().size());
  return colours;
}

TEST(Markup, TextAndColours) {
  struct Case {
    const char* source;
    const char* text;
    const char* colours;
  };
  const std::vector<Case> cases = {
      {" ", " ", "."},
      {"plain ", "plain ", "......"},
      {"@{b}x ", "x ", "bb"},
      {"a}@{b}c ", "a}c ", "..bb"},
      {"@{bold}A@{B}B@{x}C ", "ABC ", "bbbb"},
      {"a@{i}b@{u}c ", "abc ", ".i.."},
      // A markup right after another: the second shows as text in the first one's colour.
      {"@{b}@{u}x ", "@{u}x ", "bbbbbb"},
      {"@{\"go\" link T}@{b}x ", "go@{b}x ", "LL......"},
      // The character after a link takes the current colour, never the link's.
      {"@{b}n@{\"go\" link T}x ", "ngox ", "bLLbb"},
      {"@{\"@{}\" link T} ", "@{} ", "LLL."},
      {"@{\"\" link T} ", " ", "."},
      {"a@b @ {c} ", "a@b @ {c} ", ".........."},
      {"@{\"a\" junk link  T more}x ", "ax ", "L.."},
      // A link without "link " of its own: hidden up to the next link's "}".
      {"@{\"a\" x}b @{\"c\" link T}d ", "ad ", "L.."},
      {"@{\"a\" link X} @{\"b\" link Y} ", "a b ", "L.L."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lines lines;
    const TextLine& line = lines.Parse(c.source);
    ASSERT_TRUE(line.HasText());
    EXPECT_EQ(line.Text(), c.text);
    EXPECT_EQ(Colours(line), c.colours);
    EXPECT_EQ(line.Next(), lines.document.current);
  }
}

TEST(Markup, ColourCarriesOverLinesAndNodes) {
  Lines lines;
  EXPECT_EQ(Colours(lines.Parse("a@{i}")), ".");
  EXPECT_EQ(Colours(lines.Parse("b ")), "ii");
  EXPECT_EQ(Colours(lines.Parse("c@{i}d ")), "iii");
  EXPECT_EQ(lines.loader.currentAttribute, 0x19);
  EXPECT_EQ(Colours(lines.Parse("@{u}e ")), "..");
}

// Unclosed markup never reads past the line's end; the scans stop there. A link is still
// recorded: without a closing quote its shown text runs to the end, without "link " after
// the quote its target is empty, and whatever follows an unclosed markup is hidden.
TEST(Markup, UnclosedMarkupStopsAtTheLineEnd) {
  struct Case {
    const char* source;
    const char* text;
    const char* colours;
    const char* target;  // null: no link
    uint8_t attributeAfter;
  };
  const std::vector<Case> cases = {
      {"x @{\"abc", "x abc", "..LLL", "", 0x1F},
      {"x @{\"abc\" rest } more ", "x abc", "..LLL", "", 0x1F},
      {"@{\"abc\" link Foo rest", "abc", "LLL", "Foo", 0x1F},
      {"@{\"abc\" link Foo}", "abc", "LLL", "Foo", 0x1F},
      {"@{\"abc\" link ", "abc", "LLL", "", 0x1F},
      // A line that is nothing but a link with empty text, without a line end.
      {"@{\"\"", "", "", "", 0x1F},
      {"ab@{b rest ", "ab", "..", nullptr, 0x1A},
      {"ab@{", "ab", "..", nullptr, 0x1F},
      {"@{", "", "", nullptr, 0x1F},
      {"@{@{ ", "", "", nullptr, 0x1F},
      {"@{@{@{@{", "", "", nullptr, 0x1F},
      {"@", "@", ".", nullptr, 0x1F},
      // A markup whose "}" ends the line stores nothing behind it.
      {"x@{b}", "x", ".", nullptr, 0x1A},
      {"a@{\"l\" link T}", "al", ".L", "T", 0x1F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lines lines;
    const TextLine& line = lines.Parse(c.source);
    EXPECT_EQ(line.Text(), c.text);
    EXPECT_EQ(Colours(line), c.colours);
    EXPECT_EQ(lines.loader.currentAttribute, c.attributeAfter);
    if (c.target == nullptr) {
      EXPECT_EQ(lines.document.linkCount, 0);
    } else {
      ASSERT_EQ(lines.document.linkCount, 1);
      EXPECT_STREQ(lines.document.links[0].target, c.target);
    }
  }
}

TEST(Markup, EmptyTextIsTheEndPairAlone) {
  Lines lines;
  const TextLine& line = lines.Parse("@{b}");
  EXPECT_EQ(line.Text(), "");
  EXPECT_EQ(line.Runs()[0].attribute, 0);
  EXPECT_EQ(line.Runs()[0].count, 0);
}

TEST(Markup, LinkFields) {
  Lines lines;
  lines.Parse("before @{\"a\" link Outside} ");
  lines.document.nodeCount = 3;  // as if three "@node" lines had been read
  lines.Parse("@{\"first\" link One}, @{\"second\" junk link Two}");
  const std::string longTarget(60, 't');
  lines.Parse("@{\"x\" link " + longTarget + "}");

  const Document& document = lines.document;
  ASSERT_EQ(document.linkCount, 4);
  struct Expected {
    int start, end;
    int32_t lineNumber;
    int nodeIndex;
    std::string target;
  };
  const std::vector<Expected> expected = {
      {7, 8, 0, -1, "Outside"},
      {0, 5, 1, 2, "One"},
      {7, 13, 1, 2, "Two"},
      {0, 1, 2, 2, std::string(50, 't')},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const LinkEntry& link = document.links[i];
    EXPECT_EQ(link.startColumn, expected[i].start);
    EXPECT_EQ(link.endColumn, expected[i].end);
    EXPECT_EQ(link.lineNumber, expected[i].lineNumber);
    EXPECT_EQ(link.nodeIndex, expected[i].nodeIndex);
    EXPECT_EQ(std::string(link.target), expected[i].target);
    EXPECT_EQ(link.line->Number(), expected[i].lineNumber);
  }
  EXPECT_EQ(document.links[1].line->Text(), "first, second");
}

TEST(Markup, TextIsCutAtTheLineLimitAndColumnsGoOn) {
  Lines lines;
  const TextLine& plain = lines.Parse(std::string(200, 'a'));
  EXPECT_EQ(std::string(plain.Text()), std::string(129, 'a'));
  EXPECT_EQ(Colours(plain), std::string(129, '.'));

  // A link across the cut keeps its columns; one past the cut is still recorded.
  const TextLine& across =
      lines.Parse(std::string(128, 'a') + "@{\"LMN\" link A}b @{\"far\" link B}");
  EXPECT_EQ(std::string(across.Text()), std::string(128, 'a') + "L");
  EXPECT_EQ(Colours(across), std::string(128, '.') + "L");
  ASSERT_EQ(lines.document.linkCount, 2);
  EXPECT_EQ(lines.document.links[0].startColumn, 128);
  EXPECT_EQ(lines.document.links[0].endColumn, 131);
  EXPECT_EQ(lines.document.links[1].startColumn, 133);
  EXPECT_EQ(lines.document.links[1].endColumn, 136);
  EXPECT_STREQ(lines.document.links[1].target, "B");
}

TEST(Markup, AlternatingColoursMakeOneRunPerCharacter) {
  std::string source;
  for (int i = 0; i < 70; ++i) source += i % 2 == 0 ? "@{b}x" : "@{u}y";
  Lines lines;
  const TextLine& line = lines.Parse(source);
  ASSERT_EQ(line.Text().size(), 70u);
  std::string expected;
  for (int i = 0; i < 70; ++i) expected += i % 2 == 0 ? 'b' : '.';
  EXPECT_EQ(Colours(line), expected);

  // 129 stored characters of alternating colours: 129 runs, the largest run list.
  std::string full;
  for (int i = 0; i < 129; ++i) full += std::string(i % 2 == 0 ? "@{b}" : "@{u}") + "z";
  full += "tail";
  const TextLine& widest = lines.Parse(full);
  ASSERT_EQ(widest.Text().size(), 129u);
  int runs = 0;
  while (widest.Runs()[runs].count != 0) ++runs;
  EXPECT_EQ(runs, 129);
}

TEST(EncodeRuns, WritesMaximalRunsAndTheEndPair) {
  struct Case {
    std::vector<uint8_t> attributes;  // without the ending 0
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {{}, {0, 0}},
      {{31}, {31, 1, 0, 0}},
      {{31, 31, 26, 26, 26, 31}, {31, 2, 26, 3, 31, 1, 0, 0}},
      {{27, 25, 27}, {27, 1, 25, 1, 27, 1, 0, 0}},
      {std::vector<uint8_t>(300, 31), {31, 255, 31, 45, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> attributes = c.attributes;
    attributes.push_back(0);
    std::vector<AttributeRun> runs(attributes.size() + 2, AttributeRun{0xEE, 0xEE});
    int count = EncodeRuns(runs.data(), attributes.data());
    EXPECT_EQ(static_cast<size_t>(count), c.bytes.size() / 2 - 1);
    std::vector<uint8_t> bytes(c.bytes.size());
    std::memcpy(bytes.data(), runs.data(), bytes.size());
    EXPECT_EQ(bytes, c.bytes);
  }
}

}  // namespace
}  // namespace drusel
