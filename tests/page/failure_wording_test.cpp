/*
 * Checks how one Failure is put into words for each place that can show it. The texts are built
 * from the failure's kind, its name and its reason, and PrintFailure sends the note for standard
 * error to a stream. The first test compares whole strings for every kind, the second uses names
 * that hold control characters, and the third reads back what was written to a stream.
 */
#include "page/failure_wording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "page/failure_texts.h"

namespace drusel {
namespace {

// Each kind as each way of showing it words it: the row a page leaves, the line on standard
// error (without "drusel: "), and the bottom row after a reload that failed.
TEST(FailureWording, EachKindInEachPlace) {
  // The strings are what FailureRow, FailureNote and ReloadNote must return, in that order. An
  // empty row or note is a real expectation, while a null reload means that ReloadNote is not
  // tried for the case.
  struct Case {
    Failure failure;
    const char* row;
    const char* note;
    const char* reload;
  };
  // A kind has several cases where its wording depends on which fields are filled. With a reason,
  // an open failure ends in ": No such file or directory"; without one the colon goes too, and the
  // reload text falls back to "cannot be opened".
  const Case cases[] = {
      {{FailureKind::kTableAllocation, "d.doc"},
       "Unable to allocate memory, exiting... 1d.doc",
       "d.doc: Unable to allocate memory, exiting... 1",
       "Not reloaded: no memory for its tables"},
      {{FailureKind::kOpen, "d.doc", "No such file or directory"},
       "Unable to open d.doc",
       "cannot open d.doc: No such file or directory",
       "Not reloaded: No such file or directory"},
      {{FailureKind::kOpen, "d.doc"},
       "Unable to open d.doc",
       "cannot open d.doc",
       "Not reloaded: cannot be opened"},
      {{FailureKind::kLineRecord},
       "Out of memory, exiting..",
       ": Out of memory, exiting..",
       "Not reloaded: no memory for its lines"},
      {{FailureKind::kLineMemory, "d"},
       "Cannot allocate line memory, exiting..d",
       "d: Cannot allocate line memory, exiting..",
       "Not reloaded: no memory for its lines"},
      {{FailureKind::kNodeTableFull, "d"},
       "Out of Node memory..d",
       "d: Out of Node memory..",
       "Not reloaded: more than 417 nodes"},
      {{FailureKind::kLinkTableFull, "d"},
       "Ran out of link memory..d",
       "d: Ran out of link memory..",
       "Not reloaded: more than 917 links"},
      {{FailureKind::kNodeMissing, "d.doc", "Start"},
       "",
       "d.doc: no node is named \"Start\"",
       "Not reloaded: no node named Start"},
      {{FailureKind::kNoTerminal, {}, "standard input is not a terminal"},
       "",
       "standard input is not a terminal",
       nullptr},
      {{FailureKind::kTerminalSettings, {}, "cannot set the terminal's settings: I/O error"},
       "",
       "cannot use the terminal: cannot set the terminal's settings: I/O error",
       nullptr},
      {{FailureKind::kBandRefused, {}, "the window needs at least 4 rows"},
       "",
       "the window needs at least 4 rows",
       nullptr},
      {{FailureKind::kUnknownOption, "colour"},
       "",
       "DRUSEL_OPTIONS: unknown word \"colour\" (known words: keys, mouse, watch, resume)",
       nullptr},
      {{FailureKind::kUsage, "--check DOCUMENT"},
       "",
       "usage: drusel --check DOCUMENT (drusel --help tells more)",
       nullptr},
      {{FailureKind::kNoSuchOption, "-x"},
       "",
       "usage: drusel [DOCUMENT] (\"-x\" is no option and names no file; drusel --help tells "
       "more)",
       nullptr},
      {{FailureKind::kNoLanguageTag, "en_GB"},
       "",
       "--lang en_GB: not a language tag (letters, digits and hyphens, as en or pt-BR)",
       nullptr},
      {{FailureKind::kOutputWrite, {}, "No space left on device"},
       "",
       "cannot write the output: No space left on device",
       nullptr},
      {{FailureKind::kOutputWrite}, "", "cannot write the output", nullptr},
      {{FailureKind::kFolderWrite, {}, "cannot make the folder out (Permission denied)"},
       "",
       "cannot make the folder out (Permission denied)",
       nullptr},
      {{FailureKind::kReaderGone}, "", "", nullptr},
      {{FailureKind::kEndedBySignal, {}, {}, 2}, "", "", nullptr},
      {{FailureKind::kTerminalGone}, "", "", nullptr},
      {{FailureKind::kPlaceNotKept, {}, "the place was not kept: x"},
       "",
       "the place was not kept: x",
       nullptr},
      {{FailureKind::kOutOfMemory}, "", "out of memory", nullptr},
      {{FailureKind::kOutOfMemory, "out/a.html"},
       "",
       "out of memory while writing out/a.html",
       nullptr},
      {{FailureKind::kOutOfMemory, {}, "no page is written"},
       "",
       "out of memory; no page is written",
       nullptr},
      {{FailureKind::kAborted, {}, "an unknown failure"}, "", "an unknown failure", nullptr},
  };
  // Some kinds have several cases, so the length of the list can't prove that each kind was tried.
  // Each is ticked off by its number instead, which needs the kinds to be numbered from 0 to
  // kFailureKinds - 1.
  bool tried[kFailureKinds] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    tried[static_cast<int>(c.failure.kind)] = true;
    EXPECT_EQ(FailureRow(c.failure), c.row);
    EXPECT_EQ(FailureNote(c.failure), c.note);
    if (c.reload != nullptr) {
      EXPECT_EQ(ReloadNote(c.failure), c.reload);
    }
  }
  for (int kind = 0; kind < kFailureKinds; ++kind) EXPECT_TRUE(tried[kind]) << kind;
}

// The row keeps the name at its column after a short message, and the names that reach the
// terminal through standard error or the bottom row carry no control character.
TEST(FailureWording, TheNameStandsAtItsColumnAndIsMadePrintable) {
  const Failure open{FailureKind::kOpen, "a\x1b[2Jb", "Permission denied"};
  // "Unable to open" has 14 characters, and one blank fills it up to kNameColumn, which is 15.
  // After a longer message the name follows at once, as in "Out of Node memory..d" above.
  EXPECT_EQ(FailureRow(open).substr(0, kNameColumn), "Unable to open ");
  EXPECT_EQ(FailureRow(open).substr(kNameColumn), "a\x1b[2Jb");  // the page shows it as text
  // The escape byte turns into one question mark and the printable "[2J" behind it stays, so the
  // terminal sees no control sequence.
  EXPECT_EQ(FailureNote(open), "cannot open a?[2Jb: Permission denied");
  // For a failed open this note leaves out the "cannot open" that FailureNote begins with.
  EXPECT_EQ(ScreenEndNote(open), "a?[2Jb: Permission denied");
  // The missing node's name travels in the reason field, so the reason has to be made printable as
  // well as the name.
  const Failure missing{FailureKind::kNodeMissing, "d", "N\x07"};
  EXPECT_EQ(ReloadNote(missing), "Not reloaded: no node named N?");
  EXPECT_EQ(ScreenEndNote(missing), "d: no node is named \"N?\"");
}

TEST(FailureWording, PrintFailureWritesOneLineOrNone) {
  char buffer[256] = {};
  std::FILE* err = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(err, nullptr);
  PrintFailure(Failure{FailureKind::kOpen, "x.doc", "Is a directory"}, err);
  // This kind has an empty note, so the call must add nothing to the stream, not even the prefix
  // or a newline.
  PrintFailure(Failure{FailureKind::kReaderGone}, err);
  // Closing flushes the stream into the buffer, so it has to come before the comparison.
  std::fclose(err);
  EXPECT_STREQ(buffer, "drusel: cannot open x.doc: Is a directory\n");
}

}  // namespace
}  // namespace drusel
