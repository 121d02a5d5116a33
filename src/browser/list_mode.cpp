#include "browser/list_mode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "browser/node_page.h"
#include "browser/search.h"
#include "document/linking_nodes.h"
#include "document/node_title.h"
#include "page/navigation.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

constexpr const char* kListSearchLabel = "Find node: ";

const char* TitleOf(ListKind kind) {
  return kind == ListKind::kLinkedFrom ? "Linked from" : "All nodes";
}

// A list entry: the node's title and, when it differs, its name in brackets.
std::string EntryText(const NodeEntry& node) {
  const std::string_view title = BareTitle(node);
  const std::string_view name(node.name, strnlen(node.name, kNodeNameSize));
  if (title.empty() || title == name) return std::string(name);
  return std::string(title) + " (" + std::string(name) + ")";
}

// Whether text holds pattern as it is written, under the search's case rule.
bool Holds(std::string_view text, std::string_view pattern) {
  const bool fold = !HasCapital(pattern);
  for (size_t c = 0; c + pattern.size() <= text.size(); ++c) {
    size_t i = 0;
    while (i < pattern.size() &&
           (fold ? FoldCase(static_cast<uint8_t>(text[c + i]))
                 : static_cast<uint8_t>(text[c + i])) == static_cast<uint8_t>(pattern[i])) {
      ++i;
    }
    if (i == pattern.size()) return true;
  }
  return false;
}

std::vector<int16_t> NodesOf(ListKind kind, const Document& document, int16_t shown) {
  if (kind == ListKind::kLinkedFrom) return NodesLinkingTo(document, shown);
  std::vector<int16_t> nodes;
  for (int16_t node = 0; node < document.nodeCount; ++node) nodes.push_back(node);
  return nodes;
}

// The entry chosen when the list opens: the first, or in the list of all nodes the one shown.
int FirstChoice(ListKind kind, int16_t shown) { return kind == ListKind::kAllNodes ? shown : 0; }

}  // namespace

void OpenListPage(ModeHost& host, NodePage& page, ListKind kind) {
  const int16_t shown = page.View().nodeIndex;
  std::vector<int16_t> nodes = NodesOf(kind, host.document, shown);
  if (kind == ListKind::kLinkedFrom && nodes.empty()) {
    host.Tell("Nothing links here");
    return;
  }
  host.Open(
      std::make_unique<ListMode>(host, page, kind, std::move(nodes), FirstChoice(kind, shown)));
}

ListMode::ListMode(ModeHost& host, NodePage& page, ListKind kind, std::vector<int16_t> nodes,
                   int chosen)
    : host_(host), page_(page), kind_(kind) {
  SetNodes(std::move(nodes));
  Choose(chosen);
}

void ListMode::SetNodes(std::vector<int16_t> nodes) {
  entries_.clear();
  for (int16_t node : nodes) entries_.push_back(EntryText(host_.document.nodes[node]));
  nodes_ = std::move(nodes);
}

MouseTarget ListMode::AreaOf(const MouseEvent& event) const {
  if (event.row == host_.window.topRow) {
    const HeaderLabel label = HeaderLabelAt(event.column);
    if (label == HeaderLabel::kNone) return {};
    return {MouseArea::kHeader, label};
  }
  if (EntryAt(event) >= 0) return {MouseArea::kItem};
  return {};
}

Commands ListMode::Lookup(const Input& input) const {
  return ListKeymap().Lookup(input, input.IsMouse() ? AreaOf(input.mouse) : MouseTarget{});
}

bool ListMode::Execute(Command command, const Input& input) {
  switch (command) {
    case Command::kDown:
    case Command::kUp:
      Choose(chosen_ + (command == Command::kDown ? 1 : -1));
      break;
    case Command::kPageDown:
    case Command::kPageUp:
      Page(command == Command::kPageDown);
      break;
    case Command::kHome:
      Choose(0);
      break;
    case Command::kEnd:
      Choose(static_cast<int>(entries_.size()) - 1);
      break;
    case Command::kFollow:
      GoToChosen();
      break;
    case Command::kClose:
      host_.CloseTop();
      break;
    case Command::kSearch: {
      PromptSpec spec;
      spec.label = kListSearchLabel;
      spec.history = &host_.memory.listSearch;
      PromptClient& client = *this;
      host_.Open(std::make_unique<PromptMode>(host_, *this, client, std::move(spec)));
      break;
    }
    case Command::kNextMatch:
      SearchAgain();
      break;
    case Command::kFollowClicked:
      if (const int entry = EntryAt(input.mouse); entry >= 0) {
        chosen_ = entry;
        GoToChosen();
      }
      break;
    case Command::kWheelDown:
    case Command::kWheelUp:
      Scroll(command == Command::kWheelDown ? kWheelLines : -kWheelLines);
      break;
    default:
      break;
  }
  return true;
}

