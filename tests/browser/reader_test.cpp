#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
  void SetClock(std::function<BrowseSession::Clock::time_point()> clock) {
    reader_.SetClock(std::move(clock));
  }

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
      {key::Typed(' '), Command::kReaderPageDown},
      {key::Typed('b'), Command::kReaderPageUp},
      {key::Typed('j'), Command::kLineDown},
      {key::Typed('k'), Command::kLineUp},
      {key::kBackspace, Command::kReaderBack},
      {key::kAltLeft, Command::kReaderBack},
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
  // The matches stay lit as the page scrolls, no longer as the current one; u switches them
  // off and on.
  s.Press({kK});
  EXPECT_EQ(s.AttrAt(0, 6), attr::kSearchMatch);
  EXPECT_EQ(s.AttrAt(6, 6), attr::kText);
  s.Press({key::Typed('u')});
  EXPECT_EQ(s.AttrAt(0, 6), attr::kText);
  s.Press({key::Typed('u')});
  EXPECT_EQ(s.AttrAt(0, 6), attr::kSearchMatch);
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
  ASSERT_FALSE(GoToNode(loaded->document, view, "Main"));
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

// The selection follows the page: a link that leaves the page gives way to the first of
// the node's links on it, or to none; Enter then follows only what is on the page.
constexpr char kFar[] =
    "@node Main \"Main\"\n"
    "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\n"
    "Far @{\"two\" link Two} and @{\"gone\" link Nowhere}\n"
    "@endnode\n"
    "@node Two \"Two\"\n"
    "no link here\n"
    "@endnode\n"
    "@node Three \"Three\"\n"
    "@{\"main\" link Main}\n"
    "@endnode\n";

TEST(ReaderSelection, EnterFollowsOnlyALinkOnThePage) {
  ReaderSession s(kFar, 8);
  s.Run();
  EXPECT_EQ(s.view.selectedLink, s.document().linkCount);  // none on the first page
  s.Press({kEnter});
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 0);
  EXPECT_EQ(s.Row(7).substr(0, 20), "No link on this page");
  s.Press({kRight});
  EXPECT_EQ(s.history().historyDepth, 0);
  s.Press({kEnd});  // record 8 comes on to the page: its first link is selected
  EXPECT_EQ(s.view.selectedLink, 0);
  s.Press({kTab, kEnter});  // the broken link: the page stays, no history entry
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 0);
  EXPECT_EQ(s.Row(7).substr(0, 22), "No node named: Nowhere");
  s.Press({kShiftTab, kEnter});
  EXPECT_EQ(s.Title(), "Two");
  // Two has no link, and Three's is no link of Two's: nothing is selected, Enter says so.
  EXPECT_EQ(s.view.selectedLink, s.document().linkCount);
  s.Press({kEnter, kDown, kEnter});
  EXPECT_EQ(s.Title(), "Two");
  EXPECT_EQ(s.history().historyDepth, 1);
  // A click follows a link as Enter does, a broken one included.
  s.Press({kLeft, kEnd});
  s.console().AddInput(Click(16, 7));  // "gone"
  s.Run();
  EXPECT_EQ(s.Title(), "Main");
  EXPECT_EQ(s.history().historyDepth, 0);
}

TEST(ReaderSelection, ASearchSelectsTheLinkAtTheMatch) {
  ReaderSession s(
      "@node Main\n@{\"Chapter 9\" link Nine}\n@{\"Chapter 25\" link TwentyFive}\n@endnode\n"
      "@node Nine\n@endnode\n@node TwentyFive\n@endnode\n");
  s.Press(Join({SearchFor("chapter 25"), {kEnter}}));
  EXPECT_EQ(s.Title(), "TwentyFive");
}

