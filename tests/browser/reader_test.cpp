#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/browse_session.h"
#include "browser/name_completion.h"
#include "browser/session.h"
#include "page/reader_page.h"

namespace drusel::testing {
namespace {

using namespace keys;

namespace reader_keys {
constexpr uint16_t kQuit = key::Typed('q');      // q
constexpr uint16_t kSearch = key::Typed('/');    // /
constexpr uint16_t kNext = key::Typed('n');      // n
constexpr uint16_t kPrevious = key::Typed('N');  // N
constexpr uint16_t kTab = key::kTab;
constexpr uint16_t kShiftTab = key::kShiftTab;
constexpr uint16_t kSpace = key::Typed(' ');
constexpr uint16_t kB = key::Typed('b');
constexpr uint16_t kJ = key::Typed('j');
constexpr uint16_t kK = key::Typed('k');
constexpr uint16_t kBackspace = key::kBackspace;
constexpr uint16_t kAltLeft = key::kAltLeft;
constexpr uint16_t kAltRight = key::kAltRight;
constexpr uint16_t kGoTo = key::Typed('g');  // g
constexpr uint16_t kHelp = key::Typed('h');  // h
constexpr uint16_t kCtrlU = key::kCtrlU;
constexpr uint16_t kEscape = key::kEscape;
}  // namespace reader_keys
using namespace reader_keys;

// The key codes of typed text (the scan code does not matter to a prompt).
std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> codes;
  for (char c : text) codes.push_back(key::Typed(c));
  return codes;
}

std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A session browsed with the reader's keymaps (both options on unless a test says otherwise).
class ReaderSession : public Session {
 public:
  explicit ReaderSession(std::string_view text, int rows = 25, ReaderOptions options = {true, true})
      : Session(text, rows), reader_(document(), view, history(), window(), console(), options) {}

  // Browses until the keys run out (the console then answers ESC); what the reader
  // remembers carries over to the next call, as it does from key to key.
  void Press(const std::vector<uint16_t>& keys) {
    console().AddKeys(keys);
    Run();
  }
  void Run() { reader_.Run(); }

  std::string Title() const { return document().nodes[view.nodeIndex].name; }
  std::string Row(int row) { return console().RowText(row); }
  uint8_t AttrAt(int column, int row) { return console().Screen().At(column, row).attribute; }

