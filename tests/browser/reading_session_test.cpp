// The reader's session (DRUSEL_OPTIONS=keys): the history's bounds, a run of searches as one
// place, marks and '', the list pages of the history and of the matches, reading on through
// the document, and a search that a typed key stops.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browse_session.h"
#include "browser/history.h"
#include "browser/list_mode.h"
#include "browser/search.h"
#include "browser/session.h"
#include "page/reader_page.h"

namespace drusel::testing {
namespace {

// nodes nodes named N0, N1 ..., each of lines lines "Nk line i"; the node N5 and every
// tenth after it hold "needle".
std::string Manual(int nodes, int lines = 3) {
  std::string text;
  for (int n = 0; n < nodes; ++n) {
    text += "@node N" + std::to_string(n) + " \"Node " + std::to_string(n) + "\"\n";
    for (int i = 0; i < lines; ++i) {
      text += "N" + std::to_string(n) + " line " + std::to_string(i);
      if (i == 1 && n % 10 == 5) text += " needle";
      text += "\n";
    }
    text += "@endnode\n";
  }
  return text;
}

class Reader : public Session {
 public:
  explicit Reader(std::string_view text, int rows = 25, const char* start = "N0")
      : Session(text, rows, start),
        session_(document(), view, history(), window(), console(), ReaderOptions{true, false}) {}

  // Browses until the keys run out; then the console answers ESC, which quits.
  void Press(const std::vector<uint16_t>& keys) {
    console().AddKeys(keys);
    session_.Run();
  }
  // Browses until the keys run out, and the run ends there: the screen and the modes stay as
  // the keys left them (a list page open), for the next call to go on from.
  void Look(const std::vector<uint16_t>& keys) {
    console().closeWhenKeysRunOut = 129;
    console().AddKeys(keys);
    EXPECT_THROW(session_.Run(), ConsoleClosed);
    console().closeWhenKeysRunOut.reset();
  }
  std::string Node() const { return document().nodes[view.nodeIndex].name; }
  std::string Row(int row) { return console().RowText(row); }
  Marks& MarksOf() { return session_.MarksOf(); }

