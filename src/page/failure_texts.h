#pragma once
// The one table of the failures: for each kind, the message a run writes at column 0 of the
// window's top row when the load fails (the author's modes print it on standard error), its
// attribute, whether the run waits for a key before it ends, its exit status, and the words a
// reload that fails with it gives. The browser's run, its terminal's end and the author's
// modes all read it, so it sits in the layer they share; page/failure_wording.h words a
// failure from it.

#include <cstddef>
#include <cstdint>

#include "document/attributes.h"
#include "document/failure.h"
#include "page/exit_status.h"

namespace drusel {

struct FailureText {
  FailureKind kind;
  // The top row's message; null for the kinds that never end a run on its page.
  const char* message;
  uint8_t attribute;  // of the message and of the name
  bool waitsForKey;
  int exitStatus;  // kEndedBySignal: exit_status::EndedBySignal(the signal) instead
  // Why a reload of the document failed, for the bottom row: the document stays, so the
  // words say nothing of an end. The open failure gives the system's reason instead; null
  // for the kinds a reload never meets.
  const char* reloadReason;
};

// The failure's name (the document that cannot be opened) is written from this column of the
// message's row.
inline constexpr int kNameColumn = 15;

static_assert(exit_status::kNoStartNode == exit_status::kNoSuchNode);

inline constexpr FailureText kFailureTexts[kFailureKinds] = {
    {FailureKind::kTableAllocation, "Unable to allocate memory, exiting... 1", attr::kProgress,
     true, exit_status::kTableFailure, "no memory for its tables"},
    {FailureKind::kOpen, "Unable to open", attr::kOpenFailure, false, exit_status::kCannotOpen,
     "cannot be opened"},
    {FailureKind::kLineRecord, "Out of memory, exiting..", attr::kLineFailure, true,
     exit_status::kLineMemoryFailure, "no memory for its lines"},
    {FailureKind::kLineMemory, "Cannot allocate line memory, exiting..", attr::kLineFailure, true,
     exit_status::kLineMemoryFailure, "no memory for its lines"},
    {FailureKind::kNodeTableFull, "Out of Node memory..", attr::kProgress, false,
     exit_status::kTableFailure, "more than 417 nodes"},
    {FailureKind::kLinkTableFull, "Ran out of link memory..", attr::kProgress, false,
     exit_status::kTableFailure, "more than 917 links"},
    // No page is drawn: the start node's run ends before one, the reload words its own. The
    // browser's missing start node and --dump's missing node end alike.
    {FailureKind::kNodeMissing, nullptr, 0, false, exit_status::kNoStartNode, nullptr},
    {FailureKind::kNoTerminal, nullptr, 0, false, exit_status::kNoTerminal, nullptr},
    {FailureKind::kTerminalSettings, nullptr, 0, false, exit_status::kNoTerminal, nullptr},
    {FailureKind::kBandRefused, nullptr, 0, false, exit_status::kBandRefused, nullptr},
    {FailureKind::kUnknownOption, nullptr, 0, false, exit_status::kUnknownOption, nullptr},
    {FailureKind::kUsage, nullptr, 0, false, exit_status::kUsageError, nullptr},
    {FailureKind::kNoSuchOption, nullptr, 0, false, exit_status::kUsageError, nullptr},
    {FailureKind::kNoLanguageTag, nullptr, 0, false, exit_status::kUsageError, nullptr},
    {FailureKind::kOutputWrite, nullptr, 0, false, exit_status::kOutputFailed, nullptr},
    {FailureKind::kFolderWrite, nullptr, 0, false, exit_status::kCannotWrite, nullptr},
    {FailureKind::kReaderGone, nullptr, 0, false, exit_status::kReaderGone, nullptr},
    {FailureKind::kEndedBySignal, nullptr, 0, false, exit_status::kSignalBase, nullptr},
    {FailureKind::kTerminalGone, nullptr, 0, false, exit_status::kTerminalGone, nullptr},
    // Said once the run has ended; its exit status stands.
    {FailureKind::kPlaceNotKept, nullptr, 0, false, exit_status::kQuit, nullptr},
    {FailureKind::kOutOfMemory, nullptr, 0, false, exit_status::kOutOfMemory, nullptr},
    {FailureKind::kAborted, nullptr, 0, false, exit_status::kAbortedOtherwise, nullptr},
};

constexpr const FailureText& FailureTextOf(FailureKind kind) {
  return kFailureTexts[static_cast<size_t>(kind)];
}

constexpr bool EveryKindAtItsPlace() {
  for (int i = 0; i < kFailureKinds; ++i) {
    if (static_cast<int>(kFailureTexts[i].kind) != i) return false;
  }
  return true;
}
static_assert(EveryKindAtItsPlace(), "the table holds each failure kind at its own index");

// The exit status a run that ends with the failure ends with.
constexpr int ExitStatusOf(const Failure& failure) {
  if (failure.kind == FailureKind::kEndedBySignal) {
    return exit_status::EndedBySignal(failure.signal);
  }
  return FailureTextOf(failure.kind).exitStatus;
}

}  // namespace drusel
