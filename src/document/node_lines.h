#pragma once
// Which lines are a node's. A node's lines run from its first line, following Next, up to its
// last line: the first line, counting from the first itself, that closes a page, which is the
// empty record an end directive marks, or the tail when nothing closes the node. The last line
// carries no text to show; the lines before it are what the node's page shows, row by row.
// Every walk over a node's lines (the page, the reader's page, the node's rows in the author's
// modes, opening a node, the search) stops where this says.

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

}  // namespace drusel
