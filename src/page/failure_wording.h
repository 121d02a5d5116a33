#pragma once
// The one wording of a failure, for each way a mode shows it: the row the browser's page
// leaves (the top row of its window), the line on standard error that the author's modes and
// the program's end print, and the bottom row's words after a reload that did not happen.
// Names are made printable here (PrintableFileName) for standard error and the bottom row; the
// row of the page shows them as the page shows any text.

#include <cstdio>
#include <string>

#include "document/failure.h"
#include "page/printable_text.h"

namespace drusel {

// The top row as a load failure leaves it: the table's message, and the name from
// kNameColumn on. Empty for the kinds that leave no row.
std::string FailureRow(const Failure& failure);

// The failure's line for standard error, without "drusel: " and the newline:
//   kOpen             "cannot open NAME: REASON" ("cannot open NAME" without a reason)
//   the load's others "NAME: MESSAGE" (the table's message)
//   kNodeMissing      "NAME: no node is named "NODE"" (NODE being the reason)
//   kTerminalSettings "cannot use the terminal: REASON"
//   kUnknownOption    "DRUSEL_OPTIONS: unknown word "NAME" (known words: ...)", the word cut
//                     to its first kEchoedCharacters characters and "..."
//   kUsage            "usage: drusel FORM (drusel --help tells more)", NAME being the form
//   kNoSuchOption     "usage: drusel [DOCUMENT] ("NAME" is no option and names no file; ...)"
//   kNoLanguageTag    "--lang NAME: not a language tag (letters, digits and hyphens, ...)"
//   kOutputWrite      "cannot write the output: REASON" (or without ": REASON")
//   kOutOfMemory      "out of memory", " while writing NAME" with a name, "; REASON" with a
//                     reason
//   kNoTerminal, kBandRefused, kFolderWrite, kPlaceNotKept, kAborted: the reason as it is
//   kReaderGone, kEndedBySignal, kTerminalGone: empty; such an end is told by its status alone.
std::string FailureNote(const Failure& failure);

// The browser's line for standard error once it gave the whole screen back, which shows
// nothing of the run, without "drusel: ": "NAME: REASON" for kOpen, "NAME: no node is named
// "NODE"" for kNodeMissing, the note (FailureNote) for the others.
std::string ScreenEndNote(const Failure& failure);

// Prints "drusel: NOTE" and a newline on err, when the failure has a note.
void PrintFailure(const Failure& failure, std::FILE* err);

// The bottom row after a reload that failed: "Not reloaded: " and why, the system's reason for
// a file that cannot be opened or read, "no node named NODE" when the node to show is gone.
std::string ReloadNote(const Failure& failure);

}  // namespace drusel
