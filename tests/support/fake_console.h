#pragma once
// A console for tests: the real cell grid, keys from a list, and a record of what was asked.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "terminal/console.h"

namespace drusel::testing {

class FakeConsole final : public Console {
 public:
  explicit FakeConsole(int rows = 25, const std::vector<uint16_t>& keys = {}) : Console(rows) {
    AddKeys(keys);
  }

  void SetCursorPos(uint16_t column, uint16_t row) override {
    calls.push_back("SetCursorPos(" + std::to_string(column) + "," + std::to_string(row) + ")");
  }
  void HideCursor() override { calls.push_back("HideCursor"); }
  void ShowCursor() override { calls.push_back("ShowCursor"); }
  void SetVideoMode(int mode) override {
    calls.push_back("SetVideoMode(" + std::to_string(mode) + ")");
  }
  uint8_t GetLastRow() override {
    return static_cast<uint8_t>(lastRow ? *lastRow : screen_.Rows() - 1);
  }
  int GetColumns() override { return columns; }
  // Returns the listed keys in order; once they run out, ESC, so a loop always ends. A
  // mouse report in the list reads as an other key, as the terminal's does.
  uint16_t ReadKey() override {
    Input input = ReadInput();
    return input.IsKey() ? input.keyCode : key::kOther;
  }
  Input ReadInput() override {
    ++keysRead;
    calls.push_back("ReadKey");
    if (next_ < keys_.size()) return keys_[next_++];
    if (closeWhenKeysRunOut) throw Ending(*closeWhenKeysRunOut);
    return Input::Key(key::kEscape);
  }
  // A wake in the list (Input::Woken()) comes once the wake's moment has come (at most two
  // seconds on), as a real wait would give it.
  Input ReadInputOrWake(const Wake& wake) override {
    ++wakesAsked;
    if (next_ < keys_.size() && keys_[next_].IsWake() && wake.at) {
      const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      std::this_thread::sleep_until(std::min(*wake.at, latest));
    }
    return ReadInput();
  }
  // Records the programs the session asks to run (the editor), runs onProgram when it is set
  // (a test's stand-in for what the program does), and answers programResult.
  ProgramRun RunProgram(const std::vector<std::string>& argv) override {
    calls.push_back("RunProgram");
    programsRun.push_back(argv);
    if (onProgram) onProgram(argv);
    return programResult;
  }
  void SetMouseReports(bool on) override {
    calls.push_back(on ? "MouseReports(on)" : "MouseReports(off)");
  }
  void ParkCursor(uint16_t column, uint16_t row) override { parked = {column, row}; }
  void Present() override {
    ++presents;
    if (closeOnPresent) throw Ending(*closeOnPresent);
  }

  void AddKeys(const std::vector<uint16_t>& keys) {
    for (uint16_t code : keys) keys_.push_back(Input::Key(code));
  }
  void AddInput(const Input& input) { keys_.push_back(input); }

  // The characters of a row, character 0 shown as a blank.
  std::string RowText(int row) const {
    std::string text;
    for (int c = 0; c < kScreenColumns; ++c) {
      uint8_t ch = screen_.At(c, row).character;
      text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return text;
  }

  std::vector<std::string> calls;
  int keysRead = 0;
  // How many waits asked to be woken besides input.
  int wakesAsked = 0;
  int presents = 0;
  // Set to end the run from the next Present(), as a signal during loading does. Both are
  // the exit status the ending gives: 128 + N for signal N's, as a real console's ending does.
  std::optional<int> closeOnPresent;
  // Set to end the run, instead of answering ESC, once the keys have run out: the screen then
  // keeps what was drawn before the last wait.
  std::optional<int> closeWhenKeysRunOut;
  // What RunProgram was asked to run, what stands in for the program, and what it answers.
  std::vector<std::vector<std::string>> programsRun;
  std::function<void(const std::vector<std::string>&)> onProgram;
  ProgramRun programResult{true, 0, {}};

  // The ending whose exit status is status: the signal 128 below it.
  static ConsoleClosed Ending(int status) { return ConsoleClosed::BySignal(status - 128); }
  // Where the hidden cursor was last left (column, row).
  std::optional<std::pair<int, int>> parked;
  // The terminal's width, and its last row when it is smaller than the grid.
  int columns = kScreenColumns;
  std::optional<int> lastRow;

 private:
  std::vector<Input> keys_;
  size_t next_ = 0;
};

}  // namespace drusel::testing
