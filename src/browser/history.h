#pragma once
// The back history: a stack of at most history.capacity saved positions, oldest first, in the
// block that is taken when the document loads (kHistorySize places), or with the reader's keys
// in a table of kReaderHistorySize places that the session holds. Neither operation allocates.

#include "page/position.h"

namespace drusel {

// Saves view as the newest entry; a full history first drops its oldest entry.
void PushHistory(History& history, const ViewState& view);

// Restores the newest entry into view and removes it; does nothing when the history is empty.
void PopHistory(History& history, ViewState& view);

}  // namespace drusel
