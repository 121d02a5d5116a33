#pragma once
// Code page 437, the character set of the cell grid, shown on a terminal: each byte as its
// Unicode glyph in UTF-8, or as an ASCII stand-in where the terminal is not UTF-8. Neither
// table ever yields a control character, so no byte of a document can steer the terminal.

#include <cstdint>
#include <string_view>

namespace drusel {

// How characters are sent to the terminal.
enum class Charset { kUtf8, kAscii };

// The UTF-8 bytes of the glyph of a code page 437 character. Character 0, the blank 0x20 and
// the non-breaking blank 0xFF are a plain space; 0x01-0x1F and 0x7F are the graphic glyphs
// (smileys, card suits, arrows, the house).
std::string_view Cp437ToUtf8(uint8_t character);

// A printable ASCII character (0x20-0x7E) that looks most like the glyph: letters without
// their accents, '+', '-', '|' and '=' for box drawing, '^' 'v' '<' '>' for arrows.
char Cp437ToAscii(uint8_t character);

// The glyph in the given charset.
std::string_view Cp437Glyph(uint8_t character, Charset charset);

// Whether the character shows as an empty cell (only its background colour is seen).
inline constexpr bool Cp437IsBlank(uint8_t character) {
  return character == 0x00 || character == 0x20 || character == 0xFF;
}

// The charset the user's locale asks for: UTF-8 when the first of LC_ALL, LC_CTYPE and LANG
// that is set names UTF-8, ASCII otherwise.
Charset CharsetFromLocale();

}  // namespace drusel
