#include "author/load_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "support/author_files.h"

namespace drusel {
namespace {

using testing::CapturedFile;

// An author's mode that cannot load its document: one line on standard error in the words of
// the failure, and the failure's exit status.
TEST(ReportLoadFailure, OneLineInTheFailuresWordsAndItsStatus) {
  struct Case {
    FailureKind kind;
    std::string line;
    int status;
    const char* reason = "";
  };
  const Case cases[] = {
      {FailureKind::kOpen, "drusel: cannot open BOOK.DOC: No such file or directory\n", 2,
       "No such file or directory"},
      {FailureKind::kOpen, "drusel: cannot open BOOK.DOC: Is a directory\n", 2, "Is a directory"},
      {FailureKind::kTableAllocation, "drusel: BOOK.DOC: Unable to allocate memory, exiting... 1\n",
       1},
      {FailureKind::kLineRecord, "drusel: BOOK.DOC: Out of memory, exiting..\n", 3},
      {FailureKind::kLineMemory, "drusel: BOOK.DOC: Cannot allocate line memory, exiting..\n", 3},
      {FailureKind::kNodeTableFull, "drusel: BOOK.DOC: Out of Node memory..\n", 1},
      {FailureKind::kLinkTableFull, "drusel: BOOK.DOC: Ran out of link memory..\n", 1},
  };
  for (const Case& c : cases) {
    CapturedFile err;
    // The name is the one given, made printable by the caller.
    const Failure failure{c.kind, "book.doc", c.reason};
    EXPECT_EQ(ReportLoadFailure(failure, "BOOK.DOC", err.Get()), c.status) << c.line;
    EXPECT_EQ(err.Text(), c.line);
  }
}

}  // namespace
}  // namespace drusel
