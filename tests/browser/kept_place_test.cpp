#include "browser/kept_place.h"

#include <gtest/gtest.h>

#include "browser/history.h"
#include "browser/session.h"

namespace drusel::testing {
namespace {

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
  EXPECT_EQ(ahead.Entries()[0].topLine->Number(), s.Line(2)->Number());
}

TEST(KeptPlace, EveryFieldIsCheckedAgainstTheDocument) {
  Session s(kDocument);
  struct Case {
    const char* name;
    KeptPlace place;
    bool restored;
    int32_t top;       // the top line's offset in the node
    int16_t selected;  // the selected link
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
