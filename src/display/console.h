#pragma once
// The one interface between the program and the device. The string writes go into the cell
// grid (Screen()); the other operations are what the terminal does, or what a test fakes.

#include <cstdint>

#include "display/text_screen.h"

namespace drusel {

// Key codes as a PC BIOS returns them: scan code in the high byte, character in the low byte.
namespace key {
inline constexpr uint16_t kEscape = 0x011B;
inline constexpr uint8_t kEnterScan = 0x1C;
inline constexpr uint8_t kUpScan = 0x48;
inline constexpr uint8_t kDownScan = 0x50;
inline constexpr uint8_t kLeftScan = 0x4B;
inline constexpr uint8_t kRightScan = 0x4D;
inline constexpr uint8_t kHomeScan = 0x47;
inline constexpr uint8_t kEndScan = 0x4F;
inline constexpr uint8_t kPageUpScan = 0x49;
inline constexpr uint8_t kPageDownScan = 0x51;
inline constexpr uint8_t kIndexChar = 'i';
inline constexpr uint8_t kContentsChar = 'c';
// Not a key: the terminal changed size (or came back after a suspend) and the page must be
// drawn again. It matches no command.
inline constexpr uint16_t kScreenChanged = 0x0000;

inline constexpr uint8_t Scan(uint16_t code) { return static_cast<uint8_t>(code >> 8); }
inline constexpr uint8_t Char(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }
}  // namespace key

// Thrown by a console when the run has to end at once: a signal that ends the program, or a
// terminal that went away. The shell gives the terminal back and exits with exitCode.
struct ConsoleClosed {
  int exitCode;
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
  // Shows the grid and waits for the next key; returns its key code.
  virtual uint16_t ReadKey() = 0;
  // Shows what the grid holds now; called while loading, so it may skip frames that come
  // too close together.
  virtual void Present() {}

 protected:
  TextScreen screen_;
};

}  // namespace drusel
