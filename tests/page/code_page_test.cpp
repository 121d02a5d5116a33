#include "page/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace drusel {
namespace {

// Decodes one UTF-8 character; -1 when the bytes are not exactly one well-formed character.
long DecodeOne(std::string_view bytes) {
  if (bytes.empty()) return -1;
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : 0;
  if (length == 0 || bytes.size() != length) return -1;
  long point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[i]);
    if (next >> 6 != 0x2) return -1;
    point = point << 6 | (next & 0x3F);
  }
  long minimum = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
  return point < minimum ? -1 : point;
}

TEST(CodePage, KnownGlyphs) {
  struct Glyph {
    uint8_t character;
    long point;
  };
  const Glyph glyphs[] = {
      {0x00, ' '},    {0x20, ' '},    {0xFF, ' '},    {'A', 'A'},     {'~', '~'},
      {0x01, 0x263A}, {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0x9B, 0x00A2}, {0xB3, 0x2502},
      {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
  };
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(DecodeOne(Cp437ToUtf8(g.character)), g.point) << int{g.character};
  }
}

// Whatever byte a document holds, what reaches the terminal is one printable character:
// never a C0 control, DEL, or a C1 control, in either charset.
TEST(CodePage, EveryByteBecomesOnePrintableCharacter) {
  for (int c = 0; c < 256; ++c) {
    uint8_t character = static_cast<uint8_t>(c);
    long point = DecodeOne(Cp437ToUtf8(character));
    ASSERT_GE(point, 0x20) << c;
    EXPECT_FALSE(point == 0x7F || (point >= 0x80 && point <= 0x9F)) << c;
    EXPECT_FALSE(point >= 0xD800 && point <= 0xDFFF) << c;

    char ascii = Cp437ToAscii(character);
    EXPECT_GE(ascii, 0x20) << c;
    EXPECT_LE(ascii, 0x7E) << c;
    EXPECT_EQ(Cp437Glyph(character, Charset::kAscii), std::string(1, ascii));
    EXPECT_EQ(Cp437Glyph(character, Charset::kUtf8), Cp437ToUtf8(character));
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(ascii, c);
    }
    EXPECT_EQ(Cp437IsBlank(character), point == ' ') << c;
  }
}

// The code point of each code page 437 byte as the C library's own converter has it, for
// the bytes it maps to glyphs; -1 where it maps none. Fails the test when the converter
// does not know code page 437.
std::vector<long> CodePointsByIconv() {
  iconv_t converter = iconv_open("UTF-32BE", "CP437");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "the C library's iconv lacks CP437";
  std::vector<long> points(256, -1);
  if (converter == reinterpret_cast<iconv_t>(-1)) return points;
  for (int c = 0; c < 256; ++c) {
    char in[1] = {static_cast<char>(c)};
    unsigned char out[8] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == 0 &&
        sizeof out - outLeft == 4) {
      points[c] = static_cast<long>(out[0]) << 24 | out[1] << 16 | out[2] << 8 | out[3];
    }
  }
  iconv_close(converter);
  return points;
}

// Every one of the 256 glyphs against a reference made elsewhere: the C library's CP437
// converter for the printable bytes, and for the bytes it reads as controls (0x01-0x1F and
// 0x7F) the PC's graphic glyphs, written out here from the code page's published chart. The
// three blanks are a plain space.
TEST(CodePage, EveryGlyphMatchesAnIndependentTable) {
  constexpr long kGraphicGlyphs[32] = {
      -1,     0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00-0x07
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08-0x0F
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10-0x17
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18-0x1F
  };
  constexpr long kHouse = 0x2302;  // 0x7F
  const std::vector<long> byIconv = CodePointsByIconv();
  for (int c = 0; c < 256; ++c) {
    long want = byIconv[c];
    if (c >= 0x01 && c <= 0x1F) {
      want = kGraphicGlyphs[c];
    } else if (c == 0x7F) {
      want = kHouse;
    } else if (Cp437IsBlank(static_cast<uint8_t>(c))) {
      want = ' ';
    } else {
      // The converter must give a glyph for every other byte, or the reference is not whole.
      ASSERT_GE(want, 0x20) << "iconv gave no glyph for " << c;
    }
    EXPECT_EQ(DecodeOne(Cp437ToUtf8(static_cast<uint8_t>(c))), want) << "byte " << c;
  }
}

TEST(CodePage, AsciiStandInsLookAlike) {
  EXPECT_EQ(Cp437ToAscii(0x18), '^');
  EXPECT_EQ(Cp437ToAscii(0x19), 'v');
  EXPECT_EQ(Cp437ToAscii(0x82), 'e');  // e acute
  EXPECT_EQ(Cp437ToAscii(0x9A), 'U');  // U umlaut
  EXPECT_EQ(Cp437ToAscii(0xB3), '|');
  EXPECT_EQ(Cp437ToAscii(0xC4), '-');
  EXPECT_EQ(Cp437ToAscii(0xCD), '=');
  EXPECT_EQ(Cp437ToAscii(0xC5), '+');
  EXPECT_EQ(Cp437ToAscii(0xDB), '#');
  EXPECT_EQ(Cp437ToAscii(0x00), ' ');
}

TEST(CodePage, CharsetFollowsTheFirstLocaleVariableSet) {
  struct Setting {
    const char* all;
    const char* ctype;
    const char* lang;
    Charset charset;
  };
  const Setting settings[] = {
      {nullptr, nullptr, "en_US.UTF-8", Charset::kUtf8},
      {nullptr, nullptr, "C.utf8", Charset::kUtf8},
      {nullptr, "C", "en_US.UTF-8", Charset::kAscii},
      {"de_DE.UTF-8", "C", nullptr, Charset::kUtf8},
      {"", "", "POSIX", Charset::kAscii},
      {nullptr, nullptr, nullptr, Charset::kAscii},
  };
  for (const Setting& s : settings) {
    for (auto [name, value] :
         {std::pair{"LC_ALL", s.all}, {"LC_CTYPE", s.ctype}, {"LANG", s.lang}}) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    }
    EXPECT_EQ(CharsetFromLocale(), s.charset)
        << (s.all ? s.all : "-") << " " << (s.ctype ? s.ctype : "-") << " "
        << (s.lang ? s.lang : "-");
  }
}

}  // namespace
}  // namespace drusel
