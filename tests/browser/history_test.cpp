#include "browser/history.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/session.h"

namespace drusel::testing {
namespace {

using namespace keys;

// Nodes N0 ... N21, each one line that links to the next node.
std::string Chain() {
  std::string text;
  for (int i = 0; i < 22; ++i) {
    text += "@node N" + std::to_string(i) + "\n";
    text += "@{\"next\" link N" + std::to_string(i + 1) + "}\n";
    text += "@endnode\n";
  }
  return text;
}

TEST(History, KeepsTheTwentyNewestJumps) {
  for (int jumps : {20, 21}) {
    SCOPED_TRACE(jumps);
    Session session(Chain(), 25, "N0");
    ASSERT_TRUE(session.opened);
    session.Press(std::vector<uint16_t>(static_cast<size_t>(jumps), kEnter));
    ASSERT_EQ(session.view.nodeIndex, jumps);
    EXPECT_EQ(session.history().historyDepth, 20);
    // Each Left goes one node back, newest first, down to the oldest entry kept.
    for (int back = 1; back <= 20; ++back) {
      session.Press({kLeft});
      EXPECT_EQ(session.view.nodeIndex, jumps - back);
      EXPECT_EQ(session.view.firstLine, session.document().nodes[jumps - back].firstLine);
      EXPECT_EQ(session.history().historyDepth, 20 - back);
    }
    // With 21 jumps the position from before the first is gone; either way a further Left
    // does nothing.
    session.Press({kLeft});
    EXPECT_EQ(session.view.nodeIndex, jumps - 20);
    EXPECT_EQ(session.history().historyDepth, 0);
  }
}

TEST(History, PushOntoAFullHistoryDropsTheOldestAndKeepsTheOrder) {
  HistoryEntry block[kHistorySize] = {};
  History history{block, 0};
  ViewState view;
  for (int16_t i = 0; i < 25; ++i) {
    view.selectedLink = i;
    PushHistory(history, view);
  }
  ASSERT_EQ(history.historyDepth, kHistorySize);
  for (int i = 0; i < kHistorySize; ++i) EXPECT_EQ(block[i].selectedLink, i + 5) << i;
  for (int i = 24; i >= 5; --i) {
    PopHistory(history, view);
    EXPECT_EQ(view.selectedLink, i);
  }
  view.selectedLink = 99;
  PopHistory(history, view);
  EXPECT_EQ(view.selectedLink, 99);
  EXPECT_EQ(history.historyDepth, 0);
}

}  // namespace
}  // namespace drusel::testing
