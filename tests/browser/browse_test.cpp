/*
 * Feeds key codes to the document browser and checks where they leave the reader: the top line,
 * the selected link, the current node and the history of positions to go back to. Small documents
 * are written out as text and opened in a Session, which holds the view, history, window and
 * console that the tests then inspect. A table of key sequences is run twice, once with the cursor
 * keys and once with the keypad's digits. Other tests watch when the page is drawn, resize the
 * screen, or call ApplyKey directly with unusual window heights. Expected positions are record
 * numbers, counted from 0 at the first @node line.
 */
#include "browser/browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/session.h"

namespace drusel::testing {
namespace {

using namespace keys;

// Main holds twelve lines with links on records 1, 7 and 10; record 12 closes it. With eight
// screen rows a page shows five lines, so Main scrolls down to top line 7, where its last text
// line (record 11) stands in the bottom row. Two (records 14-15) links back; Three (17-18) has
// no links and nothing after it does. There is a contents node but no index node.
constexpr char kScrolling[] =
    "@toc Two\n"
    "@node Main \"Main\"\n"
    "Top @{\"two\" link Two}\n"
    "line 2\n"
    "line 3\n"
    "line 4\n"
    "line 5\n"
    "line 6\n"
    "Mid @{\"three\" link Three}\n"
    "line 8\n"
    "line 9\n"
    "End @{\"nowhere\" link Nowhere}\n"
    "line 11\n"
    "@endnode\n"
    "@node Two \"Two\"\n"
    "Two @{\"back\" link Main}\n"
    "@endnode\n"
    "@node Three \"Three\"\n"
    "Three has no links\n"
    "@endnode\n";
// Text starts in screen row 3, so 8 rows leave 5 for records and the largest top line is 12 - 5 =
// 7. The expected numbers in ScrollingCases rest on this height, so changing it means working them
// out again.
constexpr int kScrollingRows = 8;

// One sequence of keys and the position it must lead to from a freshly opened document. The name
// goes into the failure message, so it has to tell the case apart from the others.
struct KeyCase {
  const char* name;
  std::vector<uint16_t> keys;
  // Record number of the first line on the page, not an offset within the node: following the link
  // to Two gives 14, that node's first line.
  int32_t top;
  // Index among the links of the whole document: "two" is 0, "three" 1, "nowhere" 2 and "back" 3.
  // A value of 4, one past the last, means that neither the node nor anything after it has a link,
  // as in Three.
  int16_t selected;
  int16_t node;
  int16_t depth;
};

const std::vector<KeyCase>& ScrollingCases() {
  static const std::vector<KeyCase> cases = {
      {"no key", {}, 1, 0, 0, 0},
      {"Down scrolls while the next link is below the page", {kDown}, 2, 0, 0, 0},
      {"Down scrolls and selects in one press", {kDown, kDown}, 3, 1, 0, 0},
      {"Down keeps the selection until the next link is on the page",
       {kDown, kDown, kDown, kDown},
       5,
       1,
       0,
       0},
      {"Down selects the next link once it is on the page",
       {kDown, kDown, kDown, kDown, kDown},
       6,
       2,
       0,
       0},
      {"Down stops with the last text line in the bottom row",
       {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown},
       7,
       2,
       0,
       0},
      {"End shows the last page and selects from its top", {kEnd}, 7, 1, 0, 0},
      {"Down on the page selects without scrolling", {kEnd, kDown}, 7, 2, 0, 0},
      {"Down on the node's last link at the bottom changes nothing",
       {kEnd, kDown, kDown},
       7,
       2,
       0,
       0},
      {"Up selects the previous link on the top line", {kEnd, kDown, kUp}, 7, 1, 0, 0},
      {"Up scrolls when the previous link is above the page", {kEnd, kUp}, 6, 1, 0, 0},
      {"PgUp scrolls textRows lines and selects afresh", {kEnd, kPgUp}, 2, 1, 0, 0},
      {"Up scrolls and selects the link on the line above in one press",
       {kEnd, kPgUp, kUp},
       1,
       0,
       0,
       0},
      {"PgUp stops at the first line", {kEnd, kPgUp, kPgUp}, 1, 0, 0, 0},
      {"Up on the first link at the first line changes nothing", {kUp}, 1, 0, 0, 0},
      {"PgDn scrolls textRows lines", {kPgDn}, 6, 1, 0, 0},
      {"PgDn stops at the last page", {kPgDn, kPgDn}, 7, 1, 0, 0},
      {"PgDn on the last page selects afresh", {kEnd, kDown, kPgDn}, 7, 1, 0, 0},
      {"Home shows the first line and selects afresh", {kDown, kDown, kHome}, 1, 0, 0, 0},
      {"Enter on a missing target only adds an entry",
       {kDown, kDown, kDown, kDown, kDown, kEnter},
       6,
       2,
       0,
       1},
      {"Enter follows a selection scrolled off the top", {kDown, kEnter}, 14, 3, 1, 1},
      {"Right follows like Enter", {kDown, kRight}, 14, 3, 1, 1},
      {"Left restores the scroll position and the selection", {kDown, kEnter, kLeft}, 2, 0, 0, 0},
      {"Left on an empty history changes nothing", {kDown, kLeft}, 2, 0, 0, 0},
      {"a missing target then Left gives the same position",
       {kEnd, kDown, kEnter, kLeft},
       7,
       2,
       0,
       0},
      {"Enter in a node without links and none after only adds an entry",
       {kDown, kDown, kEnter, kEnter},
       17,
       4,
       2,
       2},
      {"Down and Up with no selection and nothing to scroll",
       {kDown, kDown, kEnter, kDown, kUp},
       17,
       4,
       2,
       1},
      {"c opens the contents node", {kContents}, 14, 3, 1, 1},
      {"i without an index node shows the node from its first line, selection kept",
       {kDown, kDown, kIndex},
       1,
       1,
       0,
       1},
      {"i twice adds two entries", {kIndex, kIndex}, 1, 0, 0, 2},
      {"a link back to the start", {kContents, kEnter}, 1, 0, 0, 2},
      {"the character code alone picks the letters", {key::Code(0, 'c')}, 14, 3, 1, 1},
      {"upper-case I only redraws", {kDown, key::Typed('I')}, 2, 0, 0, 0},
      {"upper-case C only redraws", {kDown, key::Typed('C')}, 2, 0, 0, 0},
      {"other letters and function keys only redraw",
       {key::Typed('a'), key::kF1, key::kF12, key::kInsert},
       1,
       0,
       0,
       0},
      {"character 27 with another scan code is not ESC",
       {key::Code(0, key::Char(key::kEscape)), kDown},
       2,
       0,
       0,
       0},
  };
  return cases;
}

// Compares the view with a case except for the history depth, which callers check themselves. The
// first line is looked up through the expected node index, so a view that changed its node without
// taking over that node's bounds fails here.
void ExpectPosition(const Session& session, const KeyCase& c) {
  EXPECT_EQ(session.Top(), c.top);
  EXPECT_EQ(session.view.selectedLink, c.selected);
  EXPECT_EQ(session.view.nodeIndex, c.node);
  EXPECT_EQ(session.view.firstLine, session.document().nodes[c.node].firstLine);
}

TEST(Browse, KeysMoveThePositionAsTheCommandsSay) {
  for (const KeyCase& c : ScrollingCases()) {
    SCOPED_TRACE(c.name);
    // A new session for each case, since view and history carry over from one Press to the next.
    Session session(kScrolling, kScrollingRows);
    ASSERT_TRUE(session.opened);
    session.Press(c.keys);
    ExpectPosition(session, c);
    EXPECT_EQ(session.history().historyDepth, c.depth);
  }
}

// With Num Lock on the keypad sends its digit as the character code and the cursor key's scan
// code, which alone decides.
TEST(Browse, KeypadDigitsActAsTheCursorKeys) {
  // Turns a cursor key into the code of the keypad digit on the same key; the array's index is the
  // digit itself. Codes without such a digit, such as Enter or letters, pass through unchanged, so
  // the whole table can be reused with the same expected positions.
  auto keypad = [](uint16_t code) -> uint16_t {
    switch (code) {
      case kDown:
        return key::kKeypadDigits[2];
      case kUp:
        return key::kKeypadDigits[8];
      case kLeft:
        return key::kKeypadDigits[4];
      case kRight:
        return key::kKeypadDigits[6];
      case kHome:
        return key::kKeypadDigits[7];
      case kPgUp:
        return key::kKeypadDigits[9];
      case kPgDn:
        return key::kKeypadDigits[3];
      case kEnd:
        return key::kKeypadDigits[1];
      default:
        return code;
    }
  };
  for (const KeyCase& c : ScrollingCases()) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> codes;
    for (uint16_t code : c.keys) codes.push_back(keypad(code));
    Session session(kScrolling, kScrollingRows);
    session.Press(codes);
    ExpectPosition(session, c);
    EXPECT_EQ(session.history().historyDepth, c.depth);
  }
}

TEST(Browse, LastLineIsInTheBottomRowAtTheScrollLimit) {
  Session session(kScrolling, kScrollingRows);
  session.Press({kEnd, kDown, kDown, kPgDn});
  EXPECT_EQ(session.console().RowText(7).substr(0, 8), "line 11 ");
  EXPECT_EQ(session.console().RowText(3).substr(0, 4), "Mid ");
}

// The record numbers of the history's entries, oldest first.
std::vector<int32_t> EntryTops(Session& session) {
  std::vector<int32_t> tops;
  // Only entries below historyDepth are read, so a position that Left has taken back no longer
  // counts.
  for (int i = 0; i < session.history().historyDepth; ++i) {
    tops.push_back(session.history().entries[i].topLine->Number());
  }
  return tops;
}

TEST(Browse, AMissingTargetAddsAnEntryEqualToThePosition) {
  Session session(kScrolling, kScrollingRows);
  session.Press({kEnd, kDown});
  // A copy, because the next Press changes session.view itself, and the saved entry has to be
  // compared with the position before Enter.
  const ViewState before = session.view;
  const std::string bottomBefore = session.console().RowText(7);
  session.Press({kEnter});
  ASSERT_EQ(session.history().historyDepth, 1);
  const HistoryEntry& entry = session.history().entries[0];
  EXPECT_EQ(entry.topLine, before.topLine);
  EXPECT_EQ(entry.firstLine, before.firstLine);
  EXPECT_EQ(entry.lastLine, before.lastLine);
  EXPECT_EQ(entry.selectedLink, before.selectedLink);
  EXPECT_EQ(entry.nodeIndex, before.nodeIndex);
  session.Press({kLeft});
  EXPECT_EQ(session.view.topLine, before.topLine);
  EXPECT_EQ(session.view.selectedLink, before.selectedLink);
  EXPECT_EQ(session.history().historyDepth, 0);
  EXPECT_EQ(session.console().RowText(7), bottomBefore);
}

TEST(Browse, TheIndexTwiceSavesThePositionBeforeAndTheIndexPage) {
  Session session(
      "@index Idx\n"
      "@node Main\n"
      "m1\n"
      "m2\n"
      "m3\n"
      "@endnode\n"
      "@node Idx\n"
      "index\n"
      "@endnode\n",
      5);
  session.Press({kDown, kIndex, kIndex});
  EXPECT_EQ(session.view.nodeIndex, 1);
  EXPECT_EQ(EntryTops(session), (std::vector<int32_t>{2, 6}));
  // One Left more than there are entries: the third finds the history empty and must leave the
  // position alone.
  session.Press({kLeft, kLeft, kLeft});
  EXPECT_EQ(session.view.nodeIndex, 0);
  EXPECT_EQ(session.Top(), 2);
  // No contents node either: Main from its first line, one more entry.
  session.Press({kContents});
  EXPECT_EQ(session.view.nodeIndex, 0);
  EXPECT_EQ(session.Top(), 1);
  EXPECT_EQ(EntryTops(session), (std::vector<int32_t>{2}));
}

// Records past 32767 keep counting up, so the scroll limits and the link tests still hold.
TEST(Browse, ANodeOfMoreThan32768Lines) {
  std::string text = "@node Main\n@{\"top\" link Main}\n";
  for (int i = 0; i < 33000; ++i) text += "x\n";
  text += "@{\"bottom\" link Main}\n@endnode\n";
  Session session(text, kScrollingRows);
  ASSERT_EQ(session.view.lastLine->Number(), 33003);
  session.Press({kEnd});
  EXPECT_EQ(session.Top(), 33003 - 5);
  EXPECT_EQ(session.view.selectedLink, 1);
  session.Press({kPgUp, kDown, kDown, kDown, kDown, kDown, kDown});
  EXPECT_EQ(session.Top(), 33003 - 5);  // five lines back down, the sixth Down stops
  EXPECT_EQ(session.view.selectedLink, 1);
  session.Press({kHome, kDown});
  EXPECT_EQ(session.Top(), 2);
  EXPECT_EQ(session.view.selectedLink, 0);
}

// A link between an end of node and the next node counts as the earlier node's: Down selects
// it from that node's last link although no page shows it, and Enter follows it.
TEST(Browse, ALinkBetweenNodesIsSelectedAndFollowed) {
  Session session(
      "@node A \"A\"\n"
      "a1 @{\"x\" link B}\n"
      "a2\n"
      "@endnode\n"
      "stray @{\"hidden\" link C}\n"
      "@node B \"B\"\n"
      "b1\n"
      "@endnode\n"
      "@node C \"C\"\n"
      "c1\n"
      "@endnode\n",
      8, "A");
  ASSERT_TRUE(session.opened);
  session.Press({kDown});
  EXPECT_EQ(session.view.selectedLink, 1);
  EXPECT_EQ(session.Top(), 1);
  // The selected link is on record 4, past A's last record 3, so no cell of the grid may carry the
  // selection's attribute.
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 80; ++column) {
      EXPECT_NE(session.console().Screen().At(column, row).attribute, attr::kSelectedLink)
          << column << "," << row;
    }
  }
  session.Press({kEnter});
  EXPECT_EQ(session.view.nodeIndex, 2);
  EXPECT_EQ(session.Top(), 9);
}

