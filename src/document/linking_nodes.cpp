/*
 * Inverts the link table: each node's line range selects its slice of the links, each target name
 * is resolved to a node index, and the source node is appended to that target's list.
 */
#include "document/linking_nodes.h"

#include <algorithm>
#include <utility>

#include "document/node_lines.h"
#include "document/node_names.h"

namespace drusel {

std::vector<std::vector<int16_t>> NodesLinkingToEach(const Document& document) {
  const int nodeCount = document.nodeCount;
  std::vector<std::vector<int16_t>> linking(static_cast<size_t>(nodeCount));
  const NodeNames names(document);

  // The links are stored in the order of their lines.
  const LinkEntry* begin = document.links;
  const LinkEntry* end = document.links + document.linkCount;
  const std::vector<NodeLineRange> ranges = NodeLineRanges(document);
  for (int16_t from = 0; from < nodeCount; ++from) {
    const NodeLineRange& range = ranges[static_cast<size_t>(from)];
    // Searches the whole table for each node, because the range of a node left open can overlap
    // later ones.
    const LinkEntry* link = std::lower_bound(
        begin, end, range.first,
        [](const LinkEntry& entry, int32_t number) { return entry.line->Number() < number; });
    for (; link != end && link->line->Number() < range.end; ++link) {
      const int target = names.Find(link->target);
      if (target < 0 || target == from) continue;
      std::vector<int16_t>& list = linking[static_cast<size_t>(target)];
      // Sources come in ascending order, so a repeat can only be the last entry: node 0 linking
      // twice to node 2 adds 0 once.
      if (list.empty() || list.back() != from) list.push_back(from);
    }
  }
  return linking;
}

std::vector<int16_t> NodesLinkingTo(const Document& document, int16_t node) {
  if (node < 0 || node >= document.nodeCount) return {};
  // Computes the lists of all nodes, then moves one out of the temporary.
  return std::move(NodesLinkingToEach(document)[static_cast<size_t>(node)]);
}

}  // namespace drusel