 private:
  BrowseSession reader_;
};

TEST(ReaderKeys, TableOwnsTheReadersKeysAndLeavesThePlainOnesAlone) {
  struct Case {
    uint16_t code;
    Command command;
  } cases[] = {
      {key::Typed('q'), Command::kQuit},
      {key::Typed('Q'), Command::kQuit},
      {key::Typed('/'), Command::kSearch},
      {key::Typed('n'), Command::kNextMatch},
      {key::Typed('N'), Command::kPreviousMatch},
      {key::kTab, Command::kNextLink},
      {key::kShiftTab, Command::kPreviousLink},
      {key::Typed(' '), Command::kPageDown},
      {key::Typed('b'), Command::kPageUp},
      {key::Typed('j'), Command::kLineDown},
      {key::Typed('k'), Command::kLineUp},
      {key::kBackspace, Command::kBack},
      {key::kAltLeft, Command::kBack},
      {key::kAltRight, Command::kForward},
      {key::Typed('g'), Command::kGoToNode},
      {key::Typed('h'), Command::kKeyHelp},
      {key::Typed('?'), Command::kSearchBackward},
      {key::kF1, Command::kKeyHelp},
      // The keypad's slash is a slash.
      {key::Typed('/'), Command::kSearch},
      // The plain loop's keys stay its own: i, c, the cursor keys, Enter, ESC.
      {key::Typed('i'), Command::kNone},
      {key::Typed('c'), Command::kNone},
      {key::kLeft, Command::kNone},
      {key::kRight, Command::kNone},
      {key::kEnter, Command::kNone},
      {key::kEscape, Command::kNone},
      // Alt-q, Ctrl-Q and Alt-Up are none of the reader's.
      {key::Alt('q'), Command::kNone},
      {key::Ctrl('q'), Command::kNone},
      {key::kAltUp, Command::kNone},
      {key::kScreenChanged, Command::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReaderCommandFor(c.code), c.command) << std::hex << c.code;
  }
}

// Main has three links on records 1, 7 and 10 and scrolls; with 8 rows a page shows 5 lines.
constexpr char kLinks[] =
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
    "End @{\"two\" link Two}\n"
    "line 11\n"
    "@endnode\n"
    "@node Two \"Two\"\n"
    "Two @{\"back\" link Main}\n"
    "@endnode\n"
    "@node Three \"Three\"\n"
    "Three\n"
    "@endnode\n";

TEST(ReaderKeys, TabScrollsJustEnoughAndStopsAtTheNodesLinks) {
  ReaderSession s(kLinks, 8);
  s.Press({kTab});
  EXPECT_EQ(s.view.selectedLink, 1);
  EXPECT_EQ(s.Top(), 3);  // record 7 stands in the bottom row
  s.Press({kTab, kTab});  // the third is the node's last: the second Tab does nothing
  EXPECT_EQ(s.view.selectedLink, 2);
  EXPECT_EQ(s.Top(), 6);
  s.Press({kShiftTab, kShiftTab});
  EXPECT_EQ(s.view.selectedLink, 0);
  EXPECT_EQ(s.Top(), 1);  // back up to the top row
  s.Press({kShiftTab});
  EXPECT_EQ(s.view.selectedLink, 0);
  EXPECT_EQ(s.Title(), "Main");
}

TEST(ReaderKeys, LineScrollKeepsTheSelectionWhileItIsOnThePage) {
  ReaderSession s(kLinks, 8);
  s.Press({kJ});  // record 1's link leaves the page, and none is on it
  EXPECT_EQ(s.Top(), 2);
  EXPECT_EQ(s.view.selectedLink, s.document().linkCount);
  s.Press({kK});  // record 7 is not on the page from record 1
  EXPECT_EQ(s.Top(), 1);
  EXPECT_EQ(s.view.selectedLink, 0);
  s.Press({kK});
  EXPECT_EQ(s.Top(), 1);
  s.Press({kTab, kJ, kJ});  // record 7 stays on the page
  EXPECT_EQ(s.Top(), 5);
  EXPECT_EQ(s.view.selectedLink, 1);
  s.Press({kJ, kJ, kJ});  // stops at 7: record 11 in the bottom row
  EXPECT_EQ(s.Top(), 7);
  EXPECT_EQ(s.view.selectedLink, 1);
}

TEST(ReaderKeys, SpaceAndBPageAsPgDnAndPgUpAndQQuits) {
  ReaderSession s(kLinks, 8);
  s.Press({kSpace, kQuit});
  EXPECT_EQ(s.Top(), 6);
  EXPECT_EQ(s.view.selectedLink, 1);
  EXPECT_EQ(s.console().keysRead, 2);  // q ended the run: no ESC was read
  s.Press({kB});
  EXPECT_EQ(s.Top(), 1);
  EXPECT_EQ(s.view.selectedLink, 0);
}

TEST(ForwardHistory, AltRightRedoesWhatBackUndidUntilANewJump) {
  ReaderSession s(kLinks, 8);
  s.Press({kEnter});  // Main -> Two
  s.Press({kEnter});  // Two -> Main
  s.Press({kBackspace, kAltLeft});
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 0);
  s.Press({kAltRight});
  EXPECT_EQ(s.Title(), "Two");
  s.Press({kAltRight});
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 2);
  s.Press({kAltRight});  // nothing more ahead
  EXPECT_EQ(s.history().historyDepth, 2);

  s.Press({kLeft, kLeft});
  EXPECT_EQ(s.Title(), "Main");
  s.Press({kTab, kEnter});  // a new jump, to Three
  EXPECT_EQ(s.Title(), "Three");
  s.Press({kAltRight});
  EXPECT_EQ(s.Title(), "Three");
  s.Press({kLeft});
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.view.selectedLink, 1);  // the position Left saved comes back whole
}

// Five nodes and text outside them. "needle" stands in Main's line 2, outside every node,
// in D and in E; "Needle" (capital) in B.
constexpr char kSearchable[] =
    "@node Main \"Main\"\n"
    "first line\n"
    "a needle here\n"
    "@endnode\n"
    "needle outside every node\n"
    "@node A\n"
    "nothing\n"
    "@endnode\n"
    "@node B\n"
    "A Needle in capitals\n"
    "@endnode\n"
    "@node C\n"
    "nothing either\n"
    "@endnode\n"
    "@node D\n"
    "@{\"to E\" link E} and a needle\n"
    "@endnode\n"
    "@node E\n"
    "x needle y needle\n"
    "@endnode\n";

