/*
 * Turns code page 437 text into UTF-8 for HTML, byte by byte, with five special characters
 * escaped; HtmlText wraps AppendHtmlText for callers that want a new string.
 */
#include "shell/html_text.h"

#include <cstdint>

#include "display/code_page.h"

namespace drusel {

void AppendHtmlText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += Cp437ToUtf8(static_cast<uint8_t>(c));
    }
  }
}

std::string HtmlText(std::string_view text) {
  std::string out;
  // Only a starting size: an ampersand alone grows from one byte to five.
  out.reserve(text.size());
  AppendHtmlText(out, text);
  return out;
}

}  // namespace drusel
