#pragma once
// Attribute bytes: the colour of a screen cell, background in the high four bits and
// foreground in the low four. The parser stores them in a line's runs and the table of
// failure texts gives them to its messages; the page view and the terminal show them.

#include <cstdint>

namespace drusel::attr {

inline constexpr uint8_t kText = 0x1F;          // white on blue: header, text, blank rows
inline constexpr uint8_t kHeaderKey = 0x13;     // cyan on blue: header key letters
inline constexpr uint8_t kTitle = 0x1A;         // light green on blue: title, "b" switch
inline constexpr uint8_t kItalic = 0x19;        // light blue on blue: "i" switch
inline constexpr uint8_t kLink = 0x1B;          // light cyan on blue: link text
inline constexpr uint8_t kSelectedLink = 0x4F;  // white on red
inline constexpr uint8_t kProgress = 0x07;      // light grey on black: progress, table failures
inline constexpr uint8_t kLineFailure = 0x04;   // red on black: line memory failures
inline constexpr uint8_t kOpenFailure = 0x0F;   // white on black: the open failure

}  // namespace drusel::attr