std::vector<uint16_t> SearchFor(const std::string& text) {
  return Join({{kSearch}, Typed(text), {kEnter}});
}

TEST(Search, GoesThroughTheNodesInOrderAndWrapsRound) {
  ReaderSession s(kSearchable);
  s.Press(SearchFor("needle"));
  EXPECT_EQ(s.Title(), "Main");  // the top line's node first
  EXPECT_EQ(s.history().historyDepth, 0);
  // n: B (case folds), then D, then E twice, then round to Main; the text outside nodes is
  // never found.
  const char* expected[] = {"B", "D", "E", "E", "Main", "B"};
  for (const char* node : expected) {
    s.Press({kNext});
    EXPECT_EQ(s.Title(), node);
  }
  // N goes back the same way.
  const char* back[] = {"Main", "E", "E", "D"};
  for (const char* node : back) {
    s.Press({kPrevious});
    EXPECT_EQ(s.Title(), node);
  }
}

TEST(Search, MovingToAnotherNodeIsAJumpThatLeftUndoes) {
  ReaderSession s(kSearchable);
  s.Press({kDown});  // no link: scrolls nothing, Main stays at its top
  s.Press(SearchFor("and a"));
  EXPECT_EQ(s.Title(), "D");
  EXPECT_EQ(s.history().historyDepth, 1);
  EXPECT_EQ(s.view.selectedLink, 0);  // D's link, the first from the new top line
  s.Press({kLeft});
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 0);
}

TEST(Search, CaseCountsOnlyWithACapital) {
  struct Case {
    const char* text;
    const char* node;
  } cases[] = {{"NEEDLE", nullptr},
               {"Needle", "B"},
               {"a needle", "B"},
               {"needle h", "Main"},
               {"A NEEDLE", nullptr}};
  for (const Case& c : cases) {
    ReaderSession s(kSearchable);
    s.Press(Join({{kGoTo}, Typed("A"), {kEnter}}));  // from A, after Main's match
    s.Press(SearchFor(c.text));
    if (c.node == nullptr) {
      EXPECT_EQ(s.Title(), "A") << c.text;
      EXPECT_EQ(s.Row(24).substr(0, 11 + std::string(c.text).size()),
                std::string("Not found: ") + c.text);
    } else {
      EXPECT_EQ(s.Title(), c.node) << c.text;
    }
  }
}

TEST(Search, NoMatchMovesNothingAndSaysSoUntilTheNextKey) {
  ReaderSession s(kLinks, 8);
  s.Press({kJ});
  s.Press(SearchFor("absent"));
  EXPECT_EQ(s.Top(), 2);
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.Row(7).substr(0, 17), "Not found: absent");
  EXPECT_EQ(s.AttrAt(0, 7), attr::kBottomLine);
  s.Press({key::Alt('x')});  // Alt-X: no command, but a key
  EXPECT_EQ(s.Row(7).substr(0, 6), "line 6");
}

TEST(Search, TheMatchLineGoesToTheTopButNotPastTheLastPage) {
  ReaderSession s(kLinks, 8);
  s.Press(SearchFor("line 4"));
  EXPECT_EQ(s.Top(), 4);
  EXPECT_EQ(s.view.selectedLink, 1);  // the first link from record 4
  // Highlighted where it stands, in a colour of its own, until a key other than n or N.
  EXPECT_EQ(s.Row(3).substr(0, 6), "line 4");
  EXPECT_EQ(s.AttrAt(0, 3), attr::kCurrentMatch);
  EXPECT_EQ(s.AttrAt(5, 3), attr::kCurrentMatch);
  EXPECT_EQ(s.AttrAt(6, 3), attr::kText);
  s.Press(SearchFor("line 9"));
  EXPECT_EQ(s.Top(), 7);  // End's page: record 11 in the bottom row
  EXPECT_EQ(s.Row(5).substr(0, 6), "line 9");
  EXPECT_EQ(s.AttrAt(0, 5), attr::kCurrentMatch);
  s.Press({kK});
  EXPECT_EQ(s.AttrAt(0, 6), attr::kText);
}

