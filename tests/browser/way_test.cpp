// Finding the way in a document with the reader's keys: the nodes' order (] and [), the
// numbered links (1-9 and #), the list pages (L and a), and the header's labels under the
// mouse.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "browser/browse_session.h"
#include "browser/keymap.h"
#include "browser/session.h"
#include "page/reader_page.h"

namespace drusel::testing {
namespace {

using namespace keys;

constexpr uint16_t kNext = key::Typed(']');
constexpr uint16_t kPrevious = key::Typed('[');
constexpr uint16_t kNumbers = key::Typed('#');
constexpr uint16_t kLinkedFrom = key::Typed('L');
constexpr uint16_t kAll = key::Typed('a');
constexpr uint16_t kSearch = key::Typed('/');
constexpr uint16_t kQuit = key::Typed('q');
constexpr uint16_t kJ = key::Typed('j');
constexpr uint16_t kEscape = key::kEscape;
constexpr uint16_t Digit(int n) { return key::Typed(static_cast<char>('0' + n)); }

// Main's first page (10 rows: 7 text rows) shows the links one, two, three and four; the
// fifth, five, stands on its ninth line, below that page but on the page two lines down. "three"
// stands at column 0 and "four" right after an x, so neither has a blank before it. Nothing links
// to Lonely; One and Two link to Main, Main and Two to One.
constexpr char kDocument[] =
    "@toc Main\n"
    "@index Idx\n"
    "@node Main \"Main page\"\n"
    "Links: @{\"one\" link One} and @{\"two\" link Two}\n"
    "@{\"three\" link Three}x@{\"four\" link Four}\n"
    "line 3\n"
    "line 4\n"
    "line 5\n"
    "line 6\n"
    "line 7\n"
    "line 8\n"
    "Below: @{\"five\" link Lonely}\n"
    "line 10\n"
    "line 11\n"
    "@endnode\n"
    "@node One \"Node one\"\n"
    "Back to @{\"main\" link Main}\n"
    "@endnode\n"
    "@node Two\n"
    "@{\"one\" link One} @{\"main\" link Main}\n"
    "@endnode\n"
    "@node Three \"Node three\"\n"
    "@{\"one\" link One}\n"
    "@endnode\n"
    "@node Four\n"
    "@endnode\n"
    "@node Lonely \"Lonely\"\n"
    "nothing links here but Main's fifth\n"
    "@endnode\n"
    "@node Hidden\n"
    "@endnode\n"
    "@node Idx \"The index\"\n"
    "@endnode\n";
constexpr int kRows = 10;

class WaySession : public Session {
 public:
  explicit WaySession(const char* start = "Main", ReaderOptions options = {true, true},
                      std::string_view text = kDocument)
      : Session(text, kRows, start),
        session_(document(), view, history(), window(), console(), options) {}

  void Press(const std::vector<uint16_t>& keys) {
    console().AddKeys(keys);
    session_.Run();
  }
  // Runs the keys and keeps the screen as the last of them left it.
  void Show(const std::vector<uint16_t>& keys) {
    console().AddKeys(keys);
    console().closeWhenKeysRunOut = 129;
    EXPECT_THROW(session_.Run(), ConsoleClosed);
    console().closeWhenKeysRunOut.reset();
  }
  void Click(int column, int row) {
    console().AddInput(Input::Mouse(
        {MouseEvent::Kind::kLeftPress, static_cast<uint16_t>(column), static_cast<uint16_t>(row)}));
  }
  void Run() { session_.Run(); }

  std::string Node() const { return document().nodes[view.nodeIndex].name; }
  std::string Row(int row) { return console().RowText(row); }
  uint8_t AttrAt(int column, int row) { return console().Screen().At(column, row).attribute; }
  uint8_t CharAt(int column, int row) { return console().Screen().At(column, row).character; }

