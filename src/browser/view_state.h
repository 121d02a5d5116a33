#pragma once
// The browsing position, and the history of saved positions.

#include <cstdint>

#include "document/document.h"

namespace drusel {

struct ViewState {
  int16_t selectedLink = 0;  // equal to the number of links when none is selected
  int16_t nodeIndex = 0;
  const TextLine* topLine = nullptr;
  const TextLine* firstLine = nullptr;
  const TextLine* lastLine = nullptr;  // the node's end-marked line, or the tail
};

using HistoryEntry = ViewState;

inline constexpr int kHistorySize = 20;

struct History {
  HistoryEntry* entries = nullptr;  // a block of kHistorySize, taken when the document loads
  int16_t historyDepth = 0;
};

}  // namespace drusel