 private:
  BrowseSession session_;
};

TEST(ReaderHistory, KeepsTheLast1000PlacesWhereThePlainKeysKeep20) {
  // 1050 jumps through five nodes, ] four times then [ four times: the node each left.
  Reader s(Manual(5, 1));
  std::vector<uint16_t> keys;
  std::vector<int> left;
  int node = 0;
  for (int i = 0; i < 1050; ++i) {
    const bool on = i % 8 < 4;
    keys.push_back(key::Typed(on ? ']' : '['));
    left.push_back(node);
    node += on ? 1 : -1;
  }
  s.Look(keys);
  EXPECT_EQ(s.history().historyDepth, kReaderHistorySize);
  EXPECT_EQ(s.history().capacity, kReaderHistorySize);
  // The oldest 50 went.
  EXPECT_EQ(s.history().entries[0].nodeIndex, left[50]);
  EXPECT_EQ(s.history().entries[kReaderHistorySize - 1].nodeIndex, left.back());
  s.Look(std::vector<uint16_t>(kReaderHistorySize, key::kLeft));
  EXPECT_EQ(s.view.nodeIndex, left[50]);
  s.Look({key::kLeft});
  EXPECT_EQ(s.Row(24).substr(0, 21), "Nothing to go back to");
  // Alt-Right goes forward through as many.
  s.Look(std::vector<uint16_t>(kReaderHistorySize, key::kAltRight));
  EXPECT_EQ(s.view.nodeIndex, node);
  EXPECT_EQ(s.history().historyDepth, kReaderHistorySize);

  // The plain keys' history is the document's table of 20.
  Session plain(Manual(30, 1), 25, "N0");
  ViewState view = plain.view;
  for (int i = 1; i < 30; ++i) {
    PushHistory(plain.history(), view);
    view.nodeIndex = static_cast<int16_t>(i);
  }
  EXPECT_EQ(plain.history().historyDepth, kHistorySize);
  EXPECT_EQ(plain.history().entries[0].nodeIndex, 29 - kHistorySize);
}

// A search and the run of n and N after it are one place: Left goes back to where it began,
// and '' too.
TEST(ReaderHistory, ARunOfSearchesIsOnePlaceAndLeftGoesBackToItsOrigin) {
  Reader s(Manual(60));
  s.Press({key::Typed(']'), key::Typed(']')});
  const int depth = s.history().historyDepth;
  s.Look(Join({{key::Typed('/')}, Typed("needle"), {key::kEnter}}));
  EXPECT_EQ(s.Node(), "N5");
  s.Look({key::Typed('n'), key::Typed('n'), key::Typed('n'), key::Typed('N')});
  EXPECT_EQ(s.Node(), "N25");
  EXPECT_EQ(s.history().historyDepth, depth + 1);
  // '' goes back to where the run began, and again to where that jump left.
  s.Look({key::Typed('\''), key::Typed('\'')});
  EXPECT_EQ(s.Node(), "N2");
  s.Look({key::Typed('\''), key::Typed('\'')});
  EXPECT_EQ(s.Node(), "N25");

  // Left after the run: where it began. Another key ends a run: the next search's jump is a
  // place of its own.
  Reader t(Manual(60));
  t.Look(Join({{key::Typed(']'), key::Typed('/')},
               Typed("needle"),
               {key::kEnter, key::Typed('n'), key::Typed('n'), key::kLeft}}));
  EXPECT_EQ(t.Node(), "N1");
  t.Look({key::Typed('n'), key::Typed('j'), key::Typed('n')});
  EXPECT_EQ(t.Node(), "N15");
  t.Look({key::kLeft});
  EXPECT_EQ(t.Node(), "N5");
}

TEST(ReaderMarks, MarkAndGoBackAndTellWhatCannotBe) {
  Reader s(Manual(10, 40), 12);
  s.Press({key::Typed('j'), key::Typed('j'), key::Typed('m'), key::Typed('a')});
  EXPECT_EQ(s.Row(11).substr(0, 8), "Marked a");
  s.Press({key::Typed(']'), key::Typed(']'), key::Typed('\''), key::Typed('a')});
  EXPECT_EQ(s.Node(), "N0");
  EXPECT_EQ(s.Top() - s.view.firstLine->Number(), 2);
  // '' goes back to where the jump to the mark left, a jump of its own.
  s.Press({key::Typed('\''), key::Typed('\'')});
  EXPECT_EQ(s.Node(), "N2");
  const struct {
    std::vector<uint16_t> keys;
    const char* said;
  } cases[] = {
      {{key::Typed('\''), key::Typed('b')}, "No mark b"},
      {{key::Typed('m'), key::Typed('1')}, "A mark is a letter"},
      {{key::Typed('m'), key::kDown}, "A mark is a letter"},
  };
  for (const auto& c : cases) {
    s.Press(c.keys);
    EXPECT_EQ(s.Row(11).substr(0, std::string(c.said).size()), c.said);
    EXPECT_EQ(s.Node(), "N2");
  }
  // ESC after m gives up and never quits; the next key is read.
  s.Press({key::Typed('m'), key::kEscape, key::Typed(']')});
  EXPECT_EQ(s.Node(), "N3");
  EXPECT_FALSE(s.MarksOf().places[static_cast<size_t>(Marks::IndexOf('A'))].has_value());
}

TEST(ReaderPaging, SpaceAndBGoOnThroughTheDocumentAsJumps) {
  Reader s(Manual(3, 30), 12);
  s.Press({key::kEnd, key::Typed(' ')});
  EXPECT_EQ(s.Node(), "N1");
  EXPECT_EQ(s.view.topLine, s.view.firstLine);
  EXPECT_EQ(s.Row(11).substr(0, 17), "Next node: Node 1");
  s.Press({key::Typed('b')});
  EXPECT_EQ(s.Node(), "N0");
  EXPECT_FALSE(CanScrollDown(s.view, s.window().textRows));  // its last page
  EXPECT_EQ(s.Row(11).substr(0, 21), "Previous node: Node 0");
  s.Press({key::kLeft});
  EXPECT_EQ(s.Node(), "N1");
  // j at the end and k at the top stay within the node.
  s.Press({key::kEnd, key::Typed('j')});
  EXPECT_EQ(s.Node(), "N1");
}

TEST(ReaderLists, TheHistoryListsPlacesNewestFirstAndEnterGoesThere) {
  Reader s(Manual(10));
  s.Look({key::Typed(']'), key::Typed(']'), key::Typed(']'), key::kLeft, key::Typed('H')});
  // N3 ahead, N2 shown, N1 and N0 back.
  EXPECT_EQ(s.Row(1).find("History") != std::string::npos, true);
  EXPECT_EQ(s.Row(3).substr(0, 19), "    Node 3 (N3), li");
  EXPECT_EQ(s.Row(4).substr(0, 19), "  * Node 2 (N2), li");
  EXPECT_EQ(s.Row(6).substr(0, 19), "    Node 0 (N0), li");
  s.Look({key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(s.Node(), "N0");
  s.Press({key::kAltRight, key::kAltRight, key::kAltRight});
  EXPECT_EQ(s.Node(), "N3");
  // ESC closes the list; a second ESC at once does not quit.
  s.Look({key::Typed('H'), key::kEscape, key::kEscape, key::Typed('[')});
  EXPECT_EQ(s.Node(), "N2");
}

TEST(ReaderLists, TheMatchesListHoldsEveryLineOfAMatchUpToItsBound) {
  Reader s(Manual(40));
  s.Look(Join({{key::Typed('/')}, Typed("needle"), {key::kEnter, key::Typed('&')}}));
  EXPECT_NE(s.Row(1).find("Matches"), std::string::npos);
  EXPECT_EQ(s.Row(3).substr(0, 38), "  Node 5 (N5)         N5 line 1 needle");
  EXPECT_NE(s.console().Screen().At(31, 3).attribute, attr::kSearchMatch);
  EXPECT_EQ(s.console().Screen().At(32, 3).attribute, attr::kSearchMatch);
  EXPECT_EQ(s.console().Screen().At(37, 3).attribute, attr::kSearchMatch);
  EXPECT_EQ(s.Row(6).substr(0, 14), "  Node 35 (N35");
  s.Look({key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(s.Node(), "N25");
  s.Press({key::kLeft});
  EXPECT_EQ(s.Node(), "N5");

  // Past the bound only the count of the rest.
  std::string many = "@node Main\n";
  for (int i = 0; i < kMatchListBound + 50; ++i) many += "x\n";
  many += "@endnode\n";
  Session big(many, 25, "Main");
  const ListEntries list = MatchListOf(big.document(), SearchPattern("x"));
  ASSERT_EQ(list.entries.size(), static_cast<size_t>(kMatchListBound + 1));
  EXPECT_EQ(list.entries.back().text, "(50 more lines hold a match)");
  EXPECT_EQ(list.entries.back().node, -1);
}

TEST(ReaderSearch, ATypedKeyStopsASearchAndACountWhereTheyAre) {
  // A search through many lines for what none holds takes longer than kInterruptLook.
  std::string slow = "@node N0\n";
  for (int i = 0; i < 200000; ++i) slow += "aaaaaaaaaaaaaaaaaaaa\n";
  slow += "@endnode\n";
  Session s(slow, 25, "N0");
  const SearchPattern pattern("(a?){20}b");
  ASSERT_TRUE(pattern.Valid()) << pattern.Error();
  int asked = 0;
  const SearchResult stopped = FindMatch(
      s.document(), pattern, SearchPoint{s.view.firstLine, 0, true, 0}, SearchDirection::kForward,
      SearchClock::time_point::max(), [&] { return ++asked >= 1; });
  EXPECT_TRUE(stopped.interrupted);
  EXPECT_FALSE(stopped.timedOut);
  EXPECT_FALSE(stopped.match);
  // Without a key the same search runs to its end.
  const SearchResult whole =
      FindMatch(s.document(), pattern, SearchPoint{s.view.firstLine, 0, true, 0},
                SearchDirection::kForward, SearchClock::time_point::max(), [] { return false; });
  EXPECT_FALSE(whole.interrupted);
  EXPECT_FALSE(whole.match);
  // A count that a key stops is cut short where it is, past the match it was asked about.
  const SearchClock::time_point far = SearchClock::now() + std::chrono::hours(1);
  const MatchCount cut = CountMatches(s.document(), SearchPattern("aaa"),
                                      Match{0, s.view.firstLine->Next(), 0, 3, false}, far, far,
                                      [] { return true; });
  EXPECT_FALSE(cut.complete);
  EXPECT_GT(cut.number, 0);
  EXPECT_LT(cut.total, 200000 * 6);
}

}  // namespace
}  // namespace drusel::testing
