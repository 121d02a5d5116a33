#include "page/text_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/load_text.h"

namespace drusel {
namespace {

// The roles of lines as letters: P a paragraph's first line, g a line that goes on with it,
// B a block line; a digit after P tells its hang.
std::string Roles(const std::vector<FlowLine>& flow) {
  std::string roles;
  for (const FlowLine& line : flow) {
    switch (line.role) {
      case FlowRole::kBlock:
        roles += 'B';
        break;
      case FlowRole::kParagraphStart:
        roles += 'P' + std::to_string(line.hang);
        break;
      case FlowRole::kParagraphGoesOn:
        roles += 'g';
        break;
    }
  }
  return roles;
}

struct FlowCase {
  const char* what;
  std::vector<std::string_view> lines;
  const char* roles;
};

// Lines of flowing text, broken where a writer breaks them (past two thirds of the page).
constexpr std::string_view kFull = "A line of words long enough that a writer broke it just here";
constexpr std::string_view kIndented =
    "   Moves the highlight to the next link of this node when that";
constexpr std::string_view kItem =
    " - A directive must begin in the first column and be written in";

TEST(TextFlowTest, ReadsSmallLinesAsAPersonWouldMarkThem) {
  const FlowCase cases[] = {
      {"prose at the margin", {kFull, "the next line continues."}, "P0g"},
      {"one line at the margin", {"Next: the links"}, "P0"},
      {"short lines are a list of paragraphs", {"Main row 1", "Main row 2"}, "P0P0"},
      {"an empty line ends a paragraph", {kFull, "", "Two."}, "P0BP0"},
      {"blanks only are an empty line", {kFull, "   ", "Two."}, "P0BP0"},
      {"indented prose of two lines", {kIndented, "   link is on the page."}, "P3g"},
      {"an indented line alone", {"", "   drusel -n NODE DOC", ""}, "BBB"},
      {"a heading over an indented paragraph", {"Down", kIndented, "   link."}, "P0P3g"},
      {"one indented line under a heading", {"Home", "   Shows the node's top."}, "P0P3"},
      {"an indented paragraph under a line alone",
       {"   drusel DOC", "      opens the document DRUSEL.DOC in the current directory at",
        "      its node Main."},
       "BP6g"},
      {"a box", {"\xDA\xC4\xC4\xBF", "\xB3 caf\x82 \xB3", "\xC0\xC4\xC4\xD9"}, "BBB"},
      {"a word beside a box line", {"A line \xB3 of words"}, "B"},
      {"a table with column gaps",
       {"   a text line     129 characters", "   a node name      49 characters"},
       "BB"},
      {"a menu line with a link and its note",
       {"   The keys                 every key, and what it does"},
       "B"},
      {"the rest of a table's row under it",
       {"   header      the keys: < and > for Left and Right, the two arrows",
        "               for Up and Down, Index, Contents and ESC, with the",
        "               letters in cyan"},
       "BBB"},
      {"two blanks after a sentence's end",
       {"It ends.  Another sentence begins after two blanks, as typists do", "here."},
       "P0g"},
      {"two blanks inside a sentence", {"    4  @node Main", "    5  Press"}, "BB"},
      {"a rule of one character", {"Text", "-----", "= = = ="}, "P0BB"},
      {"two dashes are words", {"a -- b"}, "P0"},
      {"list items with their text under them",
       {kItem, "   lower case.", " - Only the keyword.", "Text"},
       "P3gP3P0"},
      {"an indented item after a table line", {"   x     y", "   - an item"}, "BB"},
  };
  for (const FlowCase& c : cases) {
    EXPECT_EQ(Roles(ReadFlow(c.lines)), c.roles) << c.what;
  }
}

// A colour switched on in one line and off in the next is read from the shown characters:
// the switches are no words, and the two lines are one paragraph.
TEST(TextFlowTest, ReadsANodesShownLines) {
  auto loaded = testing::LoadText(
      "@node Main\n"
      "Words in @{b}light green go on to the next line, broken where a writer\n"
      "breaks@{u} and end.\n"
      "\n"
      "   @{\"The keys\" link Keys}      every key\n"
      "@endnode\n");
  EXPECT_EQ(Roles(ReadNodeFlow(loaded->document.nodes[0].firstLine)), "P0gBB");
}

}  // namespace
}  // namespace drusel
