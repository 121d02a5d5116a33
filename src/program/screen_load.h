#pragma once
// Loading a document on the window: the load's progress shown on the window's top row, the
// history bound to the table the load takes, and a hard failure's message on that row.

#include <string_view>

#include "document/document.h"
#include "document/failure.h"
#include "document/load_document.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

// Loads the named file as LoadDocument does, showing "Lines read: N" on the window's top row,
// and gives history an empty stack over the document's history table.
LoadResult LoadDocument(const char* documentName, Document& document, History& history,
                        Console& console, const Window& window, FindingSink* findings = nullptr);

// The same from bytes in memory.
LoadResult LoadDocumentBytes(std::string_view bytes, Document& document, History& history,
                             Console& console, const Window& window,
                             FindingSink* findings = nullptr);

// Gives the document back and leaves history empty.
void ReleaseDocument(Document& document, History& history);

// Writes the failure's message at column 0 of the window's top row (and its name at column
// 15) in its attribute, then waits for a key when its kind does, or else shows the screen at
// once; all of it as the table of failure texts says.
void ShowFailure(const Failure& failure, Console& console, const Window& window);

}  // namespace drusel
