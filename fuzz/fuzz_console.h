#pragma once
// A console for the fuzz targets: the real cell grid, keys from a list, and a hook that runs
// each time the browser waits for a key, when the page it has just drawn is complete. A key
// may also change the screen's height first, as a resized terminal does.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "terminal/console.h"

namespace drusel::fuzzing {

struct ScriptedKey {
  uint16_t code = 0;
  int resizeTo = 0;  // rows the screen takes before the key is read; 0: unchanged
};

class FuzzConsole final : public Console {
 public:
  FuzzConsole(int rows, std::vector<ScriptedKey> keys) : Console(rows), keys_(std::move(keys)) {}

  void SetCursorPos(uint16_t, uint16_t) override {}
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetVideoMode(int) override {}
  uint8_t GetLastRow() override { return static_cast<uint8_t>(screen_.Rows() - 1); }

  // Runs the hook, then returns the next key (ESC once the list is used up, so that every
  // key loop ends).
  uint16_t ReadKey() override {
    if (beforeKey) beforeKey();
    if (next_ >= keys_.size()) return key::kEscape;
    const ScriptedKey& scripted = keys_[next_++];
    if (scripted.resizeTo > 0) screen_.Resize(scripted.resizeTo);
    return scripted.code;
  }

  std::function<void()> beforeKey;

 private:
  std::vector<ScriptedKey> keys_;
  size_t next_ = 0;
};

}  // namespace drusel::fuzzing
