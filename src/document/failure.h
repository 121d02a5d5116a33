#pragma once
// A hard failure: the run cannot go on. Thrown where it happens and caught once by the shell,
// which writes the message at column 0 of the window's top row (and the name, when there is
// one, at column 15), waits for a key when asked, gives the terminal back and exits.

#include <cstdint>
#include <string>

namespace drusel {

struct Failure {
  std::string message;
  uint8_t attribute;
  bool waitForKey;
  int exitCode;
  std::string name = {};  // shown at column 15 of the same row (the open failure's file name)
  // Why the file could not be opened or read, in the system's words; empty for the others.
  std::string reason = {};
};

inline constexpr int kNameColumn = 15;

}  // namespace drusel