// Keys that can do nothing say why on the bottom row, until the next key.
TEST(ReaderMessages, KeysThatCannotActSayWhy) {
  const struct Case {
    std::vector<uint16_t> keys;
    const char* message;
  } cases[] = {
      {{kLeft}, "Nothing to go back to"},
      {{kBackspace}, "Nothing to go back to"},
      {{kAltRight}, "Nothing to go forward to"},
      // Space and PgDn go on through the document, and stop only at its ends.
      {{key::Typed(']'), key::Typed(']'), kSpace}, "End of the document (Left goes back)"},
      {{key::Typed(']'), key::Typed(']'), kPgDn}, "End of the document (Left goes back)"},
      {{kEnd, kJ}, "End of the node (Left goes back)"},
      {{kB}, "Top of the document"},
      {{kPgUp}, "Top of the document"},
      {{kK}, "Top of the node"},
  };
  for (const Case& c : cases) {
    ReaderSession s(kLinks, 8);
    s.Press(c.keys);
    EXPECT_EQ(s.Row(7).substr(0, std::string(c.message).size()), c.message) << c.message;
    EXPECT_EQ(s.AttrAt(0, 7), attr::kBottomLine) << c.message;
    s.Press({key::Alt('x')});
    EXPECT_EQ(s.AttrAt(0, 7), attr::kText) << c.message;
  }
}

TEST(Search, IncrementalTypingMovesThePageAndEscGoesBack) {
  ReaderSession s(kSearchable, 25);
  s.console().closeWhenKeysRunOut = 129;
  s.console().AddKeys(Join({{kSearch}, Typed("x ne")}));
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Title(), "E");  // shown while typed
  EXPECT_EQ(s.history().historyDepth, 0);
  EXPECT_EQ(s.AttrAt(0, 3), attr::kCurrentMatch);
  s.console().AddKeys({kBackspace, kBackspace, kBackspace, kBackspace});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Title(), "Main");  // nothing typed: where it began
  s.console().AddKeys(Join({Typed("capital"), {kEscape, kDown}}));
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Title(), "Main");  // ESC went back; the Down after it was read
  EXPECT_EQ(s.history().historyDepth, 0);
}

TEST(Search, BackwardSearchAndNGoingOnInItsDirection) {
  ReaderSession s(kSearchable);
  s.Press(Join({{kGoTo}, Typed("E"), {kEnter}}));
  s.Press(Join({{key::Typed('?')}, Typed("needle"), {kEnter}}));
  EXPECT_EQ(s.Title(), "D");
  s.Press({kNext});  // on backwards
  EXPECT_EQ(s.Title(), "B");
  s.Press({kPrevious});  // against it: onwards
  EXPECT_EQ(s.Title(), "D");
}

TEST(Search, TheBottomRowCountsTheMatchesAndTellsTheWrap) {
  ReaderSession s(kSearchable);
  s.Press(SearchFor("needle"));
  EXPECT_EQ(s.Row(24).substr(0, 12), "match 1 of 5");
  s.Press({kNext, kNext, kNext});
  EXPECT_EQ(s.Row(24).substr(0, 12), "match 4 of 5");
  s.Press({kNext, kNext});
  EXPECT_EQ(s.Row(24).substr(0, 43), "match 1 of 5; search wrapped to the start  ");
  s.Press({kPrevious});
  EXPECT_EQ(s.Row(24).substr(0, 39), "match 5 of 5; search wrapped to the end");
}

constexpr char kTitled[] =
    "@node Main \"Start here\"\n"
    "first line\n"
    "@endnode\n"
    "@node B \"The Tools\"\n"
    "tools and tools\n"
    "@endnode\n";

TEST(Search, TitlesAreSearchedAndBadPatternsSayWhy) {
  ReaderSession s(kTitled, 25);
  s.Press(SearchFor("tools"));
  EXPECT_EQ(s.Title(), "B");
  EXPECT_EQ(s.Top(), s.view.firstLine->Number());
  const int at = static_cast<int>(s.Row(1).find("Tools"));
  EXPECT_EQ(s.AttrAt(at, 1), attr::kCurrentMatch);
  EXPECT_EQ(s.AttrAt(0, 3), attr::kSearchMatch);  // "tools and tools"
  EXPECT_EQ(s.AttrAt(10, 3), attr::kSearchMatch);
  s.Press(SearchFor("(tools"));
  EXPECT_EQ(s.Row(24).substr(0, 13), "Bad pattern: ");
  EXPECT_EQ(s.Title(), "B");
  s.Press(SearchFor("(a)\\1"));
  EXPECT_NE(s.Row(24).find("back-references"), std::string::npos);
}

