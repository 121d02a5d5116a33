#pragma once
// Text from a document, made safe to print on a terminal for the author's modes: each byte
// through the code page 437 glyphs, as UTF-8 or as an ASCII stand-in, so that no byte of a
// document ever reaches the terminal as a control character.

#include <string>
#include <string_view>

#include "page/code_page.h"

namespace drusel {

// Appends the glyph of each byte of text; character 0 becomes a blank.
void AppendPrintable(std::string& out, std::string_view text, Charset charset);

std::string PrintableText(std::string_view text, Charset charset);

// A name the user gave (a file name, a node name on the command line), echoed in a message:
// it is in the user's character set, not code page 437. In a UTF-8 locale its valid UTF-8
// characters stand as they are, except the controls (C0, DEL and the C1 range U+0080 to
// U+009F, one of which an 8-bit terminal takes for CSI), which become '?', as does every byte
// that is not part of a valid character. In any other locale every control byte and every
// byte from 0x80 becomes '?'.
std::string PrintableFileName(std::string_view name);
std::string PrintableFileName(std::string_view name, Charset charset);

// A word the user gave that a message echoes (a DRUSEL_OPTIONS word, a --lang value, a node
// name), as PrintableFileName() prints it and cut to its first kEchoedCharacters characters
// and "..." when longer, so that a word of any length gives a line that can be read. The cut
// counts a UTF-8 lead byte or a byte of its own as a character, so it never splits one.
inline constexpr size_t kEchoedCharacters = 40;
std::string EchoedWord(std::string_view word);

// "DOC: no node is named "NODE"", both names as PrintableFileName() prints them, the node's
// cut as EchoedWord() cuts it.
std::string NoNodeNamed(std::string_view documentName, std::string_view nodeName);

}  // namespace drusel
