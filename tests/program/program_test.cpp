/*
 * Runs the browser against a fake console and checks what a run leaves behind: its exit status,
 * its failure, the cells it drew and the order of its console calls. The fixture writes each
 * document into a folder of its own, then passes an argument list through the real command line
 * parser to RunBrowser. A path alone gives the whole-screen form, while a node and rows give the
 * band form, which ends without resetting the screen. EndNotes is also checked on results made by
 * hand, since it needs only the result and the command line.
 */
#include "program/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "page/failure_texts.h"
#include "page/failure_wording.h"
#include "program/installed_guide.h"
#include "support/fake_console.h"
#include "support/progress_pace.h"

namespace drusel {
namespace {

using testing::FakeConsole;

class RunBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("drusel-program-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before its path is returned. Binary mode keeps the bytes as given. Callers hold the returned
  // string, because Run takes bare pointers into it.
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // The list is taken by value, so the program's name can be put in front as argument 0, where the
  // parser expects it, without changing the caller's list.
  RunResult Run(FakeConsole& console, std::vector<const char*> args) {
    args.insert(args.begin(), "drusel");
    return RunBrowser(console, ParseCommandLine(static_cast<int>(args.size()), args.data()));
  }

  std::filesystem::path folder_;
};

const char kDocument[] = "@node Main \"Welcome\"\nHello @{\"there\" link Main}\n@endnode\n";

TEST_F(RunBrowserTest, WholeScreenRunEndsWithCursorShownAndScreenReset) {
  std::string path = Write("doc", kDocument);
  FakeConsole console(25, {key::kEscape});
  RunResult result = Run(console, {path.c_str()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.failure);
  // The order matters: the cursor goes to the last row, 24 of 0 to 24, before it is shown, and the
  // mode is reset last of all.
  const std::vector<std::string> expected = {"HideCursor", "ReadKey", "SetCursorPos(0,24)",
                                             "ShowCursor", "SetVideoMode(3)"};
  EXPECT_EQ(console.calls, expected);
  EXPECT_EQ(console.RowText(1).substr(36, 7), "Welcome");
}

TEST_F(RunBrowserTest, BandRunKeepsThePageAndDrawsOnlyItsRows) {
  std::string path = Write("doc", kDocument);
  FakeConsole console(25, {key::kDown, key::kEscape});
  RunResult result = Run(console, {path.c_str(), "Main", "5", "20"});
  EXPECT_EQ(result.exitCode, 0);
  // No SetVideoMode here, since that would wipe the page the band is meant to keep. The cursor
  // still ends on the screen's last row, 24, and not on the band's, 20.
  const std::vector<std::string> expected = {"HideCursor", "ReadKey", "ReadKey",
                                             "SetCursorPos(0,24)", "ShowCursor"};
  EXPECT_EQ(console.calls, expected);
  EXPECT_EQ(console.RowText(5).substr(1, 6), "Drusel");
  EXPECT_EQ(console.RowText(8).substr(0, 5), "Hello");
  // The rows just outside the band of 5 to 20 and the outermost rows of the screen must stay
  // untouched.
  for (int row : {0, 4, 21, 24}) {
    for (int c = 0; c < kScreenColumns; ++c) EXPECT_FALSE(console.Screen().Written(c, row));
  }
}

TEST_F(RunBrowserTest, MissingStartNodeEndsWithOneAndNoPage) {
  std::string path = Write("doc", kDocument);
  FakeConsole console(25);
  RunResult result = Run(console, {path.c_str(), "Elsewhere", "0", "24"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(console.keysRead, 0);
  EXPECT_FALSE(console.Screen().Written(0, 0));

  // An empty document has no node to start from, so the whole-screen form fails with the same
  // status, and still resets the mode as its last call.
  std::string empty = Write("empty", "");
  FakeConsole other(25);
  EXPECT_EQ(Run(other, {empty.c_str()}).exitCode, 1);
  EXPECT_EQ(other.calls.back(), "SetVideoMode(3)");
}

// A node typed in UTF-8 opens in a document read as UTF-8, whose names are code page 437, in
// the band form and with -n; a document without the coding line is looked up by the bytes.
TEST_F(RunBrowserTest, NodeTypedInUtf8OpensInADocumentReadAsUtf8) {
  // The letter is C3 A9 in UTF-8 and 82 in code page 437. In the declared document the typed name
  // and the node's name both come to Caf plus 82 and match; in the plain one the typed bytes C3 A9
  // are compared with 82, so no node is found and the status is 1.
  const std::string nodes =
      "@node Main\nm\n@endnode\n@node Caf\xc3\xa9 \"Le caf\xc3\xa9\"\nhello\n@endnode\n";
  const std::string declared = Write("declared", "@remark coding: utf-8\n" + nodes);
  const std::string plain = Write("plain", "@node Caf\x82 \"Le caf\x82\"\nhello\n@endnode\n");
  for (const std::string& path : {declared, plain}) {
    SCOPED_TRACE(path);
    const int status = path == declared ? 0 : 1;
    FakeConsole band(25, {key::kEscape});
    EXPECT_EQ(Run(band, {path.c_str(), "Caf\xc3\xa9", "0", "24"}).exitCode, status);
    const char* args[] = {"drusel", "-n", "Caf\xc3\xa9", path.c_str()};
    FakeConsole whole(25, {key::kEscape});
    const RunResult result = RunBrowser(whole, ParseNodeCommandLine(4, args));
    EXPECT_EQ(result.exitCode, status);
    if (status == 0) {
      EXPECT_EQ(band.RowText(1).substr(36, 7), "Le caf\x82");
      EXPECT_EQ(whole.RowText(1).substr(36, 7), "Le caf\x82");
    } else {
      // How the name's last letter is written depends on the locale the tests run in.
      const std::vector<std::string> notes = EndNotes(result, ParseNodeCommandLine(4, args));
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_TRUE(notes[0].starts_with(path + ": no node is named \"Caf")) << notes[0];
    }
  }
}

TEST_F(RunBrowserTest, OpenFailureShowsTheNameAtColumn15OnTheTopRow) {
  const std::string path = "no-such-folder/absent.doc";
  FakeConsole console(25);
  RunResult result = Run(console, {path.c_str(), "Main", "7", "20"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(console.keysRead, 0);  // the open failure does not wait
  // The words fill columns 0 to 13 and column 14 is left blank, which puts the name at 15. Row 7
  // is the band's top row, not the screen's.
  EXPECT_EQ(console.RowText(7).substr(0, 14), "Unable to open");
  EXPECT_EQ(console.Screen().At(0, 7).attribute, attr::kOpenFailure);
  EXPECT_EQ(console.RowText(7).substr(15, path.size()), path);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(FailureRow(*result.failure), "Unable to open " + path);
  // The end steps are skipped: no cursor placed, no screen reset.
  for (const std::string& call : console.calls)
    EXPECT_EQ(call.find("SetVideoMode"), std::string::npos);
}

// Standard error gets what the screen given back does not show: in the whole-screen forms the
// open failure's reason (and the way to the guide when no document was named) and the missing
// start node; in the band, whose rows stay, only the refusal of the window.
TEST(EndNotes, TellWhatTheScreenGivenBackDoesNot) {
  const RunResult open{2, Failure{FailureKind::kOpen, "x.doc", "No such file or directory"}};
  const RunResult missing{1, Failure{FailureKind::kNodeMissing, "x.doc", "Start"}};
  const RunResult refused{1, Failure{FailureKind::kBandRefused, {}, "the window needs rows"}};
  // A default command line is the whole-screen form with no document named, so each variant below
  // changes just one field.
  CommandLine whole;  // no document named
  CommandLine named;
  named.documentNamed = true;
  CommandLine band;
  band.wholeScreen = false;
  const std::vector<std::string> guided = EndNotes(open, whole);
  // Both notes are indexed next, so a wrong count must stop the test first.
  ASSERT_EQ(guided.size(), 2u);
  EXPECT_EQ(guided[0], "x.doc: No such file or directory");
  EXPECT_EQ(guided[1], InstalledGuideNote(InstalledGuide()));
  EXPECT_EQ(EndNotes(open, named), std::vector<std::string>{"x.doc: No such file or directory"});
  EXPECT_EQ(EndNotes(missing, named),
            std::vector<std::string>{"x.doc: no node is named \"Start\""});
  EXPECT_TRUE(EndNotes(open, band).empty());
  EXPECT_TRUE(EndNotes(missing, band).empty());
  EXPECT_EQ(EndNotes(refused, band), std::vector<std::string>{"the window needs rows"});
  EXPECT_TRUE(EndNotes(RunResult{}, whole).empty());
}

TEST_F(RunBrowserTest, WindowOfFewerThanFourRowsIsRefusedBeforeAnythingIsDrawn) {
  std::string path = Write("doc", kDocument);
  FakeConsole console(25);
  // Row 30 is past the screen, whose last row is 24, so the window could hold only rows 22 to 24:
  // three, one short of the four it needs.
  RunResult result = Run(console, {path.c_str(), "Main", "22", "30"});
  EXPECT_EQ(result.exitCode, 1);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->kind, FailureKind::kBandRefused);
  EXPECT_NE(result.failure->reason.find("rows 0 to 24"), std::string::npos);
  for (int row = 0; row < 25; ++row) EXPECT_FALSE(console.Screen().Written(0, row));
}

TEST_F(RunBrowserTest, BottomRowPastTheScreenIsClamped) {
  std::string path = Write("doc", kDocument);
  FakeConsole console(10, {key::kEscape});
  // On ten rows a bottom of 200 becomes 9. The band from 2 to 9 then has eight rows, enough not to
  // be refused.
  RunResult result = Run(console, {path.c_str(), "Main", "2", "200"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(console.RowText(2).substr(1, 6), "Drusel");
  EXPECT_EQ(console.Screen().At(0, 9).attribute, attr::kText);  // the last text row, row 9
}

TEST_F(RunBrowserTest, ConsoleClosedWhileLoadingGivesTheDocumentBack) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line\n";
  std::string path = Write("long", "@node Main\n" + lines + "@endnode\n");
  FakeConsole console(25);
  // The first Present throws ConsoleClosed for signal 15, as 143 is 128 + 15. The exception leaves
  // Run in the middle of the load, so the memory held by then has to be released while the stack
  // unwinds.
  console.closeOnPresent = 143;
  EveryReportShown pace;
  try {
    Run(console, {path.c_str()});
    ADD_FAILURE() << "the run went on after the console closed";
  } catch (const ConsoleClosed& closed) {
    EXPECT_EQ(closed.why.kind, FailureKind::kEndedBySignal);
    EXPECT_EQ(ExitStatusOf(closed.why), 143);
  }
  // LeakSanitizer reports at exit any record, block or table the load kept.
  EXPECT_EQ(console.presents, 1);
}

}  // namespace
}  // namespace drusel
