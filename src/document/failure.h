#pragma once
// A hard failure: the run cannot go on. Thrown where it happens, with everything taken so far
// given back, as what went wrong and the name it concerns; the document code knows nothing
// of how it is shown. The table of failure texts (page/failure_texts.h) gives each kind its
// message, attribute, wait and exit status.

#include <cstdint>
#include <string>

namespace drusel {

enum class FailureKind : uint8_t {
  kTableAllocation,  // the node, link or history table cannot be taken
  kOpen,             // the document cannot be opened or read
  kLineRecord,       // a line record cannot be taken
  kLineMemory,       // a line's text or run list cannot be stored
  kNodeTableFull,    // the node table cannot grow
  kLinkTableFull,    // the link table cannot grow
};

inline constexpr int kFailureKinds = 6;

struct Failure {
  FailureKind kind;
  std::string name = {};  // what the failure concerns (the document that cannot be opened)
  // Why the file could not be opened or read, in the system's words; empty for the others.
  std::string reason = {};
};

}  // namespace drusel
