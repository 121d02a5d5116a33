#pragma once
// Text from a document, made safe to print on a terminal for the author's modes: each byte
// through the code page 437 glyphs, as UTF-8 or as an ASCII stand-in, so that no byte of a
// document ever reaches the terminal as a control character.

#include <cstdio>
#include <string>
#include <string_view>

#include "display/code_page.h"
#include "document/failure.h"

namespace drusel {

// Appends the glyph of each byte of text; character 0 becomes a blank.
void AppendPrintable(std::string& out, std::string_view text, Charset charset);

std::string PrintableText(std::string_view text, Charset charset);

// A file name as given on the command line, printed as it stands but with every control
// byte replaced by '?' (the name is the user's, in the user's character set, not code page
// 437).
std::string PrintableFileName(std::string_view name);

// "DOC: no node is named "NODE"", both names as PrintableFileName() prints them.
std::string NoNodeNamed(std::string_view documentName, std::string_view nodeName);

// Says on err why an author's mode could not load the document, and returns the exit code.
int ReportLoadFailure(const Failure& failure, std::string_view printableName, std::FILE* err);

}  // namespace drusel
