#include "page/code_page.h"

#include <array>
#include <cstdlib>
#include <string>

#include "document/ascii_case.h"
#include "document/code_page_437.h"
#include "document/utf8.h"

namespace drusel {

namespace {

// The ASCII stand-in of each character, in byte order.
constexpr std::string_view kAscii =
    // 0x00-0x1F: blank, faces, suits, bullets, symbols, arrows and triangles
    " oo****o#o#mfdd*><|!PS_|^v><L-^v"
    // 0x20-0x7E, and the house at 0x7F
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    // 0x80-0x9F: accented letters, currency
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    // 0xA0-0xAF
    "aiounNao?--%%!<>"
    // 0xB0-0xDF: shades, box drawing, blocks
    "###||||+++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    // 0xE0-0xFF: Greek letters and mathematical signs; the non-breaking blank
    "aBGpSsutFTOd8fen=+><||/~o..vn2# ";

struct Utf8Glyph {
  char bytes[4] = {};
  uint8_t length = 0;
};

// Each character's glyph in UTF-8. The blanks 0x00 and 0xFF are sent as a plain space so
// that every terminal draws them one cell wide.
constexpr std::array<Utf8Glyph, 256> BuildUtf8Table() {
  std::array<Utf8Glyph, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const char32_t shown = Cp437IsBlank(static_cast<uint8_t>(i)) ? U' ' : kCp437Characters[i];
    table[i].length = static_cast<uint8_t>(EncodeUtf8(shown, table[i].bytes));
  }
  return table;
}

constexpr std::array<Utf8Glyph, 256> kUtf8 = BuildUtf8Table();

static_assert(kAscii.size() == 256, "one ASCII stand-in per character");

bool NamesUtf8(std::string value) {
  for (char& c : value) c = LowerAscii(c);
  return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
}

}  // namespace

std::string_view Cp437ToUtf8(uint8_t character) {
  const Utf8Glyph& glyph = kUtf8[character];
  return std::string_view(glyph.bytes, glyph.length);
}

char Cp437ToAscii(uint8_t character) { return kAscii[character]; }

std::string_view Cp437Glyph(uint8_t character, Charset charset) {
  if (charset == Charset::kUtf8) return Cp437ToUtf8(character);
  return std::string_view(&kAscii[character], 1);
}

Charset CharsetFromLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      return NamesUtf8(value) ? Charset::kUtf8 : Charset::kAscii;
    }
  }
  return Charset::kAscii;
}

}  // namespace drusel
