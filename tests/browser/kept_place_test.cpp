/*
 * Captures a reading position from one session and restores it into another, which has loaded its
 * own copy of the document or a changed one. CapturePlace turns views, which point at lines, into
 * node names, offsets from the node's first line and selected links, for the current view, both
 * histories and optionally the marks. RestorePlace looks the names up again: a history entry or
 * mark whose node is gone is dropped, while a missing current node makes the whole restore return
 * false. The last test feeds in hand-made places, so values that no capture would give are covered
 * too.
 */
#include "browser/kept_place.h"

#include <gtest/gtest.h>

#include "browser/history.h"
#include "browser/session.h"

namespace drusel::testing {
namespace {

// Main, A and B are nodes 0, 1 and 2. Main has three text lines, so its offsets run from 0 to 2,
// and the whole document has two links, numbered 0 and 1.
constexpr char kDocument[] =
    "@node Main\n"
    "@{\"a\" link A} line 1\n"
    "line 2\n"
    "line 3\n"
    "@endnode\n"
    "@node A\n"
    "@{\"b\" link B}\n"
    "@endnode\n"
    "@node B\n"
    "b\n"
    "@endnode\n";

// GoToNode returns false when it finds the node. The offset must stay within the document's lines,
// because Next() is followed without a null check.
ViewState At(const Document& document, const char* node, int32_t offset) {
  ViewState view;
  EXPECT_FALSE(GoToNode(document, view, node));
  view.topLine = view.firstLine;
  for (int32_t i = 0; i < offset; ++i) view.topLine = view.topLine->Next();
  return view;
}

TEST(KeptPlace, ComesBackWholeWithBothHistories) {
  Session s(kDocument);
  ForwardHistory forward;
  s.view = At(s.document(), "Main", 2);
  // With links 0 and 1 in the document, 2 is the number of links and so means that none is
  // selected.
  s.view.selectedLink = 2;
  PushHistory(s.history(), At(s.document(), "A", 0));
  PushHistory(s.history(), At(s.document(), "B", 0));
  forward.Push(At(s.document(), "Main", 1));
  const KeptPlace place = CapturePlace(s.document(), s.view, s.history(), forward);
  EXPECT_EQ(place.current.node, "Main");
  EXPECT_EQ(place.current.topOffset, 2);
  ASSERT_EQ(place.back.size(), 2u);
  EXPECT_EQ(place.back[1].node, "B");

  Session again(kDocument);
  ForwardHistory ahead;
  ASSERT_TRUE(RestorePlace(again.document(), place, again.view, again.history(), ahead));
  EXPECT_EQ(again.view.nodeIndex, 0);
  EXPECT_EQ(again.Top(), s.Top());
  EXPECT_EQ(again.view.selectedLink, 2);
  EXPECT_EQ(again.history().historyDepth, 2);
  EXPECT_EQ(again.history().entries[1].nodeIndex, 2);
  ASSERT_EQ(ahead.Depth(), 1);
  // The two sessions hold separate line objects, so numbers are compared, not pointers. Lines
  // count from 0 with "@node Main" as the first, which puts Main's offset 1 at Line(2).
  EXPECT_EQ(ahead.Entries()[0].topLine->Number(), s.Line(2)->Number());
}

// The reader's marks come back with the place; one whose node is gone goes, and the
// history keeps only its newest places in the file.
TEST(KeptPlace, MarksComeBackAndTheLongHistoryIsCutToItsNewest) {
  Session s(kDocument);
  ForwardHistory forward;
  Marks marks;
  marks.places[static_cast<size_t>(Marks::IndexOf('a'))] = At(s.document(), "A", 0);
  marks.places[static_cast<size_t>(Marks::IndexOf('Z'))] = At(s.document(), "Main", 2);
  s.view = At(s.document(), "Main", 0);
  std::vector<ViewState> table(kReaderHistorySize);
  // This history borrows the vector's storage and has more room than a place keeps: of the 26
  // views pushed, the 6 oldest are cut and B, pushed last, stays at the back.
  History longer{table.data(), 0, kReaderHistorySize, true};
  for (int i = 0; i < kHistorySize + 5; ++i) PushHistory(longer, At(s.document(), "Main", i % 3));
  PushHistory(longer, At(s.document(), "B", 0));
  const KeptPlace place = CapturePlace(s.document(), s.view, longer, forward, &marks);
  ASSERT_EQ(place.back.size(), static_cast<size_t>(kHistorySize));
  EXPECT_EQ(place.back.back().node, "B");
  ASSERT_EQ(place.marks.size(), 2u);
  EXPECT_EQ(place.marks[0].letter, 'a');
  EXPECT_EQ(place.marks[1].letter, 'Z');
  EXPECT_EQ(place.marks[1].view.topOffset, 2);

  // Without A, B moves from node 2 to node 1, so a stored index would mislead where a name does
  // not.
  Session again("@node Main\nl1\nl2\nl3\n@endnode\n@node B\nb\n@endnode\n");
  ForwardHistory ahead;
  Marks back;
  back.places[0] = again.view;  // replaced by what was kept
  ASSERT_TRUE(RestorePlace(again.document(), place, again.view, again.history(), ahead, &back));
  EXPECT_FALSE(back.places[static_cast<size_t>(Marks::IndexOf('a'))]);  // A is gone
  const std::optional<ViewState>& z = back.places[static_cast<size_t>(Marks::IndexOf('Z'))];
  ASSERT_TRUE(z);
  EXPECT_EQ(z->nodeIndex, 0);
  EXPECT_EQ(z->topLine->Number() - z->firstLine->Number(), 2);
}

TEST(KeptPlace, EveryFieldIsCheckedAgainstTheDocument) {
  Session s(kDocument);
  // Each place lists the current view as node, top offset and selected link, then the back
  // entries, then the forward ones.
  struct Case {
    const char* name;
    KeptPlace place;
    bool restored;
    int32_t top;       // the top line's offset in the node
    int16_t selected;  // the selected link
    // Back entries left after the restore: in the last case A and Main stay and Gone is dropped,
    // which gives 2.
    int depth;
  } cases[] = {
      {"a node that is gone", {{"Gone", 0, 0}, {}, {}}, false, 0, 0, 0},
      {"a name longer than any", {{std::string(60, 'M'), 0, 0}, {}, {}}, false, 0, 0, 0},
      {"a top line past the node's end stops at its last text line",
       {{"Main", 1000, 0}, {}, {}},
       true,
       2,
       0,
       0},
      {"a link past the table", {{"Main", 1, 7}, {}, {}}, true, 1, 1, 0},
      {"the number of links stands for none", {{"Main", 0, 2}, {}, {}}, true, 0, 2, 0},
      {"a history entry whose node is gone is dropped",
       {{"B", 0, 2}, {{"A", 0, 1}, {"Gone", 0, 0}, {"Main", 0, 0}}, {{"Gone", 0, 0}}},
       true,
       0,
       2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session fresh(kDocument);
    ForwardHistory forward;
    // A refused place must leave the view where it was.
    const int32_t before = fresh.Top();
    ASSERT_EQ(RestorePlace(fresh.document(), c.place, fresh.view, fresh.history(), forward),
              c.restored);
    if (!c.restored) {
      EXPECT_EQ(fresh.Top(), before);
      continue;
    }
    EXPECT_EQ(fresh.view.topLine->Number() - fresh.view.firstLine->Number(), c.top);
    EXPECT_EQ(fresh.view.selectedLink, c.selected);
    EXPECT_EQ(fresh.history().historyDepth, c.depth);
    EXPECT_EQ(forward.Depth(), 0);
  }
}

}  // namespace
}  // namespace drusel::testing
