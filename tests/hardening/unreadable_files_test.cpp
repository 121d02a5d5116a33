// Names on the command line that are no document: a folder, a FIFO that nobody writes, a
// file its user may not read, a path longer than the system allows, a name holding escape
// sequences. Each ends the run at once with the open failure (exit code 2) and never waits
// for a key or for the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "page/failure_wording.h"
#include "page/printable_text.h"
#include "program/command_line.h"
#include "program/program.h"
#include "program/screen_load.h"
#include "support/fake_console.h"

namespace drusel::hardening {
namespace {

constexpr char kDocument[] = "@node Main\nHello\n@endnode\n";
constexpr unsigned kGuardSeconds = 5;  // a FIFO that blocks the open ends the test here
constexpr uid_t kNobody = 65534;

class UnreadableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/drusel-unreadable-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Another user must be able to reach the files (the permission case).
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path folder_;
};

// Both ways in: LoadDocument throws the open failure with the name exactly as given, and the
// whole run (RunBrowser on the one-argument command line) ends with exit code 2 and the
// message and name on the top row, without reading a key. Under two seconds.
void ExpectOpenFailure(const std::string& name) {
  alarm(kGuardSeconds);
  const auto start = std::chrono::steady_clock::now();

  testing::FakeConsole loadConsole;
  Document document;
  History history;
  Window window;
  window.SetRows(0, 24);
  try {
    LoadDocument(name.c_str(), document, history, loadConsole, window);
    ADD_FAILURE() << "loaded";
    ReleaseDocument(document, history);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind, FailureKind::kOpen);
    EXPECT_EQ(failure.name, name);
  }
  EXPECT_EQ(history.entries, nullptr);

  testing::FakeConsole console;
  const char* argv[] = {"drusel", name.c_str()};
  RunResult result = RunBrowser(console, ParseCommandLine(2, argv));
  EXPECT_EQ(result.exitCode, 2);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(FailureRow(*result.failure), "Unable to open " + name);
  // Standard error is told why, with the name as the locale shows it.
  const std::vector<std::string> notes = EndNotes(result, ParseCommandLine(2, argv));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind(PrintableFileName(name) + ": ", 0), 0u);
  EXPECT_EQ(console.keysRead, 0);
  EXPECT_EQ(console.RowText(0).substr(0, 14), "Unable to open");

  alarm(0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(UnreadableFile, AFolder) { ExpectOpenFailure(folder_.string()); }

TEST_F(UnreadableFile, AFifoWithNoWriter) {
  const std::string fifo = Path("pipe.doc");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ExpectOpenFailure(fifo);
}

TEST_F(UnreadableFile, PathsLongerThanTheSystemAllows) {
  // One name longer than a path may be, and a path of many folders.
  ExpectOpenFailure(std::string(PATH_MAX + 10, 'p'));
  std::string deep = folder_.string();
  while (deep.size() <= PATH_MAX) deep += "/" + std::string(200, 'd');
  ExpectOpenFailure(deep + "/x.doc");
  // A single component over the longest name.
  ExpectOpenFailure(Path(std::string(NAME_MAX + 1, 'n')));
}

TEST_F(UnreadableFile, NamesHoldingEscapeSequences) {
  const std::string escapes =
      "\x1b[2J\x1b]0;owned\x07\x9b"
      "31m\x1b[?1049l\r\n.doc";
  ExpectOpenFailure(Path(escapes));
  // The same name on a file that exists loads like any other.
  const std::string path = Write(escapes, kDocument);
  testing::FakeConsole console(25, {key::kEscape});
  const char* argv[] = {"drusel", path.c_str()};
  EXPECT_EQ(RunBrowser(console, ParseCommandLine(2, argv)).exitCode, 0);
  EXPECT_EQ(console.RowText(3).substr(0, 5), "Hello");
}

// Run as root, the test drops to another user in a child process, which then lacks the
// permission; as any other user it needs no child.
TEST_F(UnreadableFile, AFileWithoutReadPermission) {
  const std::string path = Write("secret.doc", kDocument);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  if (geteuid() != 0) {
    ExpectOpenFailure(path);
    return;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    if (open(path.c_str(), O_RDONLY) >= 0) _exit(101);  // still allowed: nothing to test
    ExpectOpenFailure(path);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 100 || WEXITSTATUS(status) == 101) {
    GTEST_SKIP() << "cannot run as a user without read permission (child status "
                 << WEXITSTATUS(status) << ")";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the open failure was not as expected as another user";
}

}  // namespace
}  // namespace drusel::hardening