void ListMode::Draw() {
  // The window may have changed its height since the entry was chosen.
  Choose(chosen_);
  const Window& window = host_.window;
  const ListPage page{TitleOf(kind_), entries_, top_, chosen_};
  DrawListPage(host_.console.Screen(), page, true, window.topRow, window.bottomRow,
               host_.console.GetColumns());
  const int row = FirstTextRow(window.topRow) + chosen_ - top_;
  host_.console.ParkCursor(static_cast<uint16_t>(kListEntryColumn), static_cast<uint16_t>(row));
  host_.DrawMessage();
}

// Chooses the entry (kept within the list) and scrolls just enough that it is on the page.
void ListMode::Choose(int entry) {
  const int count = static_cast<int>(entries_.size());
  const int rows = host_.TextRows();
  chosen_ = std::clamp(entry, 0, count - 1);
  if (chosen_ < top_) {
    top_ = chosen_;
  } else if (chosen_ >= top_ + rows) {
    top_ = chosen_ - rows + 1;
  }
}

// Scrolls the list as the wheel scrolls a page: never past its last page; the chosen entry
// stays while it is on the page, else the nearest one on it is chosen.
void ListMode::Scroll(int lines) {
  const int count = static_cast<int>(entries_.size());
  const int rows = host_.TextRows();
  top_ = std::clamp(top_ + lines, 0, std::max(0, count - rows));
  chosen_ = std::clamp(chosen_, top_, std::min(count, top_ + rows) - 1);
}

// A page down chooses the first entry of the next page; on the last page the last entry.
void ListMode::Page(bool down) {
  const int count = static_cast<int>(entries_.size());
  const int rows = host_.TextRows();
  const int lastTop = std::max(0, count - rows);
  if (down) {
    if (top_ >= lastTop) {
      chosen_ = count - 1;
      return;
    }
    top_ = std::min(top_ + rows, lastTop);
  } else {
    if (top_ == 0) {
      chosen_ = 0;
      return;
    }
    top_ = std::max(top_ - rows, 0);
  }
  chosen_ = top_;
}

// Closes the list and jumps to the chosen node, from its top.
void ListMode::GoToChosen() {
  const int16_t node = nodes_[static_cast<size_t>(chosen_)];
  NodePage& page = page_;
  host_.CloseTop();
  page.JumpToNode(node);
}

// The list's entry on the clicked row, or -1.
int ListMode::EntryAt(const MouseEvent& event) const {
  const int first = FirstTextRow(host_.window.topRow);
  const int entry = top_ + event.row - first;
  if (event.row < first || entry >= static_cast<int>(entries_.size())) return -1;
  return entry;
}

void ListMode::Entered(const std::string& text) {
  if (!text.empty()) host_.memory.lastListSearch = text;
  SearchAgain();
}

// The next entry after the chosen one whose text holds the search, wrapping round.
void ListMode::SearchAgain() {
  const std::string& search = host_.memory.lastListSearch;
  if (search.empty()) {
    host_.Tell("No text to search for: / asks for one");
    return;
  }
  const int count = static_cast<int>(entries_.size());
  for (int step = 1; step <= count; ++step) {
    const int entry = (chosen_ + step) % count;
    if (Holds(entries_[static_cast<size_t>(entry)], search)) {
      Choose(entry);
      return;
    }
  }
  host_.Tell("Not found: " + search);
}

void ListMode::BeforeReload() {
  chosenName_.clear();
  if (nodes_.empty()) return;
  const NodeEntry& node = host_.document.nodes[nodes_[static_cast<size_t>(chosen_)]];
  chosenName_.assign(node.name, strnlen(node.name, kNodeNameSize));
}

// The list of the same kind from the new document, the node chosen before chosen again where
// it is still listed; a node that nothing links to any more closes its list (and a prompt
// over it).
bool ListMode::CarryOver(const Document& document) {
  const int16_t shown = page_.View().nodeIndex;
  std::vector<int16_t> nodes = NodesOf(kind_, document, shown);
  if (nodes.empty()) return false;
  int chosen = FirstChoice(kind_, shown);
  int16_t named = 0;
  if (FindNode(document, chosenName_.c_str(), named) != nullptr) {
    const auto at = std::find(nodes.begin(), nodes.end(), named);
    if (at != nodes.end()) chosen = static_cast<int>(at - nodes.begin());
  }
  SetNodes(std::move(nodes));
  Choose(chosen);
  return true;
}

}  // namespace drusel
