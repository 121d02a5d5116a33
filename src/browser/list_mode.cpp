#include "browser/list_mode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "browser/node_page.h"
#include "browser/search.h"
#include "document/node_title.h"
#include "page/navigation.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

constexpr const char* kListSearchLabel = "Find node: ";

const char* TitleOf(ListKind kind) {
  switch (kind) {
    case ListKind::kLinkedFrom:
      return "Linked from";
    case ListKind::kAllNodes:
      return "All nodes";
    case ListKind::kHistory:
      return "History";
    case ListKind::kMatches:
      return "Matches";
  }
  return "";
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

}  // namespace

// Only "Linked from" and "Matches" can be empty when they open.
void OpenListPage(ModeHost& host, NodePage& page, ListKind kind) {
  if (kind == ListKind::kMatches) {
    const SearchPattern* pattern = page.LastSearch();
    if (pattern == nullptr) {
      host.Tell("No text to search for: / asks for one");
      return;
    }
  }
  ListEntries entries = EntriesOf(kind, host.document, page);
  if (entries.entries.empty()) {
    host.Tell(kind == ListKind::kLinkedFrom ? "Nothing links here"
                                            : "Not found: " + page.LastSearch()->Text());
    return;
  }
  host.Open(std::make_unique<ListMode>(host, page, kind, std::move(entries)));
}

ListMode::ListMode(ModeHost& host, NodePage& page, ListKind kind, ListEntries entries)
    : host_(host), page_(page), kind_(kind) {
  SetEntries(std::move(entries.entries));
  Choose(entries.chosen);
}

void ListMode::SetEntries(std::vector<ListEntry> entries) {
  texts_.clear();
  for (const ListEntry& entry : entries) texts_.push_back(entry.text);
  entries_ = std::move(entries);
}

MouseTarget ListMode::AreaOf(const MouseEvent& event) const {
  if (event.row == host_.window.topRow) {
    const HeaderLabel label = HeaderLabelAt(event.column, host_.console.GetColumns());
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
      // A second ESC after the list closed does not end the run.
      if (input.IsKey() && input.keyCode == key::kEscape) host_.StartEscapeGuard();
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
  const ListPage page{TitleOf(kind_), texts_, top_, chosen_};
  DrawListPage(host_.console.Screen(), page, true, window.topRow, window.bottomRow,
               host_.console.GetColumns());
  // The matches lit in their entries.
  const int first = FirstTextRow(window.topRow);
  for (int row = first; row <= window.bottomRow; ++row) {
    const auto entry = static_cast<size_t>(top_ + row - first);
    if (entry >= entries_.size() || entries_[entry].litLength == 0) continue;
    const int column = kListEntryColumn + entries_[entry].litColumn;
    const int length = std::min(entries_[entry].litLength, kScreenColumns - column);
    if (length > 0) PaintCells(host_.console.Screen(), column, row, length, attr::kSearchMatch);
  }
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

// Closes the list and goes to the chosen entry: a node from its top (from "Linked from" with
// the link back selected), a place of the history, a match.
void ListMode::GoToChosen() {
  const ListEntry entry = entries_[static_cast<size_t>(chosen_)];
  if (entry.node < 0) return;
  NodePage& page = page_;
  const int16_t shown = page.View().nodeIndex;
  host_.CloseTop();
  switch (kind_) {
    case ListKind::kLinkedFrom:
      page.JumpToNodeLinkingTo(entry.node, shown);
      break;
    case ListKind::kAllNodes:
      page.JumpToNode(entry.node);
      break;
    case ListKind::kHistory:
      page.StepThroughHistory(entry.steps);
      break;
    case ListKind::kMatches:
      page.ShowListedMatch(entry.match);
      break;
  }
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
    if (Holds(texts_[static_cast<size_t>(entry)], search)) {
      Choose(entry);
      return;
    }
  }
  host_.Tell("Not found: " + search);
}

void ListMode::BeforeReload() {
  chosenName_.clear();
  if (entries_.empty()) return;
  const int16_t chosen = entries_[static_cast<size_t>(chosen_)].node;
  if (chosen < 0) return;
  const NodeEntry& node = host_.document.nodes[chosen];
  chosenName_.assign(node.name, strnlen(node.name, kNodeNameSize));
}

// The list of the same kind from the new document, the node chosen before chosen again where
// it is still listed; a node that nothing links to any more closes its list (and a prompt
// over it).
// The history and the matches choose the entry of the same number again (their places are
// the carried history's, their matches found again in the new document).
bool ListMode::CarryOver(const Document& document) {
  ListEntries fresh = EntriesOf(kind_, document, page_);
  if (fresh.entries.empty()) return false;
  int chosen = fresh.chosen;
  if (kind_ == ListKind::kHistory || kind_ == ListKind::kMatches) chosen = chosen_;
  int16_t named = 0;
  if ((kind_ == ListKind::kLinkedFrom || kind_ == ListKind::kAllNodes) &&
      FindNode(document, chosenName_.c_str(), named) != nullptr) {
    const auto at = std::find_if(fresh.entries.begin(), fresh.entries.end(),
                                 [named](const ListEntry& entry) { return entry.node == named; });
    if (at != fresh.entries.end()) chosen = static_cast<int>(at - fresh.entries.begin());
  }
  SetEntries(std::move(fresh.entries));
  Choose(chosen);
  return true;
}

}  // namespace drusel
