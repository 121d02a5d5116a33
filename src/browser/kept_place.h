#pragma once
// A browsing place as it is kept between runs: the position, the back history and the
// forward list, each view by its node's name, its top line's offset in the node and the
// selected link's index. What comes back from a file is not trusted: restoring checks every
// field against the document loaded now.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/forward_history.h"
#include "browser/marks.h"
#include "document/document.h"
#include "page/position.h"

namespace drusel {

struct KeptView {
  std::string node;
  int32_t topOffset = 0;     // lines from the node's first line to the top line
  int32_t selectedLink = 0;  // an index in the link table, or the number of links
};

struct KeptMark {
  char letter = 'a';
  KeptView view;
};

struct KeptPlace {
  KeptView current;
  std::vector<KeptView> back;        // the back history, oldest first
  std::vector<KeptView> forward;     // the forward list, the place farthest ahead first
  std::vector<KeptMark> marks = {};  // the reader's marks, by their letters' order
};

// The histories keep at most their newest kHistorySize places each, however many the session
// held (the reader's history holds more), so that the file stays small.
KeptPlace CapturePlace(const Document& document, const ViewState& view, const History& history,
                       const ForwardHistory& forward, const Marks* marks = nullptr);

// Puts the kept place on the position and the histories (which it replaces). A view whose node
// no longer exists is dropped from a history; when the current view's node is gone, nothing
// changes and false comes back. A top line past the node's end stops at its last text line; a link
// index outside the table selects the first link from the top line.
// The marks, when marks is set, are put on it the same way: a mark whose node is gone is
// dropped.
bool RestorePlace(const Document& document, const KeptPlace& place, ViewState& view,
                  History& history, ForwardHistory& forward, Marks* marks = nullptr);

}  // namespace drusel
