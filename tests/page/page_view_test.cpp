#include "page/page_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "browser/session.h"
#include "support/worked_example.h"

namespace drusel {
namespace {

using testing::Session;

std::vector<uint8_t> Repeat(uint8_t value, int count) {
  return std::vector<uint8_t>(static_cast<size_t>(count), value);
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The characters and attributes of one row, all 80 columns.
void ExpectRow(const TextScreen& screen, int row, const std::string& characters,
               const std::vector<uint8_t>& attributes) {
  // A failure here ends this helper, not the calling test, and keeps the loop below from indexing
  // past either argument.
  ASSERT_EQ(characters.size(), 80u);
  ASSERT_EQ(attributes.size(), 80u);
  for (int c = 0; c < kScreenColumns; ++c) {
    EXPECT_EQ(screen.At(c, row), (Cell{static_cast<uint8_t>(characters[c]), attributes[c]}))
        << "row " << row << " column " << c;
  }
}

// A row that the page leaves blank: a space, then 79 cells of character 0, all plain.
void ExpectBlankRow(const TextScreen& screen, int row) {
  ExpectRow(screen, row, std::string(" ") + std::string(79, '\0'), Repeat(attr::kText, 80));
}

TEST(DrawPage, WorkedExamplePageCellByCell) {
  Session session(testing::kWorkedExample);
  ASSERT_TRUE(session.opened);
  session.Press({});
  const TextScreen& screen = session.console().Screen();

  std::string header(80, ' ');
  const struct {
    int column;
    const char* text;
  } words[] = {{1, "Drusel"},    {8, "Software"}, {17, "Hypertext"}, {27, "-"},    {31, "Browse:"},
               {40, "<"},        {42, ">"},       {45, "\x18"},      {47, "\x19"}, {50, "Index"},
               {57, "Contents"}, {67, "ESC"},     {71, "to"},        {74, "quit"}};
  // Each replacement is as long as what it covers, so the header stays 80 characters; bytes 0x18
  // and 0x19 are the up and down arrows of code page 437.
  for (const auto& word : words) header.replace(word.column, std::strlen(word.text), word.text);
  std::vector<uint8_t> headerAttributes = Repeat(attr::kText, 80);
  // The key colour falls on the four signs, on the first letters of Index and Contents, and on the
  // whole of ESC at 67 to 69.
  for (int column : {40, 42, 45, 47, 50, 57, 67, 68, 69}) {
    headerAttributes[column] = attr::kHeaderKey;
  }
  ExpectRow(screen, 0, header, headerAttributes);

  // The title is centred with the odd column going to the right: (80 - 7) / 2 gives 36 spaces, and
  // 37 cells of character 0 follow the seven letters.
  ExpectRow(screen, 1, std::string(36, ' ') + "Welcome" + std::string(37, '\0'),
            Repeat(attr::kTitle, 80));
  ExpectBlankRow(screen, 2);

  // The runs take 6 + 5 + 4 + 8 = 23 columns, and everything after them is plain. The padding is
  // spaces here, not character 0 as after the title.
  std::string text = "Press Enter on the help. ";
  text.resize(80, ' ');
  std::vector<uint8_t> colours = Repeat(attr::kText, 6);
  colours = Concat(colours, Repeat(attr::kTitle, 5));
  colours = Concat(colours, Repeat(attr::kText, 4));
  colours = Concat(colours, Repeat(attr::kSelectedLink, 8));
  colours = Concat(colours, Repeat(attr::kText, 80 - 23));
  ExpectRow(screen, 3, text, colours);

  // The end-marked line is not drawn; every row after it is blank.
  for (int row = 4; row < 25; ++row) ExpectBlankRow(screen, row);
}

TEST(DrawPage, ABandOfFewerThanFourRowsDrawsNoTextRow) {
  Session session(testing::kWorkedExample);
  // With the top at row 5, a bottom of 7 leaves three rows and a bottom of 2 lies above the band;
  // rows 5 to 7 are drawn in each case.
  for (uint8_t bottom : std::initializer_list<uint8_t>{7, 6, 5, 2}) {
    SCOPED_TRACE(bottom);
    TextScreen screen(25);
    DrawPage(screen, session.document(), session.view, session.view.topLine, 5, bottom);
    EXPECT_EQ(screen.At(1, 5).character, 'D');
    EXPECT_EQ(screen.At(36, 6), (Cell{'W', attr::kTitle}));
    ExpectBlankRow(screen, 7);
    for (int c = 0; c < kScreenColumns; ++c) {
      EXPECT_FALSE(screen.Written(c, 4));
      EXPECT_FALSE(screen.Written(c, 8));
    }
  }
}

// A line of 86 characters whose selected link runs from column 75 past the row's end.
TEST(DrawPage, LongLinesAndLinksAreCutAt80Columns) {
  Session session("@node Main\n" + std::string(75, 'x') + "@{\"abcdefghij\" link Main}\n" +
                  "@endnode\n");
  ASSERT_EQ(session.view.selectedLink, 0);
  TextScreen screen(25);
  // Rows 0 to 3 leave a single text row, so a line that wrapped would show up in row 4.
  DrawPage(screen, session.document(), session.view, session.view.topLine, 0, 3);
  ExpectRow(screen, 3, std::string(75, 'x') + "abcde",
            Concat(Repeat(attr::kText, 75), Repeat(attr::kSelectedLink, 5)));
  for (int c = 0; c < kScreenColumns; ++c) EXPECT_FALSE(screen.Written(c, 4)) << c;
}

// Main is not closed, so its page runs on through the record without text that the next
// node leaves in front of itself (80 spaces, not a blank row) into that node's lines.
TEST(DrawPage, ARecordWithoutTextInsideANodeIsARowOfSpaces) {
  Session session(
      "@node Main\n"
      "m @{\"\" link Next}\n"
      "@node Next\n"
      "n\n"
      "@endnode\n",
      8);
  session.Press({});
  const TextScreen& screen = session.console().Screen();
  // The selected link's text is empty: nothing is highlighted.
  ExpectRow(screen, 3, "m  " + std::string(77, ' '), Repeat(attr::kText, 80));
  ExpectRow(screen, 4, std::string(80, ' '), Repeat(attr::kText, 80));
  EXPECT_EQ(screen.At(0, 5), (Cell{'n', attr::kText}));
  ExpectBlankRow(screen, 6);
  ExpectBlankRow(screen, 7);
}

TEST(DrawPage, ATopLineAtTheTailLeavesEveryTextRowBlank) {
  Session session(testing::kWorkedExample, 8);
  TextScreen screen(8);
  // The tail has no text either, yet as the top line it gives a blank row and not 80 spaces like a
  // record inside a node.
  DrawPage(screen, session.document(), session.view, session.document().tail, 0, 7);
  for (int row = 2; row < 8; ++row) ExpectBlankRow(screen, row);
}

// One input for DecodeRuns; the length of expected is also the count that must be returned.
struct DecodeCase {
  const char* name;
  std::vector<AttributeRun> runs;  // the end pair included where the case has one
  std::vector<uint8_t> expected;
};

// After 79 columns of 31 there is room for one of the five columns of 27. A zero in either half of
// a pair ends the list, so {0, 7} stops it just as {0, 0} does.
TEST(DecodeRuns, FillsOneEntryPerColumnAndStopsAt80OrAtAnEndPair) {
  const DecodeCase cases[] = {
      {"worked example line",
       {{31, 6}, {26, 5}, {31, 4}, {27, 8}, {31, 2}, {0, 0}},
       Concat(Concat(Concat(Concat(Repeat(31, 6), Repeat(26, 5)), Repeat(31, 4)), Repeat(27, 8)),
              Repeat(31, 2))},
      {"cut between runs at 80", {{31, 79}, {27, 5}, {0, 0}}, Concat(Repeat(31, 79), {27})},
      {"cut within one run", {{31, 100}, {0, 0}}, Repeat(31, 80)},
      {"exactly 80 then more", {{25, 80}, {26, 3}, {0, 0}}, Repeat(25, 80)},
      {"only the end pair", {{0, 0}}, {}},
      {"a zero count ends the list", {{26, 3}, {27, 0}, {31, 4}, {0, 0}}, Repeat(26, 3)},
      {"a zero attribute ends the list", {{26, 3}, {0, 7}, {31, 4}, {0, 0}}, Repeat(26, 3)},
      {"counts up to 255", {{27, 255}, {0, 0}}, Repeat(27, 80)},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t attributes[kScreenColumns];
    // 0xEE occurs in no run, so an entry that still holds it was left alone.
    std::memset(attributes, 0xEE, sizeof(attributes));
    const int filled = DecodeRuns(attributes, c.runs.data());
    ASSERT_EQ(filled, static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(attributes, attributes + filled), c.expected);
    // Entries beyond those filled are not touched.
    for (int i = filled; i < kScreenColumns; ++i) EXPECT_EQ(attributes[i], 0xEE) << i;
  }
}

TEST(DecodeRuns, NullListFillsNothing) {
  uint8_t attributes[kScreenColumns] = {};
  EXPECT_EQ(DecodeRuns(attributes, nullptr), 0);
}

// A click acts on a header label over every column of its text (all of "ESC to quit") and
// nowhere else: the blanks between the labels and the title text before them are no label.
TEST(HeaderRow, EachLabelTakesTheColumnsOfItsText) {
  const struct {
    int first;
    int last;
    HeaderLabel label;
  } labels[] = {
      {40, 40, HeaderLabel::kBack},  {42, 42, HeaderLabel::kFollow},
      {45, 45, HeaderLabel::kUp},    {47, 47, HeaderLabel::kDown},
      {50, 54, HeaderLabel::kIndex}, {57, 64, HeaderLabel::kContents},
      {67, 77, HeaderLabel::kQuit},
  };
  for (int column = -1; column <= 80; ++column) {
    HeaderLabel expected = HeaderLabel::kNone;
    for (const auto& label : labels) {
      if (column >= label.first && column <= label.last) expected = label.label;
    }
    EXPECT_EQ(HeaderLabelAt(column), expected) << "column " << column;
  }
  EXPECT_EQ(std::string_view(kHeaderText).substr(67, 11), "ESC to quit");
}

}  // namespace
}  // namespace drusel
