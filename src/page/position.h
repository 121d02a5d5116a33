#pragma once
// The browsing position that a page is drawn from, and the history of saved positions.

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

inline constexpr int kHistorySize = kHistoryTableEntries;
// With the reader's keys the history keeps this many places, in a table of the session's.
inline constexpr int kReaderHistorySize = 1000;
static_assert(sizeof(HistoryEntry) == kHistoryEntryBytes,
              "the history lives in the table the document's load takes for it");

struct History {
  HistoryEntry* entries = nullptr;  // the document's history table, taken when it loads
  int16_t historyDepth = 0;
  int16_t capacity = kHistorySize;  // the entries the table holds
  // Whether the table is the session's own (the reader's longer history) rather than the
  // document's, so that a reload keeps it.
  bool ownTable = false;
};

// An empty history over the table the document took when it loaded.
inline History HistoryOf(Document& document) {
  return History{static_cast<HistoryEntry*>(document.historyTable), 0};
}

}  // namespace drusel
