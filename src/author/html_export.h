#pragma once
// The author's web pages of a document (drusel --html DOC DIR): the document is loaded by
// the browser's own loader, then every node's page, the style sheet and index.html are
// written into the folder DIR, each file whole under a temporary name and then renamed.

#include <cstdio>

#include "document/document.h"

namespace drusel {

// Writes the pages of the loaded document into the folder, made when missing: each node's
// page (none for a node whose name an earlier node bears), the style sheet, and index.html
// last. Returns 0, or 2 when the folder cannot be made or a file cannot be written (the
// message, with the path and the system's reason, on err). Files of the folder that it
// does not name are left alone.
int ExportHtml(const Document& document, const char* folderPath, std::FILE* err);

// drusel --html DOC DIR: loads the document and exports it. Returns what ExportHtml returns;
// when the document cannot be loaded nothing is written and the status is the one --check
// gives: 2 when it cannot be opened, 1 when a table runs out, 3 when line memory does.
int RunHtml(const char* documentName, const char* folderPath, std::FILE* err);

}  // namespace drusel
