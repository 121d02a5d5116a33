#pragma once
// Loading a document on the window: the load's progress shown on the window's top row, the
// history bound to the table the load takes, and a hard failure's message on that row.

#include <chrono>
#include <string_view>

#include "document/document.h"
#include "document/failure.h"
#include "document/load_document.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

// When the progress written into the screen's cells goes to the terminal: only once a load
// has run for shownAfter, so that a load that ends sooner shows its first page as its first
// screen, and from then on at most every `every` (the console then also looks at the
// signals). The clock is read at every reportsPerClockRead-th report (about a thousand lines
// by default), so that neither costs a load more than a small part of a per cent.
struct ProgressPace {
  std::chrono::milliseconds shownAfter{100};
  std::chrono::milliseconds every{10};
  int reportsPerClockRead = 16;
};
// The pace of every load that starts; a test that counts the frames sets {0, 0, 1}: every
// report is shown.
extern ProgressPace progressPace;

// Loads the named file as LoadDocument does, writing "Lines read: N" on the window's top row
// at every report and showing it at the pace above, and gives history an empty stack over
// the document's history table.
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
