#pragma once
// Loading the document again from its file while it is read. The new document takes the old
// one's place only once it has loaded, and the reader's place goes over to it: the node by its
// name, the top line by its number within the node, the selected link where the node still
// has it, and the back history and the forward list as far as their nodes are still there.
// The old document is given back then; a load that fails leaves everything as it was.

#include <string>

#include "browser/forward_history.h"
#include "browser/marks.h"
#include "document/document.h"
#include "document/failure.h"
#include "page/position.h"

namespace drusel {

// Where view, a place in from, stands in to; false when to has no node of its name. The top
// line is the node's line of the same number, counted from the node's first line, but never
// past where scrolling stops for textRows rows (End's place). The selection is the node's
// link of the same target and the same count among the node's links to that target, while it
// stands on the top line or below; else the page's first link from the top line, as a page
// scrolled there selects.
bool CarryView(const Document& from, const ViewState& view, const Document& to, int textRows,
               ViewState& carried);

// The reader's place, carried over to the new document by a reload.
struct ReadingPlace {
  ViewState& view;
  History& history;
  ForwardHistory& forward;
  // The reader's marks, when there are any to carry (a mark whose node is gone goes).
  Marks* marks = nullptr;
};

// Loads fileName into a new document with document's memory source and ceiling and no
// progress shown, carries place over to it and puts it in document's place. When the shown
// node is gone, the new document opens at startNodeName from its first line. Returns why it
// did not (the load's failure, or kNodeMissing: no node to show), for the bottom row's
// ReloadNote(); nothing when it did. On failure nothing has changed.
MaybeFailure ReloadDocument(const char* fileName, const char* startNodeName, Document& document,
                            const ReadingPlace& place, int textRows);

}  // namespace drusel