 private:
  BrowseSession session_;
};

TEST(WayKeys, TheReadersKeymapHoldsTheNewKeysAndTheKeypadDigitsStayCursorKeys) {
  struct Case {
    uint16_t code;
    Command command;
  } cases[] = {
      {kNext, Command::kNextNode},
      {kPrevious, Command::kPreviousNode},
      {kNumbers, Command::kToggleNumbers},
      {kLinkedFrom, Command::kLinkedFrom},
      {kAll, Command::kAllNodes},
      {Digit(1), Command::kFollowNumber},
      {Digit(9), Command::kFollowNumber},
      {Digit(0), Command::kNone},
      {key::kKeypadDigits[2], Command::kNone},  // Down with Num Lock on, for the plain keymap
      {key::kKeypadDigits[8], Command::kNone},  // Up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReaderCommandFor(c.code), c.command) << std::hex << c.code;
  }
}

// The commands that move the position, each from a fresh session.
TEST(WayCommands, MoveAsTheirKeysSay) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<uint16_t> keys;
    const char* node;
    int depth;         // the back history's entries after the keys
    const char* said;  // the bottom row's message, or null
  } cases[] = {
      {"] goes to the next node in the order of the @node lines",
       "Main",
       {kNext},
       "One",
       1,
       nullptr},
      {"] twice, then Left comes back one", "Main", {kNext, kNext, kLeft}, "One", 1, nullptr},
      {"[ goes to the node before", "Three", {kPrevious}, "Two", 1, nullptr},
      {"[ from the second node reaches the first", "One", {kPrevious}, "Main", 1, nullptr},
      {"[ on the first node", "Main", {kPrevious}, "Main", 0, "First node"},
      {"] on the last node", "Idx", {kNext}, "Idx", 0, "Last node"},
      {"] reaches a node that nothing links to", "Four", {kNext, kNext}, "Hidden", 2, nullptr},
      {"1 follows the first link on the page", "Main", {Digit(1)}, "One", 1, nullptr},
      {"4 follows the fourth", "Main", {Digit(4)}, "Four", 1, nullptr},
      {"5 is below the page", "Main", {Digit(5)}, "Main", 0, "No link 5 on this page"},
      {"9 on a page of one link", "One", {Digit(9)}, "One", 0, "No link 9 on this page"},
      {"a page without links", "Four", {Digit(1)}, "Four", 0, "No link 1 on this page"},
      // Scrolled two lines, the page starts at the third line: five is its only link.
      {"the count starts at the top line", "Main", {kJ, kJ, Digit(1)}, "Lonely", 1, nullptr},
      {"# changes no place", "Main", {kNumbers, Digit(2)}, "Two", 1, nullptr},
      {"a list's Enter goes to the chosen node",
       "Main",
       {kAll, kDown, kDown, kEnter},
       "Two",
       1,
       nullptr},
      {"a list's ESC goes nowhere", "Main", {kAll, kDown, kEscape}, "Main", 0, nullptr},
      {"L on One, the first entry chosen", "One", {kLinkedFrom, kEnter}, "Main", 1, nullptr},
      {"L on One, q closes the list", "One", {kLinkedFrom, kDown, kQuit, kNext}, "Two", 1, nullptr},
      {"L where nothing links", "Hidden", {kLinkedFrom}, "Hidden", 0, "Nothing links here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaySession s(c.start);
    ASSERT_TRUE(s.opened);
    s.Show(c.keys);
    EXPECT_EQ(s.Node(), c.node);
    EXPECT_EQ(s.history().historyDepth, c.depth);
    if (c.said != nullptr) {
      EXPECT_EQ(s.Row(kRows - 1).substr(0, std::string(c.said).size()), c.said);
      EXPECT_EQ(s.AttrAt(0, kRows - 1), attr::kBottomLine);
    } else {
      EXPECT_NE(s.AttrAt(0, kRows - 1), attr::kBottomLine) << s.Row(kRows - 1);
    }
  }
}

TEST(WayCommands, NextNodeShowsTheNodeFromItsTopAndLeftComesBackToTheLine) {
  WaySession s;
  s.Press({kJ, kJ, kNext});
  EXPECT_EQ(s.Node(), "One");
  EXPECT_EQ(s.view.topLine, s.view.firstLine);
  s.Press({kLeft});
  EXPECT_EQ(s.Node(), "Main");
  EXPECT_EQ(s.Top() - s.view.firstLine->Number(), 2);
}

// A search from a node's top begins in its title: a match there comes before the text's.
TEST(WaySearch, FromANodesTopTheTitleIsSearchedFirst) {
  WaySession s("One");
  s.Show({kSearch, key::Typed('n'), key::Typed('o'), key::Typed('d'), key::Typed('e'), kEnter});
  EXPECT_EQ(s.Node(), "One");  // "Node one", not Three's title after it
  EXPECT_EQ(s.Row(1).find("Node one"), 36u);
  EXPECT_EQ(s.AttrAt(36, 1), attr::kCurrentMatch);
  EXPECT_EQ(s.AttrAt(39, 1), attr::kCurrentMatch);
  EXPECT_NE(s.AttrAt(40, 1), attr::kCurrentMatch);
}

// g ignores case by the PC's letters, as the search does: a typed ü (code page 437, as the
// terminal delivers it) finds the node named with an Ü, in the lookup, Tab's completion and the
// guess at a misspelt name; the guess counts no difference of case.
TEST(WayGoTo, NamesIgnoreThePcsLetterCase) {
  constexpr char kNames[] =
      "@node Main\n@endnode\n@node \x9A"
      "ber \"About\"\n@endnode\n@node Three\n@endnode\n";
  constexpr uint16_t kGoTo = key::Typed('g');
  const uint16_t u = key::CodePageCharacter(0x81);  // ü
  const struct Case {
    std::vector<uint16_t> typed;
    const char* node;
    const char* said;  // the bottom row's message, or null
  } cases[] = {
      {{u, key::Typed('b'), key::Typed('e'), key::Typed('r'), key::kEnter},
       "\x9A"
       "ber",
       nullptr},
      {{u, key::Typed('B'), key::kTab, key::kEnter},
       "\x9A"
       "ber",
       nullptr},
      {{u, key::Typed('b'), key::Typed('r'), key::kEnter},
       "Main",
       "No node named: \x81"
       "br (did you mean \x9A"
       "ber?)"},
      {{key::Typed('M'), key::Typed('A'), key::Typed('I'), key::Typed('N'), key::Typed('N'),
        key::kEnter},
       "Main",
       "No node named: MAINN (did you mean Main?)"},
      {{key::Typed('T'), key::Typed('H'), key::Typed('R'), key::Typed('E'), key::kEnter},
       "Main",
       "No node named: THRE (did you mean Three?)"},
  };
  for (const Case& c : cases) {
    WaySession s("Main", {true, true}, kNames);
    std::vector<uint16_t> keys = {kGoTo};
    keys.insert(keys.end(), c.typed.begin(), c.typed.end());
    s.Show(keys);
    EXPECT_EQ(s.Node(), c.node);
    if (c.said != nullptr) {
      EXPECT_EQ(s.Row(kRows - 1).substr(0, std::string(c.said).size()), c.said);
    }
  }
}

// With no link selected (none on the page), Tab takes the node's first link and Shift-Tab
// its last.
TEST(WayLinks, WithNoLinkSelectedShiftTabTakesTheNodesLastLink) {
  constexpr char kLong[] =
      "@node Main\n@{\"first\" link Main}\n1\n2\n3\n4\n5\n6\n7\n"
      "@{\"second\" link Main}\n@{\"last\" link Main}\n@endnode\n";
  for (const auto& [key, selected] : {std::pair{key::kShiftTab, 2}, std::pair{key::kTab, 0}}) {
    WaySession s("Main", {true, true}, kLong);
    s.Show({kJ});  // lines 1 to 7 only: no link on the page
    ASSERT_EQ(s.view.selectedLink, s.document().linkCount);
    s.Show({key});
    EXPECT_EQ(s.view.selectedLink, selected) << key;
  }
}

TEST(LinkNumbers, StandOverTheBlankBeforeEachLinkOrItsFirstCharacterAndNeverMoveTheText) {
  WaySession s;
  s.Show({});
  std::vector<std::string> plain;
  for (int row = 0; row < kRows; ++row) plain.push_back(s.Row(row));
  s.Show({kNumbers});
  // "Links: one and two": one at column 7, two at column 15.
  EXPECT_EQ(s.Row(3), "Links:1one and2two" + std::string(62, ' '));
  EXPECT_EQ(s.AttrAt(6, 3), attr::kLinkNumber);
  EXPECT_EQ(s.AttrAt(14, 3), attr::kLinkNumber);
  EXPECT_EQ(s.AttrAt(7, 3), attr::kSelectedLink);  // the link's own colours stay
  // "three" at column 0 and "four" after the x: the digit covers their first character.
  EXPECT_EQ(s.Row(4).substr(0, 11), "3hreex4our ");
  EXPECT_EQ(s.AttrAt(0, 4), attr::kLinkNumber);
  EXPECT_EQ(s.AttrAt(6, 4), attr::kLinkNumber);
  EXPECT_EQ(s.AttrAt(1, 4), attr::kLink);
  // Nothing else changed, and # again takes them away.
  for (int row = 5; row < kRows; ++row) EXPECT_EQ(s.Row(row), plain[row]) << row;
  s.Show({kNumbers});
  for (int row = 0; row < kRows; ++row) EXPECT_EQ(s.Row(row), plain[row]) << row;
}

TEST(LinkNumbers, CountTheNodesLinksOnThePageFromTheTopLine) {
  WaySession s;
  s.Show({kNumbers, kJ, kJ});  // the page is lines 3 to 9: only five, on line 9
  EXPECT_EQ(s.CharAt(6, 9), '1');
  EXPECT_EQ(s.Row(9).substr(0, 12), "Below:1five ");
}

TEST(ListPages, AllNodesListsEveryNodeInOrderWithTheCurrentOneChosen) {
  WaySession s("Three");
  s.Show({kAll});
  EXPECT_EQ(s.Row(1).find("All nodes"), 35u);
  EXPECT_NE(s.Row(2).find("1-7 of 8"), std::string::npos);
  const char* entries[] = {
      "Main page (Main)", "Node one (One)", "Two", "Node three (Three)", "Four",
      "Lonely",           "Hidden"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s.Row(3 + i), "  " + std::string(entries[i]) +
                                std::string(78 - std::string(entries[i]).size(), ' '));
    EXPECT_EQ(s.AttrAt(2, 3 + i), i == 3 ? attr::kSelectedLink : attr::kLink) << i;
  }
  EXPECT_EQ(*s.console().parked, std::make_pair(2, 6));

