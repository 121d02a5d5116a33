/*
 * Checks the table of failure texts from two sides. One test walks a list of all the kinds and
 * compares the entry that FailureTextOf returns for each. The other builds Failure values and
 * checks ExitStatusOf, which takes the status from the table except for an end by signal, where
 * the signal carried in the failure decides. A changed message, colour, wait or status in the
 * table has to be changed here too.
 */
#include "page/failure_texts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace drusel {
namespace {

// What a run shows and ends with for each failure, byte for byte.
TEST(FailureTexts, EachKindItsMessageAttributeWaitAndStatus) {
  struct Case {
    FailureKind kind;
    const char* message;  // null: the kind leaves no row
    uint8_t attribute;
    bool waitsForKey;
    int exitStatus;
  };
  const Case cases[] = {
      {FailureKind::kTableAllocation, "Unable to allocate memory, exiting... 1", 7, true, 1},
      {FailureKind::kOpen, "Unable to open", 15, false, 2},
      {FailureKind::kLineRecord, "Out of memory, exiting..", 4, true, 3},
      {FailureKind::kLineMemory, "Cannot allocate line memory, exiting..", 4, true, 3},
      {FailureKind::kNodeTableFull, "Out of Node memory..", 7, false, 1},
      {FailureKind::kLinkTableFull, "Ran out of link memory..", 7, false, 1},
      {FailureKind::kNodeMissing, nullptr, 0, false, 1},
      {FailureKind::kNoTerminal, nullptr, 0, false, 1},
      {FailureKind::kTerminalSettings, nullptr, 0, false, 1},
      {FailureKind::kBandRefused, nullptr, 0, false, 1},
      {FailureKind::kUnknownOption, nullptr, 0, false, 2},
      {FailureKind::kUsage, nullptr, 0, false, 2},
      {FailureKind::kNoSuchOption, nullptr, 0, false, 2},
      {FailureKind::kNoLanguageTag, nullptr, 0, false, 2},
      {FailureKind::kOutputWrite, nullptr, 0, false, 2},
      {FailureKind::kFolderWrite, nullptr, 0, false, 2},
      {FailureKind::kReaderGone, nullptr, 0, false, 128 + SIGPIPE},
      {FailureKind::kEndedBySignal, nullptr, 0, false, 128},  // 128 + the signal: below
      {FailureKind::kTerminalGone, nullptr, 0, false, 128 + SIGHUP},
      {FailureKind::kPlaceNotKept, nullptr, 0, false, 0},
      {FailureKind::kOutOfMemory, nullptr, 0, false, 3},
      {FailureKind::kAborted, nullptr, 0, false, 1},
  };
  // The build stops when a kind is added without a row here. Only the count is compared, so no
  // kind may stand in the list twice.
  static_assert(std::size(cases) == kFailureKinds, "every kind is tried");
  for (const Case& c : cases) {
    const FailureText& text = FailureTextOf(c.kind);
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(text.kind, c.kind);
    if (c.message == nullptr) {
      EXPECT_EQ(text.message, nullptr);
    } else {
      // A null message must end the test here, since building a std::string from null is
      // undefined.
      ASSERT_NE(text.message, nullptr);
      EXPECT_EQ(std::string(text.message), c.message);
      EXPECT_EQ(text.attribute, c.attribute);
      EXPECT_NE(text.reloadReason, nullptr);  // a reload can meet every load failure
    }
    // These two hold for the kinds without a message as well, whereas the attribute 0 in their
    // rows is not compared.
    EXPECT_EQ(text.waitsForKey, c.waitsForKey);
    EXPECT_EQ(text.exitStatus, c.exitStatus);
  }
}

TEST(FailureTexts, ASignalEndsWithItsOwnStatus) {
  // SIGINT is 2, for example, so its status is 130.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    EXPECT_EQ(ExitStatusOf(Failure{FailureKind::kEndedBySignal, {}, {}, signal}), 128 + signal);
  }
  // No signal is given here, and the status is the 2 of the table.
  EXPECT_EQ(ExitStatusOf(Failure{FailureKind::kOpen, "x", "No such file or directory"}), 2);
}

}  // namespace
}  // namespace drusel
