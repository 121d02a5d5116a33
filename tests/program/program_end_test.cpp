// How a run ends when something fails at the very end: an exception that reaches the program
// entry, and output of an author's mode that could not be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "author/mode_output.h"
#include "program/aborted_run.h"

namespace drusel {
namespace {

// What was written to a stream, read back from its temporary file.
std::string Written(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(ReportAbortedRun, OneLineAndTheStatusOfWhatFailed) {
  struct Case {
    std::exception_ptr error;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), 3, "drusel: out of memory\n"},
      {std::make_exception_ptr(std::runtime_error("cannot make a pipe: Too many open files")), 1,
       "drusel: cannot make a pipe: Too many open files\n"},
      {std::make_exception_ptr(std::filesystem::filesystem_error(
           "cannot read", std::filesystem::path("x\x1b]0;t\x07"), std::error_code())),
       1, ""},
      {std::make_exception_ptr(42), 1, "drusel: an unknown failure\n"},
  };
  for (const Case& c : cases) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(ReportAbortedRun(c.error, err), c.status);
    const std::string text = Written(err);
    if (c.line.empty()) {
      // A name inside the text is echoed without its control bytes.
      EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
      EXPECT_NE(text.find("x?]0;t?"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, c.line);
    }
    std::fclose(err);
  }
}

// The status FinishModeOutput gives out, and what it says on standard error.
struct Finished {
  int status;
  std::string message;
};

Finished Finish(std::FILE* out, int status) {
  std::FILE* err = std::tmpfile();
  Finished finished{FinishModeOutput(out, status, err), Written(err)};
  std::fclose(err);
  std::fclose(out);
  return finished;
}

TEST(FinishModeOutput, AWriteThatFailedIsAnErrorAndAClosedPipeIsQuiet) {
  // Everything written: the mode's own status.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("page\n", file);
  Finished written = Finish(file, 1);
  EXPECT_EQ(written.status, 1);
  EXPECT_EQ(written.message, "");

  // A full disk.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::fputs("page\n", full);
  Finished failed = Finish(full, 0);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.message, "drusel: cannot write the output: No space left on device\n");

  // A pipe whose reader has gone, with the broken pipe signal ignored (else it ends the
  // process quietly by itself); also when the failed write came long before the end.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  for (bool earlyFailure : {false, true}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    std::FILE* pipeOut = fdopen(fds[1], "w");
    ASSERT_NE(pipeOut, nullptr);
    std::fputs("page\n", pipeOut);
    if (earlyFailure) {
      std::fflush(pipeOut);
      errno = 0;
    }
    Finished quiet = Finish(pipeOut, 0);
    EXPECT_EQ(quiet.status, 128 + SIGPIPE) << earlyFailure;
    EXPECT_EQ(quiet.message, "") << earlyFailure;
  }
  sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace drusel