// $ stands after a line's last character on the page, not after the blank kept for its line
// end: the match, the count and the painting agree, and the cell after the line stays plain.
TEST(Search, DollarFindsTheLineEndsThePageShows) {
  ReaderSession s("@node Main\nchapter 10\nchapter 11\nchapter 12b\n@endnode\n");
  s.Press(SearchFor("[0-9]$"));
  EXPECT_EQ(s.Row(24).substr(0, 13), "match 1 of 2 ");
  EXPECT_EQ(s.AttrAt(9, 3), attr::kCurrentMatch);
  EXPECT_EQ(s.AttrAt(9, 4), attr::kSearchMatch);
  for (int row : {3, 4}) {
    EXPECT_EQ(s.AttrAt(8, row), attr::kText) << row;
    EXPECT_EQ(s.AttrAt(10, row), attr::kText) << row;
  }
  EXPECT_EQ(s.AttrAt(10, 5), attr::kText);  // "12b" ends in a letter
  s.Press(SearchFor("1 $"));
  EXPECT_EQ(s.Row(24).substr(0, 12), "Not found: 1");
}

std::string LastCursorMove(const FakeConsole& console) {
  for (auto call = console.calls.rbegin(); call != console.calls.rend(); ++call) {
    if (call->starts_with("SetCursorPos")) return *call;
  }
  return "";
}

TEST(Prompt, EditsWhereTheCursorStands) {
  const struct Case {
    std::vector<uint16_t> keys;
    const char* text;
    size_t cursor;
  } cases[] = {
      {Join({Typed("ac"), {kLeft}, Typed("b")}), "abc", 2},
      {Join({Typed("abc"), {key::kHome, key::kDelete}}), "bc", 0},
      {Join({Typed("abc"), {key::kHome, kRight, kBackspace, key::kEnd}, Typed("d")}), "bcd", 3},
      {Join({Typed("one two  "), {key::kCtrlW}}), "one ", 4},
      {Join({Typed("one two"), {kLeft, kLeft, kLeft, key::kCtrlW}}), "two", 0},
      {Join({Typed("one"), {kCtrlU}}), "", 0},
      {Join({Typed("caf"), {key::CodePageCharacter(0x82)}}), "caf\x82", 4},
      {Join({Typed("caf"), {key::kUntypable}}), "caf", 3},
  };
  for (const Case& c : cases) {
    ReaderSession s(kLinks);
    s.console().closeWhenKeysRunOut = 129;
    s.console().AddKeys(Join({{kGoTo}, c.keys}));
    EXPECT_THROW(s.Run(), ConsoleClosed);
    const std::string shown = "Go to node: " + std::string(c.text) + " ";
    EXPECT_EQ(s.Row(24).substr(0, shown.size()), shown) << c.text;
    EXPECT_EQ(LastCursorMove(s.console()), "SetCursorPos(" + std::to_string(12 + c.cursor) + ",24)")
        << c.text;
  }
}

TEST(Prompt, UpAndDownWalkTheTextsEnteredAtThatPrompt) {
  ReaderSession s(kSearchable);
  s.Press(SearchFor("first"));
  s.Press(SearchFor("needle"));
  s.Press(Join({{kGoTo}, Typed("B"), {kEnter}}));  // another prompt's history
  s.console().closeWhenKeysRunOut = 129;
  s.console().AddKeys(Join({{kSearch}, Typed("dra"), {kUp}}));
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(24).substr(0, 8), "/needle ");
  s.console().AddKeys({kUp, kUp});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(24).substr(0, 7), "/first ");
  s.console().AddKeys({kDown, kDown});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(24).substr(0, 5), "/dra ");  // back to what was being typed
}

// ESC at a prompt only cancels it: a second ESC, or a held one, right after it does not end
// the program; one that comes later does.
TEST(Prompt, EscapeTwiceOrHeldCancelsWithoutQuitting) {
  ReaderSession s(kLinks, 8);
  BrowseSession::Clock::time_point now{};
  s.SetClock([&now] { return now; });
  s.console().closeWhenKeysRunOut = 129;
  s.console().AddKeys(Join({{kSearch}, Typed("x"), {kEscape, kEscape, kEscape, kEscape, kJ}}));
  EXPECT_THROW(s.Run(), ConsoleClosed);  // the run went on to j and past it
  EXPECT_EQ(s.Top(), 2);
  s.console().AddKeys({kGoTo, kEscape});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  now += std::chrono::seconds(2);
  s.console().AddKeys({kEscape});
  EXPECT_NO_THROW(s.Run());  // ends on that ESC
  // The key help page closes on ESC the same way.
  ReaderSession h(kLinks, 8);
  h.SetClock([&now] { return now; });
  h.console().closeWhenKeysRunOut = 129;
  h.console().AddKeys({kHelp, kEscape, kEscape, kJ});
  EXPECT_THROW(h.Run(), ConsoleClosed);
  EXPECT_EQ(h.Top(), 2);
  // Held down for seconds, ESC repeats every tenth of a second: it never quits.
  ReaderSession held(kLinks, 8);
  held.SetClock([&now] { return now += std::chrono::milliseconds(50); });
  held.console().closeWhenKeysRunOut = 129;
  held.console().AddKeys({kSearch});
  for (int i = 0; i < 50; ++i) held.console().AddKeys({kEscape});
  held.console().AddKeys({kJ});
  EXPECT_THROW(held.Run(), ConsoleClosed);
  EXPECT_EQ(held.Top(), 2);
}

