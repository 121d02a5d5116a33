#pragma once
// The one interface between the program and the device. The string writes go into the cell
// grid (Screen()); the other operations are what the terminal does, or what a test fakes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/failure.h"
#include "page/text_screen.h"
#include "terminal/child_program.h"
#include "terminal/key_codes.h"

namespace drusel {

// A mouse report from the terminal: what was done and the cell it was done on (column and
// row counted from 0, as the grid counts them). It is an event of its own, never a key code.
struct MouseEvent {
  enum class Kind : uint8_t {
    kLeftPress,
    kWheelUp,
    kWheelDown,
    kOther,  // releases, other buttons, motion, presses with a modifier
  };
  Kind kind = Kind::kOther;
  uint16_t column = 0;
  uint16_t row = 0;
};

// What the user did: a key, or a mouse report.
struct Input {
  // kWake is no act of the user's: the wait for input was woken by something else it was
  // asked to wake for (a watched file, a message's time running out).
  enum class Kind : uint8_t { kKey, kMouse, kWake };
  Kind kind = Kind::kKey;
  uint16_t keyCode = 0;
  MouseEvent mouse{};

  bool IsKey() const { return kind == Kind::kKey; }
  bool IsMouse() const { return kind == Kind::kMouse; }
  bool IsWake() const { return kind == Kind::kWake; }

  static Input Key(uint16_t code) { return Input{Kind::kKey, code, {}}; }
  static Input Mouse(MouseEvent event) { return Input{Kind::kMouse, 0, event}; }
  static Input Woken() { return Input{Kind::kWake, 0, {}}; }
};

// What the wait for input wakes for besides input: a descriptor that becomes readable (-1 for
// none) and a moment (none for never). Whoever owns the descriptor reads what it holds.
struct Wake {
  int descriptor = -1;
  std::optional<std::chrono::steady_clock::time_point> at;

  bool Any() const { return descriptor >= 0 || at.has_value(); }
};

// Thrown by a console when the run has to end at once, with why: a signal that ends the
// program (FailureKind::kEndedBySignal and its number), or a terminal that went away
// (FailureKind::kTerminalGone). The program gives the terminal back and picks the exit status
// from it (ExitStatusOf).
struct ConsoleClosed {
  Failure why;

  static ConsoleClosed BySignal(int signal) {
    return ConsoleClosed{Failure{FailureKind::kEndedBySignal, {}, {}, signal}};
  }
  static ConsoleClosed TerminalGone() { return ConsoleClosed{Failure{FailureKind::kTerminalGone}}; }
};

class Console {
 public:
  explicit Console(int rows) : screen_(rows) {}
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen& Screen() { return screen_; }
  const TextScreen& Screen() const { return screen_; }

  virtual void SetCursorPos(uint16_t column, uint16_t row) = 0;
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  // Mode 3 gives the whole screen back cleared (the terminal leaves its alternate screen).
  virtual void SetVideoMode(int mode) = 0;
  // The number of the screen's last row (rows - 1), at most 255.
  virtual uint8_t GetLastRow() = 0;
  // The terminal's width in columns; the grid's 80 when the console does not know it.
  virtual int GetColumns() { return kScreenColumns; }
  // Asks for the characters typed beyond ASCII as code page 437 characters
  // (key::CodePageCharacter, key::kUntypable for one it lacks) instead of key::kOther.
  virtual void ReadCodePage437(bool /*on*/) {}
  // Shows the grid and waits for the next key; returns its key code.
  virtual uint16_t ReadKey() = 0;
  // As ReadKey, but a mouse report comes as what it is. A console without a mouse only has
  // keys.
  virtual Input ReadInput() { return Input::Key(ReadKey()); }
  // As ReadInput, but returns Input::Woken() once the wake's descriptor is readable or its moment
  // has come, when no input came first. A console that cannot wait for them only has input.
  virtual Input ReadInputOrWake(const Wake& /*wake*/) { return ReadInput(); }
  // Asks the terminal for mouse reports while the page is shown (off on every way out).
  virtual void SetMouseReports(bool /*on*/) {}
  // While the cursor is hidden, leaves it on this cell after every frame, so that a screen
  // reader or braille display that follows the cursor follows what it points at.
  virtual void ParkCursor(uint16_t /*column*/, uint16_t /*row*/) {}
  // Shows what the grid holds now; called while loading, so it may skip frames that come
  // too close together.
  virtual void Present() {}
  // Whether an input (a key, a mouse report, a signal) waits to be read, looked at without
  // waiting: a long search stops for it.
  virtual bool InputWaiting() { return false; }
  // Gives the terminal to another program (argv[0] looked up on PATH, nothing of argv read by
  // a shell) until it ends, then takes it back; the next frame draws the whole page again. A
  // console without a terminal to give starts nothing.
  virtual ProgramRun RunProgram(const std::vector<std::string>& /*argv*/) {
    return {false, 0, "there is no terminal to give it"};
  }

 protected:
  TextScreen screen_;
};

}  // namespace drusel