// A node without links of its own selects the first link of a later node; Enter follows it.
TEST(Browse, ANodeWithoutLinksFollowsTheNextNodesLink) {
  Session session(
      "@node Main\n"
      "no links here\n"
      "@endnode\n"
      "@node B\n"
      "b @{\"on\" link C}\n"
      "@endnode\n"
      "@node C\n"
      "c\n"
      "@endnode\n",
      8);
  EXPECT_EQ(session.view.selectedLink, 0);
  session.Press({kDown});
  EXPECT_EQ(session.view.selectedLink, 0);
  EXPECT_EQ(session.Top(), 1);
  session.Press({kEnter});
  EXPECT_EQ(session.view.nodeIndex, 2);
  EXPECT_EQ(session.history().historyDepth, 1);
}

// The next link on the page belongs to the following node: Down neither selects it nor scrolls.
TEST(Browse, DownSkipsNoLinkOfAnotherNode) {
  Session session(
      "@node Main\n"
      "a @{\"x\" link B}\n"
      "@node B\n"
      "b @{\"y\" link Main}\n"
      "line\n"
      "line\n"
      "@endnode\n",
      6);  // three text rows; Main runs on through B to record 6
  ASSERT_EQ(session.view.lastLine->Number(), 6);
  session.Press({kDown});
  EXPECT_EQ(session.view.selectedLink, 0);
  EXPECT_EQ(session.Top(), 1);
  // Row 5 shows record 3, "b y", and column 2 is where the link's text begins; it must still look
  // unselected.
  EXPECT_EQ(session.console().Screen().At(2, 5).attribute, attr::kLink);
}

