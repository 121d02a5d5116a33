// The node page's places: reading on through the document from a node's end or top, the
// marks and '' (the place before the last jump), = (where the page is), and the jumps that
// the lists of history places and of matches make.

#include <cstring>
#include <string>

#include "browser/browse.h"
#include "browser/history.h"
#include "browser/node_page.h"
#include "document/node_lookup.h"
#include "document/node_title.h"
#include "page/navigation.h"
#include "page/printable_text.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

std::string TitleOf(const Document& document, int16_t node) {
  const NodeEntry& entry = document.nodes[node];
  const std::string_view title = BareTitle(entry);
  if (!title.empty()) return std::string(title);
  return std::string(entry.name, strnlen(entry.name, kNodeNameSize));
}

}  // namespace

// Space and PgDn on a node's last page: the next node in the document's order, from its top.
bool NodePage::NextNodeFromEnd() {
  const int16_t next = static_cast<int16_t>(view_.nodeIndex + 1);
  if (next >= document_.nodeCount) {
    host_.Tell("End of the document (Left goes back)");
    return true;
  }
  JumpToNode(next);
  host_.Tell("Next node: " + TitleOf(document_, next));
  return true;
}

// b and PgUp at a node's top: the previous node's last page.
bool NodePage::PreviousNodeFromTop() {
  if (view_.nodeIndex == 0) {
    host_.Tell("Top of the document");
    return true;
  }
  const auto previous = static_cast<int16_t>(view_.nodeIndex - 1);
  JumpToNode(previous);
  RunBrowseCommand(Command::kEnd, document_, view_, history_, host_.window);
  host_.Tell("Previous node: " + TitleOf(document_, previous));
  return true;
}

// The letter after m marks the place; after ' it goes to the place marked, '' to the place
// the last jump left. ESC gives up.
void NodePage::MarkLetter(uint16_t keyCode) {
  const Pending pending = pending_;
  pending_ = Pending::kNone;
  if (keyCode == key::kEscape) return;
  const char letter = static_cast<char>(key::Char(keyCode));
  if (pending == Pending::kGoToMark && letter == '\'') {
    if (beforeJump_) {
      GoToPlace(*beforeJump_);
    } else {
      host_.Tell("No jump to go back from yet");
    }
    return;
  }
  const int slot = Marks::IndexOf(letter);
  if (slot < 0) {
    host_.Tell("A mark is a letter, a to z or A to Z");
    return;
  }
  std::optional<ViewState>& mark = marks_.places[static_cast<size_t>(slot)];
  if (pending == Pending::kMark) {
    mark = view_;
    host_.Tell(std::string("Marked ") + letter);
  } else if (!mark) {
    host_.Tell(std::string("No mark ") + letter);
  } else {
    GoToPlace(*mark);
  }
}

// A jump to a place kept before: Left comes back.
void NodePage::GoToPlace(const ViewState& place) {
  const ViewState target = place;
  PushHistory(history_, view_);
  Jumped();
  view_ = target;
  jumpedInNode_ = true;
}

// A jump is a change of node, or a search's or a mark's move within one. A run of searches
// left the place where it began.
void NodePage::NoteJump() {
  if (settled_ && (view_.nodeIndex != settled_->nodeIndex || jumpedInNode_)) {
    beforeJump_ = searchRun_ ? searchOrigin_ : *settled_;
  }
  settled_ = view_;
}

// "FILE: NAME "TITLE", lines 7-28 of 29, node 3 of 12, 40%": the percentage is of the
// document's lines up to the page's last row.
void NodePage::TellWhere() {
  const ShownRows rows = RowsShown(view_, host_.TextRows());
  const NodeEntry& node = document_.nodes[view_.nodeIndex];
  std::string text = PrintableFileName(host_.FileName()) + ": " +
                     std::string(node.name, strnlen(node.name, kNodeNameSize));
  if (const std::string_view title = BareTitle(node); !title.empty()) {
    text += " \"" + std::string(title) + "\"";
  }
  text += ", lines " + std::to_string(rows.first) + "-" + std::to_string(rows.last) + " of " +
          std::to_string(rows.total) + ", node " + std::to_string(view_.nodeIndex + 1) + " of " +
          std::to_string(document_.nodeCount);
  ViewState first;
  ViewState last;
  OpenNode(document_, first, 0);
  OpenNode(document_, last, static_cast<int16_t>(document_.nodeCount - 1));
  const int64_t all = last.lastLine->Number() - first.firstLine->Number();
  const int64_t read = view_.firstLine->Number() - first.firstLine->Number() + rows.last;
  const int64_t percent = all <= 0 ? 100 : std::min<int64_t>(100, read * 100 / all);
  host_.Tell(text + ", " + std::to_string(percent) + "%");
}

void NodePage::JumpToNodeLinkingTo(int16_t index, int16_t from) {
  JumpToNode(index);
  for (int16_t i = FirstLinkFrom(document_, view_.firstLine); i < document_.linkCount; ++i) {
    const LinkEntry& link = document_.links[i];
    if (link.lineNumber >= view_.lastLine->Number()) break;
    int16_t target = 0;
    if (link.nodeIndex == view_.nodeIndex && FindNode(document_, link.target, target) != nullptr &&
        target == from) {
      view_.selectedLink = i;
      ScrollToShow(link.line);
      return;
    }
  }
}

void NodePage::StepThroughHistory(int steps) {
  for (; steps > 0; --steps) Back(false);
  for (; steps < 0; ++steps) GoForward();
}

void NodePage::ShowListedMatch(const Match& match) {
  PushHistory(history_, view_);
  Jumped();
  if (match.nodeIndex != view_.nodeIndex) OpenNode(document_, view_, match.nodeIndex);
  ShowMatch(match);
  matchesLit_ = true;
  jumpedInNode_ = true;
}

}  // namespace drusel
