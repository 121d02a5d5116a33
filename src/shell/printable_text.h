#pragma once
// Text from a document, made safe to print on a terminal for the author's modes: each byte
// through the code page 437 glyphs, as UTF-8 or as an ASCII stand-in, so that no byte of a
// document ever reaches the terminal as a control character.

#include <string>
#include <string_view>

#include "display/code_page.h"

namespace drusel {

// UTF-8 when the locale's character set (LC_ALL, LC_CTYPE, LANG, as the C library resolves
// them) is UTF-8, ASCII otherwise. The process's own locale is left as it is.
Charset LocaleCharset();

// Appends the glyph of each byte of text; character 0 becomes a blank.
void AppendPrintable(std::string& out, std::string_view text, Charset charset);

std::string PrintableText(std::string_view text, Charset charset);

// A file name as given on the command line, printed as it stands but with every control
// byte replaced by '?' (the name is the user's, in the user's character set, not code page
// 437).
std::string PrintableFileName(std::string_view name);

}  // namespace drusel
