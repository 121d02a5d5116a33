/*
 * Runs the forward list as a stack in a fixed array: a full one shifts down over slot 0, which
 * frees the top slot again.
 */
#include "browser/forward_history.h"

#include <algorithm>

#include "browser/history.h"

namespace drusel {

void ForwardHistory::Push(const ViewState& view) {
  if (depth_ == capacity_) {
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    --depth_;
  }
  entries_[depth_++] = view;
}

bool ForwardHistory::GoForward(History& history, ViewState& view) {
  if (depth_ == 0) return false;
  PushHistory(history, view);
  view = entries_[--depth_];
  return true;
}

}  // namespace drusel
