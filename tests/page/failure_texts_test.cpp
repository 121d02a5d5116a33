/*
 * Looks up the entry for each failure kind through FailureTextOf and compares it field by field
 * with a table written out by hand, so a change to what the user sees or to an exit status has to
 * be made in both places.
 */
#include "page/failure_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace drusel {
namespace {

// What a run shows and ends with for each hard failure, byte for byte.
TEST(FailureTexts, EachKindItsMessageAttributeWaitAndStatus) {
  struct Case {
    FailureKind kind;
    std::string message;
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
  };
  // The number of rows is compared with the number of kinds, so a kind added without a row here
  // stops the build.
  static_assert(std::size(cases) == kFailureKinds, "every kind is tried");
  for (const Case& c : cases) {
    const FailureText& text = FailureTextOf(c.kind);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(text.kind, c.kind);
    EXPECT_EQ(text.message, c.message);
    EXPECT_EQ(text.attribute, c.attribute);
    EXPECT_EQ(text.waitsForKey, c.waitsForKey);
    EXPECT_EQ(text.exitStatus, c.exitStatus);
  }
}

}  // namespace
}  // namespace drusel
