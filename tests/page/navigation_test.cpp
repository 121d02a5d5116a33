/*
 * Checks the way from a node's name to a place in the document. A lookup by name yields a node's
 * index and first line, going there sets the view's range of lines and its selected link, and
 * FirstLinkFrom turns a line into the index of a link. The tests open a Session on a small
 * document and compare record numbers or line pointers; in the shared document below, the links
 * stand on records 10 and 14.
 */
#include "page/navigation.h"

#include <gtest/gtest.h>

#include "browser/session.h"

namespace drusel::testing {
namespace {

// Records: Main 1-3 (closed by 3), main 5-6 (closed by 6), Empty 8 (closed at once),
// Linked 10-11, and Open from 13 on, which nothing closes, to the tail 15.
constexpr char kNodes[] =
    "@node Main\n"
    "no links\n"
    "here\n"
    "@endnode\n"
    "@node main\n"
    "lower case\n"
    "@endnode\n"
    "@node Empty\n"
    "@endnode\n"
    "@node Linked\n"
    "@{\"first\" link Main} on the first line\n"
    "@endnode\n"
    "@node Open\n"
    "runs on\n"
    "@{\"last\" link Open}\n";

TEST(Navigation, GoToNodeFindsExactNamesAndTheirLastLines) {
  struct Case {
    const char* name;
    int16_t node;
    int32_t first;
    int32_t last;
    int16_t selected;
  };
  // The selected link is the first one at or after the node's first line, even if it lies in a
  // later node. Empty starts at record 8 and gets link 0 on record 10; Open starts at 13 and gets
  // link 1 on record 14.
  const Case cases[] = {
      {"Main", 0, 1, 3, 0},      // no links of its own: the next node's link
      {"main", 1, 5, 6, 0},      // case matters
      {"Empty", 2, 8, 8, 0},     // the first line is the end-marked one
      {"Linked", 3, 10, 11, 0},  // a link on the first line is selected
      {"Open", 4, 13, 15, 1},    // nothing closes it: it runs to the tail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(kNodes, 25, c.name);
    ASSERT_TRUE(session.opened);
    EXPECT_EQ(session.view.nodeIndex, c.node);
    EXPECT_EQ(session.view.firstLine->Number(), c.first);
    EXPECT_EQ(session.view.lastLine->Number(), c.last);
    EXPECT_EQ(session.view.selectedLink, c.selected);
  }
  Session open(kNodes, 25, "Open");
  EXPECT_EQ(open.view.lastLine, open.document().tail);
}

TEST(Navigation, AFailedLookupChangesNothing) {
  Session session(kNodes, 25, "Linked");
  const ViewState before = session.view;
  // A name in the wrong case, a prefix, a trailing blank and an empty name must all fail, as only
  // the whole name matches.
  for (const char* name : {"MAIN", "Mai", "Main ", "", "Nowhere"}) {
    SCOPED_TRACE(name);
    const MaybeFailure missing = GoToNode(session.document(), session.view, name);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, FailureKind::kNodeMissing);
    EXPECT_EQ(missing->reason, name);
    EXPECT_EQ(session.view.nodeIndex, before.nodeIndex);
    EXPECT_EQ(session.view.firstLine, before.firstLine);
    EXPECT_EQ(session.view.lastLine, before.lastLine);
    EXPECT_EQ(session.view.selectedLink, before.selectedLink);
    EXPECT_EQ(session.view.topLine, before.topLine);
    // The nodes have the indexes 0 to 4, so a 77 that is still there shows that a failed lookup
    // leaves the output alone.
    int16_t index = 77;
    EXPECT_EQ(FindNode(session.document(), name, index), nullptr);
    EXPECT_EQ(index, 77);
  }
}

TEST(Navigation, TheEarlierOfTwoEqualNamesIsFound) {
  Session session(
      "@node Twin \"first\"\n"
      "one\n"
      "@endnode\n"
      "@node Twin \"second\"\n"
      "two\n"
      "@endnode\n",
      25, "Twin");
  int16_t index = -1;
  // The second Twin has its text on record 4, so a search that kept the last match would fail
  // here.
  EXPECT_EQ(FindNode(session.document(), "Twin", index), session.Line(1));
  EXPECT_EQ(index, 0);
}

TEST(Navigation, FirstLinkFromCountsTheLinksLineToo) {
  Session session(kNodes);
  const struct {
    int32_t line;
    int16_t expected;
  } cases[] = {{0, 0}, {10, 0}, {11, 1}, {14, 1}, {15, 2}};
  // From record 11 the link on 10 is already behind, which gives 1. From 15 no link is left, and
  // the result is the number of links, 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FirstLinkFrom(session.document(), session.Line(c.line)), c.expected);
  }
}

TEST(Navigation, ADocumentWithoutLinksSelectsNone) {
  Session session("@node Main\nplain\n@endnode\n");
  ASSERT_EQ(session.document().linkCount, 0);
  // Here 0 equals linkCount and so means no link, while elsewhere it is the first link; an index
  // has to be compared with linkCount before it is used.
  EXPECT_EQ(session.view.selectedLink, 0);
  EXPECT_EQ(FirstLinkFrom(session.document(), session.document().head), 0);
}

}  // namespace
}  // namespace drusel::testing