TEST(GoToNode, TakesANameOrATitleIgnoringCaseAndSuggestsANearName) {
  const struct Case {
    const char* typed;
    const char* node;  // null: stays, with the message
    const char* message;
  } cases[] = {
      {"Three", "Three", ""},
      {"three", "Three", ""},
      {"  TWO ", "Two", ""},
      {"Thre", nullptr, "No node named: Thre (did you mean Three?)"},
      {"Mian", nullptr, "No node named: Mian (did you mean Main?)"},
      {"Elsewhere", nullptr, "No node named: Elsewhere"},
  };
  for (const Case& c : cases) {
    ReaderSession s(kLinks);
    s.Press(Join({{kGoTo}, Typed(c.typed), {kEnter}}));
    EXPECT_EQ(s.Title(), c.node ? c.node : "Main") << c.typed;
    EXPECT_EQ(s.Row(24).substr(0, strlen(c.message)), c.message) << c.typed;
  }
  ReaderSession titled(kTitled);
  titled.Press(Join({{kGoTo}, Typed("the tools"), {kEnter}}));
  EXPECT_EQ(titled.Title(), "B");
}

TEST(GoToNode, ASecondTabListsTheNamesThatFit) {
  std::string text = "@node Main\n@endnode\n";
  for (int i = 0; i < 8; ++i) text += "@node Part" + std::to_string(i) + "\n@endnode\n";
  ReaderSession s(text, 8);
  s.console().closeWhenKeysRunOut = 129;
  s.console().AddKeys(Join({{kGoTo}, Typed("p"), {kTab}}));
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(7).substr(0, 16), "Go to node: part");  // what all of them share
  EXPECT_EQ(s.Row(3).substr(0, 7), "       ");            // one Tab lists nothing
  s.console().AddKeys({kTab});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(3).substr(0, 7), "  Part0");
  EXPECT_EQ(s.Row(5).substr(0, 7), "  Part2");
  EXPECT_EQ(s.Row(6).substr(0, 13), "  and 5 more ");
  EXPECT_EQ(s.AttrAt(0, 3), attr::kBottomLine);
  s.console().AddKeys(Typed("3"));  // the next key ends the list
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(3).substr(0, 7), "       ");
  EXPECT_EQ(s.Row(7).substr(0, 17), "Go to node: part3");
  s.console().AddKeys({kEnter});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Title(), "Part3");
}

TEST(KeyHelp, ScrollsWithTheNodesKeysAndClosesOnlyOnEscQOrH) {
  ReaderSession s(kLinks, 10);
  s.console().closeWhenKeysRunOut = 129;
  s.console().AddKeys({kHelp});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_NE(s.Row(3).find("q, Q, ESC"), std::string::npos);
  EXPECT_NE(s.Row(2).find("1-7 of "), std::string::npos);
  const std::string second = s.Row(4);
  s.console().AddKeys({kJ, key::Typed('x'), kEnter});  // x and Enter are ignored
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(3), second);
  EXPECT_NE(s.Row(2).find("2-8 of "), std::string::npos);
  s.console().AddKeys({kEnd});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_NE(s.Row(9).find("this page."), std::string::npos);
  // A button release changes nothing.
  s.console().AddInput(Input::Mouse({MouseEvent::Kind::kOther, 4, 4}));
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(1).find("Keys"), 38u);
  s.console().AddKeys({kHelp});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(1).find("Keys"), std::string::npos);
}