TEST(Search, PromptEditsCancelsAndRepeats) {
  ReaderSession s(kSearchable);
  // ESC leaves the prompt, never the program: the key after it is read.
  s.Press(Join({{kSearch}, Typed("needle"), {kEscape, kNext}}));
  EXPECT_EQ(s.Row(24).substr(0, 20), "No text to search fo");
  EXPECT_EQ(s.Title(), "Main");
  // Backspace and Ctrl-U edit; Enter on an empty text repeats the last search.
  s.Press(Join({{kSearch}, Typed("nothing"), {kCtrlU}, Typed("needlex"), {kBackspace, kEnter}}));
  EXPECT_EQ(s.Title(), "Main");
  s.Press({kSearch, kEnter});
  EXPECT_EQ(s.Title(), "B");
  // The cursor shows while a prompt is typed, and hides again after it.
  const auto& calls = s.console().calls;
  const auto shown = std::find(calls.begin(), calls.end(), "ShowCursor");
  ASSERT_NE(shown, calls.end());
  EXPECT_NE(std::find(shown, calls.end(), "HideCursor"), calls.end());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowCursor"),
            std::count(calls.begin(), calls.end(), "HideCursor"));
}

TEST(Search, FindsNothingInEmptyOrAbsentText) {
  auto loaded = LoadText(kSearchable);
  const Document& d = loaded->document;
  SearchPoint top{d.nodes[0].firstLine, 0};
  EXPECT_FALSE(FindMatch(d, "", top, SearchDirection::kForward));
  EXPECT_FALSE(FindMatch(d, "outside", top, SearchDirection::kForward));
  EXPECT_FALSE(FindMatch(d, "outside", top, SearchDirection::kBackward));
  // A match never spans two lines.
  EXPECT_FALSE(FindMatch(d, "line a", top, SearchDirection::kForward));
  // The only match, searched for from after itself, is found again by the wrap.
  auto once = FindMatch(d, "capitals", top, SearchDirection::kForward);
  ASSERT_TRUE(once);
  auto again = FindMatch(d, "capitals", {once->line, once->column + once->length},
                         SearchDirection::kForward);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->line, once->line);
  EXPECT_EQ(again->column, once->column);
}

TEST(GoToNode, PromptCompletesJumpsAndSaysWhenNoNodeBearsTheName) {
  ReaderSession s(kLinks);
  s.Press(Join({{kGoTo}, Typed("Th"), {kTab, kEnter}}));
  EXPECT_EQ(s.Title(), "Three");
  EXPECT_EQ(s.history().historyDepth, 1);
  s.Press(Join({{kGoTo}, Typed("Nowhere"), {kEnter}}));
  EXPECT_EQ(s.Title(), "Three");
  EXPECT_EQ(s.Row(24).substr(0, 22), "No node named: Nowhere");
  s.Press({kGoTo, kEnter});  // an empty name goes nowhere
  EXPECT_EQ(s.Title(), "Three");
  EXPECT_EQ(s.history().historyDepth, 1);
}

TEST(GoToNode, CompletionTakesAUniquePrefixOrWhatTheNamesShare) {
  auto loaded = LoadText(
      "@node Main\n@endnode\n@node Tools\n@endnode\n@node Toolbox\n@endnode\n"
      "@node tiny\n@endnode\n");
  struct Case {
    const char* typed;
    const char* completed;
  } cases[] = {
      {"M", "Main"}, {"T", "T"},       {"Toolb", "Toolbox"}, {"ti", "tiny"}, {"X", "X"},
      {"", ""},      {"Main", "Main"}, {"to", "tool"},       {"m", "Main"},  {"TOOLB", "Toolbox"}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompleteNodeName(loaded->document, c.typed), c.completed) << c.typed;
  }
}

TEST(KeyHelp, ListsTheKeysInTheWindowAndAnyKeyClosesIt) {
  ReaderSession shown(kLinks, 25);
  shown.console().closeWhenKeysRunOut = 129;
  shown.console().AddKeys({kHelp});
  EXPECT_THROW(shown.Run(), ConsoleClosed);
  EXPECT_EQ(shown.Row(1).find("Keys"), 38u);
  std::string page;
  for (int r = 3; r < 25; ++r) page += shown.Row(r) + "\n";
  for (const char* key : {"q, Q, ESC", "Tab, Shift-Tab", "Alt-Right", "n, N", "h, F1", "g "}) {
    EXPECT_NE(page.find(key), std::string::npos) << key;
  }

  // q and ESC on the help page close it; the run goes on.
  ReaderSession s(kLinks);
  s.Press({kHelp, kQuit, key::kF1, kEscape, kTab});
  EXPECT_EQ(s.view.selectedLink, 1);
  EXPECT_EQ(s.console().keysRead, 6);
}

