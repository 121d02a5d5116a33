/*
 * Builds a table of HTML forms once, during static initialization, then converts text by one
 * lookup per byte, so other files' static initializers must not rely on it.
 */
#include "author/html_text.h"

#include <cstring>

#include "page/code_page.h"

namespace drusel {

HtmlGlyphTable::HtmlGlyphTable() {
  for (int c = 0; c < 256; ++c) {
    std::string_view html;
    switch (c) {
      case '<':
        html = "&lt;";
        break;
      case '>':
        html = "&gt;";
        break;
      case '&':
        html = "&amp;";
        break;
      case '"':
        html = "&quot;";
        break;
      case '\'':
        html = "&#39;";
        break;
      default:
        html = Cp437ToUtf8(static_cast<uint8_t>(c));
    }
    // No terminator is copied, so length alone bounds the slot: '<' fills 4 of its 7 bytes.
    HtmlGlyph& glyph = glyphs_[static_cast<size_t>(c)];
    std::memcpy(glyph.bytes, html.data(), html.size());
    glyph.length = static_cast<uint8_t>(html.size());
  }
}

const HtmlGlyphTable kHtmlGlyphs;

void AppendHtmlText(std::string& out, std::string_view text) {
  for (char c : text) out += kHtmlGlyphs.View(static_cast<uint8_t>(c));
}

std::string HtmlText(std::string_view text) {
  std::string out;
  // Only a lower bound, since "a<b" grows from 3 bytes to 6.
  out.reserve(text.size());
  AppendHtmlText(out, text);
  return out;
}

}  // namespace drusel
