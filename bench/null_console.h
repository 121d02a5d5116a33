#pragma once
// A console that shows nothing and reads no key, for the benchmarks that load a document
// as the browser does: the loader's progress goes into a one-row grid that nobody
// looks at.

#include <cstdint>

#include "terminal/console.h"

namespace drusel {

class NullConsole final : public Console {
 public:
  NullConsole() : Console(1) {}

  void SetCursorPos(uint16_t /*column*/, uint16_t /*row*/) override {}
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetVideoMode(int /*mode*/) override {}
  uint8_t GetLastRow() override { return 0; }
  // Nobody can answer: a failure that waits for a key goes on at once.
  uint16_t ReadKey() override { return key::kEscape; }
};

}  // namespace drusel
