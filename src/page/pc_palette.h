#pragma once
// The 16 colours of the PC text palette, in PC order: each with the ANSI colour that a
// terminal shows for it and the red, green and blue that the PC's own screen shows. The
// terminal output and the web pages both take their colours from this one table.

#include <array>
#include <cstdint>
#include <string_view>

namespace drusel {

struct PcColour {
  std::string_view name;  // lower case, words joined by '-': "light-cyan"
  // ANSI colour 0-7 of the same hue. PC and ANSI swap blue with red and cyan with brown;
  // PC 8-15 are the bright half of 0-7.
  uint8_t ansi;
  uint32_t rgb;  // 0xRRGGBB
};

inline constexpr std::array<PcColour, 16> kPcPalette = {{
    {"black", 0, 0x000000},
    {"blue", 4, 0x0000AA},
    {"green", 2, 0x00AA00},
    {"cyan", 6, 0x00AAAA},
    {"red", 1, 0xAA0000},
    {"magenta", 5, 0xAA00AA},
    {"brown", 3, 0xAA5500},
    {"light-grey", 7, 0xAAAAAA},
    {"dark-grey", 0, 0x555555},
    {"light-blue", 4, 0x5555FF},
    {"light-green", 2, 0x55FF55},
    {"light-cyan", 6, 0x55FFFF},
    {"light-red", 1, 0xFF5555},
    {"light-magenta", 5, 0xFF55FF},
    {"yellow", 3, 0xFFFF55},
    {"white", 7, 0xFFFFFF},
}};

// The colours of an attribute byte: foreground in the low four bits, background in bits 4-6
// (no attribute sets the blink bit 7, and a background shows only the dark half).
inline constexpr int ForegroundColour(uint8_t attribute) { return attribute & 0x0F; }
inline constexpr int BackgroundColour(uint8_t attribute) { return (attribute >> 4) & 0x07; }

// The SGR numbers of a PC colour: foreground 0-7 as 30-37 and 8-15 as 90-97, background as
// 40-47.
inline constexpr int ForegroundSgr(int pc) {
  return (pc < 8 ? 30 : 90) + kPcPalette[static_cast<size_t>(pc)].ansi;
}
inline constexpr int BackgroundSgr(int pc) {
  return 40 + kPcPalette[static_cast<size_t>(pc & 7)].ansi;
}

}  // namespace drusel
