#pragma once
// The order of a run: load the document, open the start node, browse until ESC, release.

#include "browser/reader_options.h"
#include "document/failure.h"
#include "page/window.h"
#include "program/kept_places.h"
#include "terminal/console.h"

namespace drusel {

// Loads documentName, makes startNodeName current and browses it in window. Returns nothing
// after ESC, a kNodeMissing failure (the document as its name, the start node's name as its
// reason) when no node bears the start node's name (no page is drawn then). Hard failures are
// thrown as Failure, a console that closes as ConsoleClosed; the document is released on
// every way out. The reader's options add their keymaps to the plain one; with keys, r loads
// the document again, and with watch every change of its file does.
// With places (DRUSEL_OPTIONS=resume), the document opens where its kept place says when
// resumeKept is true and one is kept for it, and the place where browsing ends (ESC, q, or a
// console that closes) is handed to places.
MaybeFailure ViewDocument(Console& console, Window& window, const char* documentName,
                          const char* startNodeName, const ReaderOptions& options = {},
                          PlaceKeeper* places = nullptr, bool resumeKept = false);

}  // namespace drusel
