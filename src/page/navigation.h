#pragma once
// Opening a node and selecting a link: the operations that move the browsing position.

#include <cstdint>

#include "document/document.h"
#include "document/failure.h"
#include "document/node_lookup.h"
#include "page/position.h"

namespace drusel {

// Makes the named node current: sets nodeIndex, firstLine, lastLine and selectedLink of view
// and returns nothing. Returns a kNodeMissing failure (the name as its reason, no document
// named) with view unchanged when no node bears the name. Leaves topLine to the caller.
MaybeFailure GoToNode(const Document& document, ViewState& view, const char* name);

// The same for a node named on the command line, looked up by FindNamedNode.
MaybeFailure GoToNamedNode(const Document& document, ViewState& view, const char* name);

// Makes the node at index current, as GoToNode does once the name is found.
void OpenNode(const Document& document, ViewState& view, int16_t index);

// The index of the first link that stands on line or below it, or the number of links (no
// link selected) when there is none.
int16_t FirstLinkFrom(const Document& document, const TextLine* line);

}  // namespace drusel