TEST(Browse, FollowingALinkToTheCurrentNodeShowsItFromTheStart) {
  Session session(
      "@node Main\n"
      "a @{\"first\" link Other}\n"
      "b\n"
      "c @{\"again\" link Main}\n"
      "@endnode\n"
      "@node Other\n"
      "@endnode\n",
      5);  // two text rows
  // The first Down already scrolls to the limit, 4 - 2 = 2, and selects the link on record 3; the
  // other two change nothing. Enter must therefore undo both the scrolling and the selection, not
  // merely keep them.
  session.Press({kDown, kDown, kDown});
  ASSERT_EQ(session.view.selectedLink, 1);
  ASSERT_EQ(session.Top(), 2);
  session.Press({kEnter});
  EXPECT_EQ(session.Top(), 1);
  EXPECT_EQ(session.view.selectedLink, 0);
  EXPECT_EQ(session.history().historyDepth, 1);
}

// A console that marks the grid at every key read and notes whether the page had been drawn
// over the mark since the previous read.
class DrawWatchingConsole final : public Console {
 public:
  explicit DrawWatchingConsole(std::vector<uint16_t> keys) : Console(25), keys_(std::move(keys)) {}
  void SetCursorPos(uint16_t, uint16_t) override {}
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetVideoMode(int) override {}
  uint8_t GetLastRow() override { return 24; }
  uint16_t ReadKey() override {
    // A blank in the corner means the page was drawn since the last read, because the mark left by
    // that read would otherwise still be there. The check has to come before the new mark is put
    // down.
    drawnBefore.push_back(screen_.At(0, 0).character == ' ');
    screen_.Put(0, 'X', 0);
    // When the given keys run out, Escape follows on every further read, so Browse comes to an
    // end.
    return next_ < keys_.size() ? keys_[next_++] : key::kEscape;
  }
  std::vector<bool> drawnBefore;

 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
};

