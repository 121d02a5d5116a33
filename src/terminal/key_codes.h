#pragma once
// Key codes as a PC BIOS returns them: the scan code in the high byte, the character in the
// low byte (0 for keys without one). Every key code the program knows is named here, and
// only here: the decoder builds them from a terminal's bytes, the keymaps and the line editor
// test them, and the tests send them by these names.

#include <array>
#include <cstddef>
#include <cstdint>

namespace drusel::key {

inline constexpr uint16_t Code(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}
inline constexpr uint8_t Scan(uint16_t code) { return static_cast<uint8_t>(code >> 8); }
inline constexpr uint8_t Char(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }

// The scan codes that the browsing keys are told by, whatever character comes with them (so
// the keypad acts as the cursor keys with Num Lock on or off).
inline constexpr uint8_t kEnterScan = 0x1C;
inline constexpr uint8_t kUpScan = 0x48;
inline constexpr uint8_t kDownScan = 0x50;
inline constexpr uint8_t kLeftScan = 0x4B;
inline constexpr uint8_t kRightScan = 0x4D;
inline constexpr uint8_t kHomeScan = 0x47;
inline constexpr uint8_t kEndScan = 0x4F;
inline constexpr uint8_t kPageUpScan = 0x49;
inline constexpr uint8_t kPageDownScan = 0x51;
// The characters that the two letter commands are told by, lower case only.
inline constexpr uint8_t kIndexChar = 'i';
inline constexpr uint8_t kContentsChar = 'c';

// The US-layout scan code of each printable ASCII character (0x20-0x7E).
inline constexpr std::array<uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A-G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P-W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

inline constexpr bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }
inline constexpr uint8_t PrintableScan(uint8_t byte) { return kPrintableScan[byte - 0x20]; }
// The code of a printable character's key, as the keyboard sends it.
inline constexpr uint16_t Typed(char character) {
  const auto byte = static_cast<uint8_t>(character);
  return Code(PrintableScan(byte), byte);
}
// Ctrl with a letter: the letter's scan code with the control character.
inline constexpr uint16_t Ctrl(char letter) {
  const auto byte = static_cast<uint8_t>(letter | 0x20);
  return Code(PrintableScan(byte), static_cast<uint8_t>(byte - 'a' + 1));
}

// Alt with a printable key: its scan code without a character.
inline constexpr uint16_t Alt(char character) {
  return Code(PrintableScan(static_cast<uint8_t>(character)), 0);
}

// Whole codes.
inline constexpr uint16_t kEscape = 0x011B;
inline constexpr uint16_t kEnter = Code(kEnterScan, '\r');
inline constexpr uint16_t kCtrlEnter = Code(kEnterScan, '\n');
inline constexpr uint16_t kBackspace = 0x0E08;
inline constexpr uint16_t kTab = 0x0F09;
inline constexpr uint16_t kShiftTab = 0x0F00;
inline constexpr uint16_t kCtrlAt = 0x0300;  // Ctrl-2 on the PC
inline constexpr uint16_t kCtrlBackslash = 0x2B1C;
inline constexpr uint16_t kCtrlRightBracket = 0x1B1D;
inline constexpr uint16_t kCtrlCaret = 0x071E;
inline constexpr uint16_t kCtrlUnderscore = 0x0C1F;
inline constexpr uint16_t kCtrlU = Ctrl('u');
inline constexpr uint16_t kCtrlW = Ctrl('w');

// The keys that a terminal names by an escape sequence, plain, with Ctrl and with Alt.
enum class Named {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab,
  kNone
};

struct NamedCodes {
  uint16_t plain;
  uint16_t ctrl;
  uint16_t alt;
};

// A key or sequence that has no PC code here (an unknown escape sequence, a non-ASCII
// character, a bracketed-paste marker). Its scan code and character match no command.
inline constexpr uint16_t kOther = 0xFFFF;