// A release, a report from outside the band and a press on nothing that acts change nothing.
TEST(Mouse, ReportsThatDoNothingKeepTheMessageAndTheMatch) {
  auto loaded = LoadText(kLinks, 25);
  loaded->window.SetRows(0, 7);
  ViewState view;
  ASSERT_FALSE(GoToNode(loaded->document, view, "Main"));
  view.topLine = view.firstLine;
  loaded->console.closeWhenKeysRunOut = 129;
  loaded->console.AddKeys(Join({{kSearch}, Typed("line 2"), {kEnter}}));
  loaded->console.AddInput(Input::Mouse({MouseEvent::Kind::kOther, 3, 3}));  // a release
  loaded->console.AddInput(Click(4, 12));                                    // below the band
  loaded->console.AddInput(Input::Mouse({MouseEvent::Kind::kWheelDown, 4, 20}));
  loaded->console.AddInput(Click(70, 4));  // plain text
  loaded->console.AddInput(Click(20, 0));  // the header, off its labels
  loaded->console.AddInput(Click(70, 1));  // the title row
  BrowseSession reader(loaded->document, view, loaded->history, loaded->window, loaded->console,
                       {true, true});
  EXPECT_THROW(reader.Run(), ConsoleClosed);
  EXPECT_EQ(loaded->console.RowText(7).substr(0, 12), "match 1 of 1");
  EXPECT_EQ(loaded->console.Screen().At(0, 3).attribute, attr::kCurrentMatch);
  EXPECT_EQ(view.topLine->Number(), 2);
}

// In the band form a terminal that shrinks below the band keeps the bottom row in sight:
// prompts and messages go on its last row, and the cursor with them.
TEST(ReaderPage, PromptsGoOnTheLastRowStillVisible) {
  auto loaded = LoadText(kLinks, 25);
  loaded->window.SetRows(5, 20);
  ViewState view;
  ASSERT_FALSE(GoToNode(loaded->document, view, "Main"));
  view.topLine = view.firstLine;
  loaded->console.lastRow = 14;
  loaded->console.closeWhenKeysRunOut = 129;
  loaded->console.AddKeys({key::kScreenChanged, kLeft, kSearch});
  BrowseSession reader(loaded->document, view, loaded->history, loaded->window, loaded->console,
                       {true, false});
  EXPECT_THROW(reader.Run(), ConsoleClosed);
  EXPECT_EQ(loaded->console.RowText(14).substr(0, 2), "/ ");
  EXPECT_EQ(LastCursorMove(loaded->console), "SetCursorPos(1,14)");
}

// A prompt longer than a narrow terminal moves left with the cursor; at 80 columns it never
// moves.
TEST(Prompt, ATextLongerThanTheTerminalMovesLeftWithTheCursor) {
  ReaderSession s(kLinks, 8);
  s.console().columns = 30;
  s.console().closeWhenKeysRunOut = 129;
  s.console().AddKeys(Join({{kSearch}, Typed("abcdefghijklmnopqrstuvwxyz0123456789")}));
  EXPECT_THROW(s.Run(), ConsoleClosed);
  // "/" and 36 characters: the cursor after them stands at the last column.
  EXPECT_EQ(s.Row(7).substr(0, 30), "hijklmnopqrstuvwxyz0123456789 ");
  EXPECT_EQ(LastCursorMove(s.console()), "SetCursorPos(29,7)");
  s.console().AddKeys({kHome});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(7).substr(0, 6), "/abcde");
  EXPECT_EQ(LastCursorMove(s.console()), "SetCursorPos(1,7)");
  s.console().columns = 80;
  s.console().AddKeys({kEnd});
  EXPECT_THROW(s.Run(), ConsoleClosed);
  EXPECT_EQ(s.Row(7).substr(0, 38), "/abcdefghijklmnopqrstuvwxyz0123456789 ");
  EXPECT_EQ(LastCursorMove(s.console()), "SetCursorPos(37,7)");
}

TEST(ReaderPage, ThePositionStaysInSightOnANarrowTerminal) {
  ReaderSession s(kLinks, 8);
  s.console().columns = 40;
  s.Run();
  EXPECT_EQ(s.Row(2).substr(0, 40), " h: keys" + std::string(22, ' ') + "1-5 of 11 ");
}

}  // namespace
}  // namespace drusel::testing
