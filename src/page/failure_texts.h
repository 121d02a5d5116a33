#pragma once
// The one table of the hard failures: for each kind, the message a run writes at column 0 of
// the window's top row (the author's modes print it on standard error), its attribute,
// whether the run waits for a key before it ends, its exit status, and the words a reload
// that fails with it gives. The browser's run and
// the author's modes both read it, so it sits in the layer they share.

#include <cstddef>
#include <cstdint>

#include "document/attributes.h"
#include "document/failure.h"
#include "page/exit_status.h"

namespace drusel {

struct FailureText {
  FailureKind kind;
  const char* message;
  uint8_t attribute;  // of the message and of the name
  bool waitsForKey;
  int exitStatus;
  // Why a reload of the document failed, for the bottom row: the document stays, so the
  // words say nothing of an end. The open failure gives the system's reason instead.
  const char* reloadReason;
};

// The failure's name (the document that cannot be opened) is written from this column of the
// message's row.
inline constexpr int kNameColumn = 15;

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

}  // namespace drusel