  // End scrolls the last entry on; Home goes back; PgDn chooses the last on the last page.
  s.Show({kEnd});
  EXPECT_EQ(s.Row(9).substr(0, 15), "  The index (Id");
  EXPECT_EQ(s.AttrAt(2, 9), attr::kSelectedLink);
  EXPECT_NE(s.Row(2).find("2-8 of 8"), std::string::npos);
  s.Show({kHome});
  EXPECT_EQ(s.AttrAt(2, 3), attr::kSelectedLink);
  EXPECT_EQ(s.Row(3).substr(0, 11), "  Main page");
  s.Show({kPgDn, kPgDn});
  EXPECT_EQ(s.AttrAt(2, 9), attr::kSelectedLink);
}

TEST(ListPages, SlashFindsTheNextEntryAndWrapsRound) {
  WaySession s("Lonely");
  std::vector<uint16_t> keys = {kAll, kSearch, key::Typed('n'), key::Typed('o'), kEnter};
  s.Show(keys);  // from Lonely (the sixth) on: Node one, after wrapping round
  EXPECT_EQ(s.AttrAt(2, 4), attr::kSelectedLink);
  s.Show({key::Typed('n')});  // again: Node three
  EXPECT_EQ(s.AttrAt(2, 6), attr::kSelectedLink);
  s.Show({kSearch, key::Typed('Z'), kEnter});  // a capital makes case count
  EXPECT_EQ(s.Row(kRows - 1).substr(0, 12), "Not found: Z");
  EXPECT_EQ(s.Row(1).find("All nodes"), 35u);  // the list stays
  s.Show({kEnter});
  EXPECT_EQ(s.Node(), "Three");
}

