#pragma once
// Every exit status a run of drusel ends with, by what ended it. Several reasons share a
// number: the name says why the run ended, the number is what the caller sees. The table of
// failure texts (page/failure_texts.h) gives each failure kind its status, and ExitStatusOf()
// picks it: the author's modes and the program end runs with them, the browser's terminal
// only says why a run ended. The document code, which only says what failed, cannot name them.

#include <csignal>

namespace drusel::exit_status {

// The browser.
inline constexpr int kQuit = 0;               // the user quit (ESC, or q with the reader's keys)
inline constexpr int kNoStartNode = 1;        // no node bears the start node's name
inline constexpr int kTableFailure = 1;       // a node, link or history table cannot be had
inline constexpr int kBandRefused = 1;        // the rows asked for make no usable band
inline constexpr int kNoTerminal = 1;         // standard input or output is no usable terminal
inline constexpr int kCannotOpen = 2;         // the document cannot be opened or read
inline constexpr int kUnknownOption = 2;      // DRUSEL_OPTIONS holds a word drusel does not know
inline constexpr int kLineMemoryFailure = 3;  // a line record, text or run list cannot be had

// A signal that ends a process by default ends the run with 128 + its number, the terminal
// given back; a terminal that goes away ends it as its hangup would.
inline constexpr int kSignalBase = 128;
constexpr int EndedBySignal(int signal) { return kSignalBase + signal; }
inline constexpr int kTerminalGone = EndedBySignal(SIGHUP);

// The author's modes (--check, --dump, --html) and --help, --version.
inline constexpr int kDone = 0;           // the mode did its work; --check found nothing
inline constexpr int kProblemsFound = 1;  // --check found one problem or more
inline constexpr int kNoSuchNode = 1;     // --dump DOCUMENT NODE: no node has that name
inline constexpr int kCannotWrite = 2;    // --html: the folder cannot be made or written
inline constexpr int kUsageError = 2;     // a mode's arguments do not fit it
inline constexpr int kOutputFailed = 2;   // a write to standard output failed
inline constexpr int kReaderGone = EndedBySignal(SIGPIPE);  // nobody reads the output any more

// An exception that no part of the run caught: memory for the program itself ran out (as
// the line memory failure), or anything else.
inline constexpr int kOutOfMemory = kLineMemoryFailure;
inline constexpr int kAbortedOtherwise = 1;

}  // namespace drusel::exit_status
