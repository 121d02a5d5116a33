#pragma once
// A failure: what went wrong, the name it concerns and why, in one value that every layer
// passes on and none words. Thrown where the run cannot go on (the document code throws the
// load's failures, with everything taken so far given back), returned where it can. The table
// of failure texts (page/failure_texts.h) gives each kind its message, attribute, wait and exit
// status, and page/failure_wording.h words it for each way a mode shows it.

#include <cstdint>
#include <optional>
#include <string>

namespace drusel {

enum class FailureKind : uint8_t {
  // The load of the document: the run cannot go on.
  kTableAllocation,  // the node, link or history table cannot be taken
  kOpen,             // the document cannot be opened or read
  kLineRecord,       // a line record cannot be taken
  kLineMemory,       // a line's text or run list cannot be stored
  kNodeTableFull,    // the node table cannot grow
  kLinkTableFull,    // the link table cannot grow
  // The run's other failures.
  kNodeMissing,       // no node bears the name (the start node, --dump's node)
  kNoTerminal,        // standard input or output is no terminal the browser can use
  kTerminalSettings,  // the terminal's settings cannot be read or set
  kBandRefused,       // the rows asked for make no usable window
  kUnknownOption,     // DRUSEL_OPTIONS holds a word drusel does not know
  kUsage,             // an author's mode was given arguments that do not fit its form
  kNoSuchOption,      // the first argument begins with "-" but is no option and names no file
  kNoLanguageTag,     // --html --lang was given something that is no language tag
  kOutputWrite,       // a write to standard output failed
  kFolderWrite,       // --html: the folder, or a file in it, cannot be made or written
  kReaderGone,        // nobody reads the standard output any more
  kEndedBySignal,     // a signal that ends a process ended the run
  kTerminalGone,      // the terminal went away (its input ended or failed, it takes no output)
  kPlaceNotKept,      // the place where the run ended cannot be written, or only without its lock
  kOutOfMemory,       // memory for the program itself ran out
  kAborted,           // anything else that nothing below caught
};

inline constexpr int kFailureKinds = 22;

struct Failure {
  FailureKind kind;
  // What the failure concerns: the document that cannot be opened or loaded (also for
  // kNodeMissing), the unknown word of DRUSEL_OPTIONS, the argument that is no option or no
  // language tag, the form of the mode (kUsage), the file being written when memory ran out
  // (kOutOfMemory).
  std::string name = {};
  // Why, in the system's words where the system said it (the open, the write, the terminal's
  // settings), or the sentence that says it (kNoTerminal, kBandRefused, kFolderWrite,
  // kPlaceNotKept, kAborted, what kOutOfMemory left undone); for kNodeMissing the name that no
  // node bears. Empty where the kind says all.
  std::string reason = {};
  // The signal that ended the run (kEndedBySignal); 0 for the others.
  int signal = 0;
  // kNodeMissing with the reader's keys: the name of a node near the one asked for, in the
  // document's code page 437, for "did you mean"; empty when there is none.
  std::string suggestion = {};
};

// What an operation that can fail returns: nothing when it did what it was asked, else why not.
using MaybeFailure = std::optional<Failure>;

}  // namespace drusel
