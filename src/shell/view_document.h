#pragma once
// The order of a run: load the document, open the start node, browse until ESC, release.

#include "display/console.h"
#include "browser/window.h"

namespace drusel {

// Loads documentName, makes startNodeName current and browses it in window. Returns 0 after
// ESC, 1 when no node bears the start node's name (no page is drawn then). Hard failures are
// thrown as Failure, a console that closes as ConsoleClosed; the document is released on
// every way out.
int ViewDocument(Console& console, Window& window, const char* documentName,
                 const char* startNodeName);

}  // namespace drusel
