#pragma once
// Text of a document as HTML character data: each code page 437 byte as its Unicode glyph in
// UTF-8 (control bytes included, as the terminal shows them), and the five characters that
// HTML gives a meaning to written as character references, so that the text can stand
// between tags and inside an attribute value in double or single quotes.

#include <string>
#include <string_view>

namespace drusel {

void AppendHtmlText(std::string& out, std::string_view text);

std::string HtmlText(std::string_view text);

}  // namespace drusel
