#pragma once
// Text of a document as HTML character data: each code page 437 byte as its Unicode glyph in
// UTF-8 (control bytes included, as the terminal shows them), and the five characters that
// HTML gives a meaning to written as character references, so that the text can stand
// between tags and inside an attribute value in double or single quotes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace drusel {

// The HTML of each character, in fixed slots that a page can copy whole, since pages hold
// millions of characters.
struct HtmlGlyph {
  char bytes[7];  // at most 6 are used: "&quot;", or a 3-byte UTF-8 glyph
  uint8_t length;
};

class HtmlGlyphTable {
 public:
  HtmlGlyphTable();
  const HtmlGlyph& operator[](uint8_t character) const { return glyphs_[character]; }
  std::string_view View(uint8_t character) const {
    return {glyphs_[character].bytes, glyphs_[character].length};
  }

 private:
  std::array<HtmlGlyph, 256> glyphs_;
};

extern const HtmlGlyphTable kHtmlGlyphs;

void AppendHtmlText(std::string& out, std::string_view text);

std::string HtmlText(std::string_view text);

}  // namespace drusel