TEST(ReaderPage, PositionAndParkedCursorFollowThePage) {
  ReaderSession s(kLinks, 8);
  s.Run();
  EXPECT_EQ(s.Row(2), " h: keys" + std::string(62, ' ') + "1-5 of 11 ");
  ASSERT_TRUE(s.console().parked);
  EXPECT_EQ(*s.console().parked, std::make_pair(4, 3));  // "two" on the first text row
  s.Press({kJ, kJ, kJ});
  EXPECT_EQ(s.Row(2), " h: keys" + std::string(62, ' ') + "4-8 of 11 ");
  EXPECT_EQ(*s.console().parked, std::make_pair(4, 6));  // "three" on record 7
  s.Press({kDown, kDown});  // scrolls to 6, where "two" on record 10 comes on to the page
  EXPECT_EQ(s.Row(2), " h: keys" + std::string(61, ' ') + "6-10 of 11 ");
  EXPECT_EQ(*s.console().parked, std::make_pair(4, 7));
}

TEST(ReaderPage, NoLinkOnThePageParksOnTheFirstTextRow) {
  ReaderSession s("@node Main\nplain\nline\n@endnode\n@node Empty\n@endnode\n", 8);
  s.Run();
  EXPECT_EQ(*s.console().parked, std::make_pair(0, 3));
  EXPECT_EQ(s.Row(2), " h: keys" + std::string(63, ' ') + "1-2 of 2 ");
  s.Press(Join({{kGoTo}, Typed("Empty"), {kEnter}}));
  EXPECT_EQ(s.Row(2), " h: keys" + std::string(63, ' ') + "0-0 of 0 ");
}

TEST(ReaderOptionsOff, TheMouseAloneLeavesEveryKeyToThePlainLoop) {
  ReaderSession s(kLinks, 8, {false, true});
  s.Press({kTab, kJ, kQuit, kSpace});  // none of them does anything
  EXPECT_EQ(s.Top(), 1);
  EXPECT_EQ(s.view.selectedLink, 0);
  EXPECT_EQ(s.console().keysRead, 5);
  EXPECT_FALSE(s.console().parked);
  EXPECT_EQ(s.Row(2), std::string(80, ' '));
  EXPECT_EQ(s.console().calls.front(), "MouseReports(on)");
}

Input Click(int column, int row) {
  return Input::Mouse(
      {MouseEvent::Kind::kLeftPress, static_cast<uint16_t>(column), static_cast<uint16_t>(row)});
}
Input Wheel(bool down, int row = 5) {
  return Input::Mouse({down ? MouseEvent::Kind::kWheelDown : MouseEvent::Kind::kWheelUp, 10,
                       static_cast<uint16_t>(row)});
}

TEST(Mouse, AClickOnALinkFollowsItAndElsewhereDoesNothing) {
  ReaderSession s(kLinks, 8, {false, true});
  s.console().AddInput(Click(3, 3));                                     // the blank before "two"
  s.console().AddInput(Click(4, 7));                                     // "line 5": no link
  s.console().AddInput(Click(20, 0));                                    // a header blank
  s.console().AddInput(Input::Mouse({MouseEvent::Kind::kOther, 4, 3}));  // a release
  s.Run();
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 0);
  s.console().AddInput(Click(6, 3));  // the last character of "two"
  s.Run();
  EXPECT_EQ(s.Title(), "Two");
  EXPECT_EQ(s.history().historyDepth, 1);
}

TEST(Mouse, TheWheelScrollsThreeLinesANotch) {
  ReaderSession s(kLinks, 8, {false, true});
  s.console().AddInput(Wheel(true));
  s.Run();
  EXPECT_EQ(s.Top(), 4);
  EXPECT_EQ(s.view.selectedLink, 1);
  s.console().AddInput(Wheel(true));
  s.console().AddInput(Wheel(false));
  s.Run();
  EXPECT_EQ(s.Top(), 4);  // down to 7 at most, then up three
}

