// Another program run in the foreground: its status, its signals, a program that is not there.

#include "terminal/child_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace drusel {
namespace {

TEST(ChildProgram, StatusSignalsAndAProgramThatIsNotThere) {
  EXPECT_EQ(RunChildProgram({"/bin/sh", "-c", "exit 3"}).status, 3);
  EXPECT_TRUE(RunChildProgram({"true"}).started);  // looked up on PATH

  // The child's signals are at their defaults, even those the caller ignores or blocks.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &before);
  const ProgramRun killed = RunChildProgram({"/bin/sh", "-c", "kill -TERM $$; exit 0"});
  sigaction(SIGTERM, &before, nullptr);
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.status, 128 + SIGTERM);

  const ProgramRun missing = RunChildProgram({"/nonexistent/editor", "+1", "FILE"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_FALSE(RunChildProgram({}).started);
}

}  // namespace
}  // namespace drusel