// Each key must cause a redraw, even F1, which does nothing else, and character 27 with scan code
// 0, which does not count as Escape. That makes one drawn page per key and one before the closing
// Escape. The mark set at that last read must survive, which shows that nothing is drawn
// afterwards.
TEST(Browse, DrawsBeforeEveryKeyAndNotAfterEscape) {
  for (const auto& keys : std::vector<std::vector<uint16_t>>{
           {}, {kDown, key::kF1, key::Code(0, key::Char(key::kEscape))}}) {
    Session session(kScrolling, 25);
    DrawWatchingConsole console(keys);
    Browse(session.document(), session.view, session.history(), session.window(), console);
    EXPECT_EQ(console.drawnBefore, std::vector<bool>(keys.size() + 1, true));
    EXPECT_EQ(console.Screen().At(0, 0).character, 'X');
  }
}

// End puts the top line at 12 less the text rows, so the result shows which height is in use: a
// window that follows a 12-row screen has 9 text rows and stops at 3, while one that does not
// keeps its 5 and stops at 7.
TEST(Browse, FollowsAResizedScreenInTheWholeScreenForms) {
  struct ResizeCase {
    bool followsScreen;
    int rows;
    int16_t textRows;
    int32_t topAfterEnd;
  };
  const ResizeCase cases[] = {
      {true, 12, 9, 3},
      {true, 6, 3, 9},
      {true, 3, 0, 12},  // no text rows: End stops at the node's last line
      {false, 12, 5, 7},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.rows);
    Session session(kScrolling, kScrollingRows);
    session.window().followsScreen = c.followsScreen;
    session.console().Screen().Resize(c.rows);
    session.Press({key::kScreenChanged, kEnd});
    EXPECT_EQ(session.window().textRows, c.textRows);
    EXPECT_EQ(session.Top(), c.topAfterEnd);
    EXPECT_EQ(session.view.nodeIndex, 0);
  }
}