TEST(ListPages, LinkedFromListsTheNodesWithALinkHereOnceEachInOrder) {
  WaySession s("One");
  s.Show({kLinkedFrom});
  EXPECT_EQ(s.Row(1).find("Linked from"), 34u);
  EXPECT_EQ(s.Row(3).substr(0, 18), "  Main page (Main)");
  EXPECT_EQ(s.Row(4).substr(0, 6), "  Two ");
  EXPECT_EQ(s.Row(5).substr(0, 20), "  Node three (Three)");
  EXPECT_EQ(s.Row(6), std::string(80, ' '));
  EXPECT_NE(s.Row(2).find("1-3 of 3"), std::string::npos);
  // Left closes the list and the page comes back as it was.
  s.Show({kLeft});
  EXPECT_EQ(s.Row(1).find("Node one"), 36u);
  EXPECT_EQ(s.history().historyDepth, 0);
}

// L lists the nodes whose page shows a link here, by the rule the web pages' "Linked from"
// shares: each once, in document order, the node itself left out, a broken link leading
// nowhere (not to the first node), a node left open counted for the links of the lines it runs
// on into, a link outside every node on no node's page.
constexpr char kLinking[] =
    "@node Main\n"
    "@{\"self\" link Main} @{\"to B\" link B} @{\"again\" link B}\n"
    "@endnode\n"
    "@node B\n"
    "@{\"broken\" link Nowhere} @{\"self\" link B} @{\"main\" link Main}\n"
    "@endnode\n"
    "@node Broken\n"
    "@{\"broken\" link Gone}\n"
    "@endnode\n"
    "outside every node: @{\"never shown\" link B} @{\"nor this\" link Main}\n"
    "@node Open\n"
    "left open, so its page runs on into the next node's lines\n"
    "@node Next\n"
    "@{\"b\" link B} @{\"main\" link Main}\n"
    "@endnode\n";