// A character typed beyond ASCII, once the decoder is asked to read them
// (KeyDecoder::ReadCodePage437): one that code page 437 has is that character with no scan
// code, as the PC's Alt and keypad entry gives it; one it lacks is kUntypable.
inline constexpr uint16_t CodePageCharacter(uint8_t character) { return Code(0, character); }
inline constexpr bool IsCodePageCharacter(uint16_t code) {
  return Scan(code) == 0 && Char(code) >= 0x80;
}
inline constexpr uint16_t kUntypable = 0xFFFD;

inline constexpr std::array<NamedCodes, static_cast<std::size_t>(Named::kNone)> kNamedCodes = {{
    {0x4800, 0x8D00, 0x9800},  // Up
    {0x5000, 0x9100, 0xA000},  // Down
    {0x4D00, 0x7400, 0x9D00},  // Right
    {0x4B00, 0x7300, 0x9B00},  // Left
    {0x4700, 0x7700, 0x9700},  // Home
    {0x4F00, 0x7500, 0x9F00},  // End
    {0x4900, 0x8400, 0x9900},  // PgUp
    {0x5100, 0x7600, 0xA100},  // PgDn
    {0x5200, 0x9200, 0xA200},  // Insert
    {0x5300, 0x9300, 0xA300},  // Delete
    {0x3B00, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x6200, 0x6C00},  // F5
    {0x4000, 0x6300, 0x6D00},  // F6
    {0x4100, 0x6400, 0x6E00},  // F7
    {0x4200, 0x6500, 0x6F00},  // F8
    {0x4300, 0x6600, 0x7000},  // F9
    {0x4400, 0x6700, 0x7100},  // F10
    {0x8500, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8A00, 0x8C00},  // F12
    {kShiftTab, kOther, kOther},
}};

inline constexpr const NamedCodes& CodesOf(Named named) {
  return kNamedCodes[static_cast<std::size_t>(named)];
}
inline constexpr uint16_t kUp = CodesOf(Named::kUp).plain;
inline constexpr uint16_t kDown = CodesOf(Named::kDown).plain;
inline constexpr uint16_t kRight = CodesOf(Named::kRight).plain;
inline constexpr uint16_t kLeft = CodesOf(Named::kLeft).plain;
inline constexpr uint16_t kHome = CodesOf(Named::kHome).plain;
inline constexpr uint16_t kEnd = CodesOf(Named::kEnd).plain;
inline constexpr uint16_t kPageUp = CodesOf(Named::kPageUp).plain;
inline constexpr uint16_t kPageDown = CodesOf(Named::kPageDown).plain;
inline constexpr uint16_t kInsert = CodesOf(Named::kInsert).plain;
inline constexpr uint16_t kDelete = CodesOf(Named::kDelete).plain;
inline constexpr uint16_t kF1 = CodesOf(Named::kF1).plain;
inline constexpr uint16_t kF12 = CodesOf(Named::kF12).plain;
inline constexpr uint16_t kCtrlUp = CodesOf(Named::kUp).ctrl;
inline constexpr uint16_t kAltUp = CodesOf(Named::kUp).alt;
inline constexpr uint16_t kAltLeft = CodesOf(Named::kLeft).alt;
inline constexpr uint16_t kAltRight = CodesOf(Named::kRight).alt;
inline constexpr uint16_t kCtrlRight = CodesOf(Named::kRight).ctrl;

// The keypad in application mode, as the PC reports it with Num Lock on: its digits carry
// the scan codes of the cursor keys they stand on.
inline constexpr uint16_t kKeypadEnter = kEnter;
inline constexpr uint16_t kKeypadStar = 0x372A;
inline constexpr uint16_t kKeypadPlus = 0x4E2B;
inline constexpr uint16_t kKeypadMinus = 0x4A2D;
inline constexpr uint16_t kKeypadPoint = 0x532E;
inline constexpr uint16_t kKeypadSlash = 0x352F;
inline constexpr std::array<uint16_t, 10> kKeypadDigits = {
    0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939,
};

// Not a key: the terminal changed size (or came back after a suspend) and the page must be
// drawn again. It matches no command.
inline constexpr uint16_t kScreenChanged = 0x0000;

// The codes that stand for no key on a keyboard are all different.
static_assert(kOther != kUntypable && kScreenChanged != kUntypable);

}  // namespace drusel::key
