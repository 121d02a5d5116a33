#pragma once
// The forward list: the places that Left went back from, newest last, so that Alt-Right can
// go to them again. It holds as many as the back history; a new jump forgets it.

#include <span>
#include <vector>

#include "page/position.h"

namespace drusel {

class ForwardHistory {
 public:
  explicit ForwardHistory(int capacity = kHistorySize)
      : entries_(static_cast<size_t>(capacity)), capacity_(capacity) {}

  // Left went back from view: it becomes the first place to go forward to. A full list
  // drops the place farthest ahead.
  void Push(const ViewState& view);
  // Goes forward: the current view is saved on the back history, as a jump saves it, and
  // the newest forward place is shown. False, with nothing changed, when the list is empty.
  bool GoForward(History& history, ViewState& view);
  void Clear() { depth_ = 0; }
  // Keeps, in their order, the places for which keep (which may change the place) is true.
  template <typename Keep>
  void KeepWhere(Keep keep) {
    int kept = 0;
    for (int i = 0; i < depth_; ++i) {
      if (keep(entries_[i])) entries_[kept++] = entries_[i];
    }
    depth_ = kept;
  }
  int Depth() const { return depth_; }
  // The places ahead, the farthest first and the next one to go to last.
  std::span<const ViewState> Entries() const {
    return {entries_.data(), static_cast<size_t>(depth_)};
  }

 private:
  std::vector<ViewState> entries_;
  int capacity_;
  int depth_ = 0;
};

}  // namespace drusel
