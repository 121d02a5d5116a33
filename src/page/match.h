#pragma once
// A found text on the page: the reader's search paints it.

#include <cstdint>

#include "document/document.h"

namespace drusel {

// Where a search found its text: the node whose line it is, the line, and the columns. A
// match in a node's title has inTitle set and the node's first line as its line.
struct Match {
  int16_t nodeIndex = 0;
  const TextLine* line = nullptr;
  int16_t column = 0;
  int16_t length = 0;
  bool inTitle = false;
};

}  // namespace drusel
