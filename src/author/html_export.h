#pragma once
// The author's web pages of a document (drusel --html [--lang CODE] DOC DIR): the document is
// loaded by the browser's own loader, then the style sheet, every node's page with the single
// page beside them, the word index, the list of every node and, last, index.html are written
// into the folder DIR, each file under a temporary name and then renamed.

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "author/web_pages.h"
#include "document/document.h"

namespace drusel {

// Writes the pages of the loaded document into the folder, made when missing: drusel.css,
// each node's page (none for a node whose name an earlier node bears) and the single page
// beside them, the word index, the list of every node, and index.html (the start node's page,
// or the list without one) only once all the others are written. Returns 0; 2 when the folder
// cannot be made or a file cannot be written, 3 when memory runs out: the message, with the path
// and the system's reason, on err, and after a file has failed a line that says which files were
// written and which not. Files of the folder that it does not name are left alone.
// The node pages are made and written by pageWorkers threads beside the one that writes the
// other files and renames the pages into place (by default as many as the machine runs at
// once, up to 4; 0: all in this thread), to the same bytes.
inline constexpr size_t kWorkersForThisMachine = static_cast<size_t>(-1);
int ExportHtml(const Document& document, const char* folderPath, std::FILE* err,
               std::string_view language = kDefaultLanguage,
               size_t pageWorkers = kWorkersForThisMachine);

// drusel --html DOC DIR: loads the document and exports it, its pages' lang language (null:
// "en"). Returns what ExportHtml returns; 2 with a message when language is no language tag.
// When the document cannot be loaded nothing is written and the status is the one --check
// gives: 2 when it cannot be opened, 1 when a table runs out, 3 when line memory does.
int RunHtml(const char* documentName, const char* folderPath, std::FILE* err,
            const char* language = nullptr);

}  // namespace drusel
