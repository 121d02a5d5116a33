#pragma once
// Which lines are a node's. A node's lines run from its first line, following Next, up to its
// last line: the first line, counting from the first itself, that closes a page, which is the
// empty record an end directive marks, or the tail when nothing closes the node. The last line
// carries no text to show; the lines before it are what the node's page shows, row by row.
// Every walk over a node's lines (the page, the reader's page, the node's rows in the author's
// modes, opening a node, the search) stops where this says.

#include <cstdint>
#include <vector>

#include "document/document.h"

namespace drusel {

// Whether line closes what a page shows: it is end-marked, or it is the tail.
inline bool ClosesNode(const TextLine* line) {
  return line->EndMark() == kEndMark || line->Next() == nullptr;
}

// The last line of the node whose lines start at first.
inline const TextLine* LastLineOfNode(const TextLine* first) {
  const TextLine* line = first;
  while (!ClosesNode(line)) line = line->Next();
  return line;
}

// The numbers of the lines a node's page shows: from its first line up to, not including, end,
// the number of its last line. A page that reaches the next node's first line (a node left
// open) stops where that one does.
struct NodeLineRange {
  int32_t first = 0;
  int32_t end = 0;
};

// The range of every node, by its index.
inline std::vector<NodeLineRange> NodeLineRanges(const Document& document) {
  std::vector<NodeLineRange> ranges(static_cast<size_t>(document.nodeCount));
  for (int i = document.nodeCount - 1; i >= 0; --i) {
    const TextLine* line = document.nodes[i].firstLine;
    const TextLine* nextFirst =
        i + 1 < document.nodeCount ? document.nodes[i + 1].firstLine : nullptr;
    NodeLineRange& range = ranges[static_cast<size_t>(i)];
    range.first = line->Number();
    while (!ClosesNode(line) && line != nextFirst) line = line->Next();
    range.end = line == nextFirst && !ClosesNode(line) ? ranges[static_cast<size_t>(i + 1)].end
                                                       : line->Number();
  }
  return ranges;
}

}  // namespace drusel
