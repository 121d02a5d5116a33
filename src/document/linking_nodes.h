#pragma once
// Which nodes link to a node: the one rule behind the reader's "Linked from" list and the web
// pages' "Linked from" line. A node links to another when its page shows a link that leads
// there: a link on the lines from the node's first line up to its last (node_lines.h), so a
// node left open counts the links of the lines it runs on into, and a link outside every node
// is on no page. A link leads to the node that the browser opens for its target (the earliest
// of equal names); a link whose target no node bears leads nowhere. A node's links to itself
// do not count. Each node is listed once, in document order.

#include <cstdint>
#include <vector>

#include "document/document.h"

namespace drusel {

// For every node, by its index, the nodes that link to it.
std::vector<std::vector<int16_t>> NodesLinkingToEach(const Document& document);

// The nodes that link to node.
std::vector<int16_t> NodesLinkingTo(const Document& document, int16_t node);

}  // namespace drusel