TEST(Browse, AGrownScreenShowsMoreLines) {
  Session session(kScrolling, kScrollingRows);
  session.window().followsScreen = true;
  session.console().Screen().Resize(16);
  session.Press({key::kScreenChanged});
  EXPECT_EQ(session.window().bottomRow, 15);
  // The text still starts in row 3 with record 1, so record 11 lands in row 13. Row 15 lies beyond
  // the node's twelve records and is filled with empty cells in the text attribute.
  EXPECT_EQ(session.console().RowText(13).substr(0, 8), "line 11 ");
  EXPECT_EQ(session.console().Screen().At(1, 15), (Cell{0, attr::kText}));
}

// Windows without text rows are refused by the shell, but the commands still keep topLine
// within the node and end, whatever textRows is.
TEST(Browse, EveryTextRowsKeepsTopLineInTheNode) {
  const std::vector<uint16_t> all = {kEnd, kDown, kPgDn, kDown, kUp,   kPgUp,
                                     kUp,  kHome, kPgDn, kEnd,  kPgUp, kDown};
  // The heights include negative ones, zero, and 11 to 13, which lie around the node's twelve
  // records, where an error of one in the scroll limit would show.
  for (int16_t textRows : std::initializer_list<int16_t>{-300, -3, -1, 0, 1, 2, 11, 12, 13, 300}) {
    SCOPED_TRACE(textRows);
    Session session(kScrolling, kScrollingRows);
    Window window;
    window.textRows = textRows;
    for (uint16_t code : all) {
      // Calls the key handling directly with a window made here, so neither Browse nor the
      // session's own window has a say in the height. The range is checked after each key, since a
      // later Home or End could hide a top line that had left the node.
      ApplyKey(session.document(), session.view, session.history(), window, code);
      ASSERT_GE(session.Top(), 1) << code;
      ASSERT_LE(session.Top(), 12) << code;
    }
  }
}

}  // namespace
}  // namespace drusel::testing