TEST(Mouse, InTheBandClicksOutsideTheBandAreIgnored) {
  auto loaded = LoadText(kLinks, 25);
  loaded->window.SetRows(10, 17);
  ViewState view;
  ASSERT_EQ(GoToNode(loaded->document, view, "Main"), 0);
  view.topLine = view.firstLine;
  loaded->console.AddInput(Click(4, 3));  // where the full-screen page has its link
  loaded->console.AddInput(Wheel(true, 12));
  loaded->console.AddInput(Wheel(true, 20));
  BrowseSession reader(loaded->document, view, loaded->history, loaded->window, loaded->console,
                       {false, true});
  reader.Run();
  EXPECT_EQ(view.topLine->Number(), 4);  // only the wheel inside the band
  EXPECT_EQ(loaded->history.historyDepth, 0);
  loaded->console.AddInput(Click(4, 16));  // record 7's "three" on the band's row 16
  reader.Run();
  EXPECT_EQ(view.nodeIndex, 2);
}

// After Left, every kind of jump forgets the places ahead: Alt-Right then changes nothing.
TEST(ForwardHistory, EveryKindOfJumpAfterLeftForgetsThePlacesAhead) {
  constexpr char kJumps[] =
      "@index Idx\n"
      "@toc Toc\n"
      "@node Main \"Main\"\n"
      "Top @{\"two\" link Two}\n"
      "@endnode\n"
      "@node Two \"Two\"\n"
      "Two @{\"back\" link Main}\n"
      "@endnode\n"
      "@node Idx \"Idx\"\n"
      "index\n"
      "@endnode\n"
      "@node Toc \"Toc\"\n"
      "contents\n"
      "@endnode\n"
      "@node Far \"Far\"\n"
      "a needle\n"
      "@endnode\n";
  const struct Case {
    const char* jump;
    std::vector<uint16_t> keys;
    std::vector<Input> mouse;
    const char* lands;
  } cases[] = {
      {"c", {kContents}, {}, "Toc"},
      {"i", {kIndex}, {}, "Idx"},
      {"Right", {kRight}, {}, "Two"},
      {"Enter", {kEnter}, {}, "Two"},
      {"g and a name", Join({{kGoTo}, Typed("Far"), {kEnter}}), {}, "Far"},
      {"a search that lands in another node",
       Join({{kSearch}, Typed("needle"), {kEnter}}),
       {},
       "Far"},
      {"a click on a link", {}, {Click(5, 3)}, "Two"},
  };
  for (const Case& c : cases) {
    ReaderSession s(kJumps, 8);
    s.Press({kEnter, kLeft});  // Main -> Two, back: Two is ahead
    ASSERT_EQ(s.Title(), "Main") << c.jump;
    for (const Input& input : c.mouse) s.console().AddInput(input);
    s.Press(c.keys);
    ASSERT_EQ(s.Title(), c.lands) << c.jump;
    const int16_t depth = s.history().historyDepth;
    const ViewState landed = s.view;
    s.Press({kAltRight});
    EXPECT_EQ(s.Title(), c.lands) << c.jump;
    EXPECT_EQ(s.history().historyDepth, depth) << c.jump;
    EXPECT_EQ(s.view.topLine, landed.topLine) << c.jump;
  }
}

// n goes on after the end of the match shown, so it never lands on a match that overlaps
// it: "aa" in "aaaa" is found at columns 0 and 2, then round again. N goes back to the last
// match that begins before the one shown, overlapping or not.
TEST(Search, NextSkipsOverlappingMatchesAndPreviousStepsBackOneColumn) {
  ReaderSession s("@node Main\naaaa\n@endnode\n", 8);
  const auto matchColumns = [&s] {
    std::vector<int> columns;
    for (int c = 0; c < kScreenColumns; ++c) {
      if (s.AttrAt(c, 3) == attr::kCurrentMatch) columns.push_back(c);
    }
    return columns;
  };
  s.Press(Join({{kSearch}, Typed("aa"), {kEnter}}));
  EXPECT_EQ(matchColumns(), (std::vector<int>{0, 1}));
  s.Press({kNext});
  EXPECT_EQ(matchColumns(), (std::vector<int>{2, 3}));
  s.Press({kNext});  // round to the first again, not to column 1 or 3
  EXPECT_EQ(matchColumns(), (std::vector<int>{0, 1}));
  s.Press({kNext, kPrevious});
  EXPECT_EQ(matchColumns(), (std::vector<int>{1, 2}));
  s.Press({kPrevious});
  EXPECT_EQ(matchColumns(), (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace drusel::testing