TEST(ListPages, LinkedFromLeavesOutTheNodeItselfAndBrokenLinksAndCountsRunOnLinks) {
  const struct Case {
    const char* start;
    std::vector<std::string> entries;
  } cases[] = {
      {"Main", {"B", "Open", "Next"}},
      {"B", {"Main", "Open", "Next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    WaySession s(c.start, {true, true}, kLinking);
    ASSERT_TRUE(s.opened);
    s.Show({kLinkedFrom});
    ASSERT_EQ(s.Row(1).find("Linked from"), 34u) << s.Row(kRows - 1);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(s.Row(3 + static_cast<int>(i)),
                "  " + c.entries[i] + std::string(78 - c.entries[i].size(), ' '));
    }
    EXPECT_EQ(s.Row(3 + static_cast<int>(c.entries.size())), std::string(80, ' '));
  }
  // A node whose only links are to itself and nowhere: nothing else links to Broken.
  WaySession broken("Broken", {true, true}, kLinking);
  broken.Show({kLinkedFrom});
  EXPECT_EQ(broken.Row(kRows - 1).substr(0, 18), "Nothing links here");
}

// In a terminal narrower than the grid a list's position moves left to stay in sight, as a
// node page's does; the title and the entries stay where they are.
TEST(ListPages, ThePositionStaysInSightOnANarrowTerminal) {
  const struct Case {
    const char* start;
    uint16_t key;
    int columns;
    const char* position;
  } cases[] = {
      {"Three", kAll, 40, "1-7 of 8"},
      {"One", kLinkedFrom, 40, "1-3 of 3"},
      {"Three", kAll, 12, "1-7 of 8"},
      {"Three", kAll, 80, "1-7 of 8"},
  };
  for (const Case& c : cases) {
    WaySession s(c.start);
    s.console().columns = c.columns;
    s.Show({c.key});
    const std::string text = c.position;
    // It ends one column short of the terminal's last, as the header's text does.
    const size_t at = static_cast<size_t>(std::min(c.columns, 80) - 1) - text.size();
    EXPECT_EQ(s.Row(2), std::string(at, ' ') + text + std::string(80 - at - text.size(), ' '))
        << c.columns << " " << c.position;
    EXPECT_EQ(s.Row(3).substr(0, 4), "  Ma") << c.columns;
  }
}

TEST(ListPages, AClickOnAnEntryGoesThereAndTheWheelScrolls) {
  WaySession s;
  s.console().AddKeys({kAll});
  s.console().AddInput(Input::Mouse({MouseEvent::Kind::kWheelDown, 5, 5}));
  s.Click(4, 3);  // the first row now shows the second entry
  s.Run();
  EXPECT_EQ(s.Node(), "One");
  EXPECT_EQ(s.history().historyDepth, 1);
}

// On a list page a header label does what its key does there.
TEST(ListPages, AHeaderLabelDoesWhatItsKeyDoesOnTheList) {
  struct Case {
    int column;
    bool listOpen;     // whether the list is still open after the click
    const char* node;  // where the page stands after the click, and Enter when the list is open
  } cases[] = {
      {42, false, "Three"},  // > goes to the chosen entry
      {47, true, "Four"},    // the down arrow chooses the next entry
      {45, true, "Two"},     // the up arrow the one before
      {40, false, "Two"},    // < closes the list
      {69, false, "Two"},    // so does ESC to quit
      {52, true, "Three"},   // Index: a list takes no i, nothing happens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    WaySession s("Two");
    s.Show({kAll, kDown});  // Three chosen
    s.Click(c.column, 0);
    s.Show({});
    EXPECT_EQ(s.Row(1).find("All nodes") != std::string::npos, c.listOpen) << s.Row(1);
    if (c.listOpen) s.Show({kEnter});
    EXPECT_EQ(s.Node(), c.node);
  }
}

TEST(HeaderClicks, EachLabelDoesWhatItsKeyDoes) {
  struct Case {
    int column;
    const char* node;
    int depth;
    int selected;  // the selected link after the click
  } cases[] = {
      {42, "One", 1, 5},   // > follows the selected link
      {40, "Main", 0, 0},  // < with nothing to go back to
      {47, "Main", 0, 1},  // the down arrow: the next link is on the page
      {50, "Idx", 1, 9},   // Index: no link from its top, none selected
      {64, "Main", 1, 0},  // Contents is Main here
      {20, "Main", 0, 0},  // no label
      {66, "Main", 0, 0},  // the blank before ESC
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    WaySession s;
    s.Click(c.column, 0);
    s.Run();
    EXPECT_EQ(s.Node(), c.node);
    EXPECT_EQ(s.history().historyDepth, c.depth);
    EXPECT_EQ(s.view.selectedLink, c.selected);
    EXPECT_EQ(s.view.topLine, s.view.firstLine);
  }

  WaySession s;
  s.Click(42, 0);
  s.Click(40, 0);  // < goes back
  s.Click(70, 0);  // ESC to quit ends the run: the key after it is never read
  s.console().AddKeys({kNext});
  s.Run();
  EXPECT_EQ(s.Node(), "Main");
  EXPECT_EQ(s.console().keysRead, 3);
}

TEST(HeaderClicks, TheKeysLabelOpensTheKeyHelpWithTheReadersKeys) {
  WaySession s;
  s.Show({});
  EXPECT_EQ(s.Row(2).substr(0, 9), " h: keys ");
  s.Click(3, 2);
  s.Show({});
  EXPECT_EQ(s.Row(1).find("Keys"), 38u);

  // Without the reader's keys there is no label, and the row does nothing.
  WaySession mouse("Main", {false, true});
  mouse.Click(3, 2);
  mouse.Show({});
  EXPECT_EQ(mouse.Row(2), std::string(80, ' '));
  EXPECT_EQ(mouse.Row(1).find("Main page"), 35u);
}

}  // namespace
}  // namespace drusel::testing
