#pragma once
// Loading a document: the tables and the history are taken, the file is read piece by piece
// through the reading layer and every piece goes to the line parser, with the progress shown
// on the window's top row. Every failure is thrown as a Failure after everything taken so
// far has been given back; the caller shows it (ShowFailure) and ends with its exit code.

#include <string_view>

#include "browser/view_state.h"
#include "browser/window.h"
#include "display/console.h"
#include "document/document.h"
#include "document/failure.h"

namespace drusel {

inline constexpr char kOpenFailureMessage[] = "Unable to open";

// Loads the named file (the name is used exactly as given) into a fresh or released
// document, and takes the history block of 20 entries. The document's memory source,
// memory ceiling and findings, if set, are kept.
void LoadDocument(const char* documentName, Document& document, History& history, Console& console,
                  const Window& window);

// The same, by the same rules, from bytes in memory; it never fails to open.
void LoadDocumentBytes(std::string_view bytes, Document& document, History& history,
                       Console& console, const Window& window);

// Gives back the link table, the node table, the history, then every line record. Harmless
// on a document already released.
void ReleaseDocument(Document& document, History& history);

// Writes the failure's message at column 0 of the window's top row (and its name at column
// 15), then waits for a key when the failure asks for it, or else shows the screen at once.
void ShowFailure(const Failure& failure, Console& console, const Window& window);

}  // namespace drusel
