#pragma once
// The author's list of node names (drusel --nodes DOC): every name that opens a node, one a
// line, for shell completion and scripts.

#include <cstdio>
#include <string>

#include "document/document.h"
#include "page/code_page.h"

namespace drusel {

// The names of the document's nodes in document order, each once (a name that an earlier
// node bears opens that node, so it is not named again), one a line, each character as
// --dump shows it in the charset.
std::string NodeList(const Document& document, Charset charset);

// drusel --nodes DOC: the list on out. Returns 0, or the load failure's status with its
// message on err (2 when the file cannot be opened).
int RunNodeList(const char* documentName, std::FILE* out, std::FILE* err);

}  // namespace drusel
