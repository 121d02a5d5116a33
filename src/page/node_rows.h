#pragma once
// The rows of a node's page as the page view draws them, for the whole node and not only its
// first page: the title row, then one row for each of the node's lines up to its end. The
// author's modes that print or publish a node read its rows here, so they show exactly what
// the browser shows.

#include <cstdint>
#include <functional>

#include "document/document.h"
#include "page/text_screen.h"

namespace drusel {

// Calls visit for the title row (line null), then for each line of the node, in order, with
// the 80 cells that the page shows for it; no link is selected. A node that no "@endnode"
// closes runs on into what follows, as its page does.
void ForEachNodeRow(const Document& document, int16_t nodeIndex,
                    const std::function<void(const TextLine* line, const Cell* cells)>& visit);

}  // namespace drusel
