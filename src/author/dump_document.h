#pragma once
// The author's print of pages (drusel --dump DOC [NODE]): a node's title row and its lines
// as the page shows them, as plain text for reading, grepping and printing.

#include <cstdint>
#include <cstdio>
#include <string>

#include "document/document.h"
#include "page/code_page.h"

namespace drusel {

// The node's page as text: its title row, then each of its lines from its first line to its
// end, as the browser draws them (markup gone, at most 80 characters, code page 437 in the
// charset), one per text line with trailing blanks trimmed. A node that no "@endnode"
// closes runs on into what follows, as its page does.
std::string DumpNode(const Document& document, int16_t nodeIndex, Charset charset);

// drusel --dump DOC [NODE]: the named node, or every node in document order with a blank
// line between two, on out. Returns 0; 1 when no node bears nodeName, 2 when the file cannot
// be opened (the message on err). nodeName may be null. Characters are shown in the charset
// of the user's locale.
int RunDump(const char* documentName, const char* nodeName, std::FILE* out, std::FILE* err);
int RunDump(const char* documentName, const char* nodeName, Charset charset, std::FILE* out,
            std::FILE* err);

}  // namespace drusel
