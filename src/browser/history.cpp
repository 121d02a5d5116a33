#include "browser/history.h"

#include <cstring>

namespace drusel {

void PushHistory(History& history, const ViewState& view) {
  if (history.historyDepth >= history.capacity) {
    // One block move: the newer entries slide towards the oldest end, keeping their order.
    history.historyDepth = history.capacity;
    std::memmove(&history.entries[0], &history.entries[1],
                 sizeof(HistoryEntry) * static_cast<size_t>(history.capacity - 1));
  } else {
    ++history.historyDepth;
  }
  history.entries[history.historyDepth - 1] = view;
}

void PopHistory(History& history, ViewState& view) {
  if (history.historyDepth == 0) return;
  --history.historyDepth;
  view = history.entries[history.historyDepth];
}

}  // namespace drusel
