// What each list page lists: the nodes linking to the one shown, every node, the places of
// the history, the lines that hold the last search's match.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "browser/list_mode.h"
#include "browser/node_page.h"
#include "browser/search.h"
#include "document/linking_nodes.h"
#include "document/node_title.h"
#include "page/navigation.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// The columns of a match's entry that its node's title takes, before the line's text.
constexpr size_t kMatchTitleColumns = 20;

// A list entry: the node's title and, when it differs, its name in brackets.
std::string EntryText(const NodeEntry& node) {
  const std::string_view title = BareTitle(node);
  const std::string_view name(node.name, strnlen(node.name, kNodeNameSize));
  if (title.empty() || title == name) return std::string(name);
  return std::string(title) + " (" + std::string(name) + ")";
}

ListEntry NodeEntryOf(const Document& document, int16_t node) {
  ListEntry entry;
  entry.text = EntryText(document.nodes[node]);
  entry.node = node;
  return entry;
}

// A place of the history: its node and the rows it showed; the place shown is marked.
ListEntry PlaceEntry(const Document& document, const ViewState& place, int32_t steps) {
  ListEntry entry = NodeEntryOf(document, place.nodeIndex);
  const int32_t line = place.topLine->Number() - place.firstLine->Number() + 1;
  entry.text =
      std::string(steps == 0 ? "* " : "  ") + entry.text + ", line " + std::to_string(line);
  entry.steps = steps;
  return entry;
}

// Newest first: the places ahead (the farthest first), the place shown, the places back.
ListEntries HistoryEntries(const Document& document, const NodePage& page) {
  ListEntries list;
  const std::span<const ViewState> ahead = page.Forward().Entries();
  for (size_t i = 0; i < ahead.size(); ++i) {
    list.entries.push_back(PlaceEntry(document, ahead[i], -static_cast<int32_t>(ahead.size() - i)));
  }
  list.chosen = static_cast<int>(list.entries.size());
  list.entries.push_back(PlaceEntry(document, page.View(), 0));
  const History& back = page.BackHistory();
  for (int i = back.historyDepth - 1; i >= 0; --i) {
    list.entries.push_back(PlaceEntry(document, back.entries[i], back.historyDepth - i));
  }
  return list;
}

// "TITLE               the line's text", the first match on the line lit.
ListEntry MatchEntry(const Document& document, const Match& match, std::string_view text) {
  ListEntry entry;
  std::string title = EntryText(document.nodes[match.nodeIndex]).substr(0, kMatchTitleColumns - 1);
  title.resize(kMatchTitleColumns, ' ');
  entry.text = title + std::string(text);
  entry.node = match.nodeIndex;
  entry.match = match;
  entry.litColumn = static_cast<int>(kMatchTitleColumns) + match.column;
  entry.litLength = std::max<int>(match.length, 1);
  return entry;
}

}  // namespace

// Past the bound the lines are only counted. The list stops with the search's time limit.
ListEntries MatchListOf(const Document& document, const SearchPattern& pattern) {
  ListEntries list;
  const SearchClock::time_point deadline = SearchClock::now() + kSearchTimeLimit;
  int64_t more = 0;
  bool stopped = false;
  const auto add = [&](Match match, std::string_view text) {
    const std::optional<SearchPattern::Found> found = pattern.FindIn(text, 0);
    if (!found) return;
    if (static_cast<int>(list.entries.size()) >= kMatchListBound) {
      ++more;
      return;
    }
    match.column = static_cast<int16_t>(found->column);
    match.length = static_cast<int16_t>(found->length);
    list.entries.push_back(MatchEntry(document, match, text));
  };
  for (int16_t node = 0; node < document.nodeCount && !stopped; ++node) {
    ViewState view;
    OpenNode(document, view, node);
    add(Match{node, view.firstLine, 0, 0, true}, TitleText(document, node));
    for (const TextLine* line = view.firstLine; line != nullptr && line != view.lastLine;
         line = line->Next()) {
      add(Match{node, line, 0, 0, false}, ShownText(line));
    }
    stopped = SearchClock::now() > deadline;
  }
  if (more > 0 || stopped) {
    ListEntry tail;
    tail.node = -1;
    tail.text = stopped ? "(the list stopped after a second: the pattern is too slow)"
                        : "(" + std::to_string(more) + " more lines hold a match)";
    list.entries.push_back(std::move(tail));
  }
  return list;
}

ListEntries EntriesOf(ListKind kind, const Document& document, const NodePage& page) {
  const int16_t shown = page.View().nodeIndex;
  ListEntries list;
  switch (kind) {
    case ListKind::kLinkedFrom:
      for (int16_t node : NodesLinkingTo(document, shown)) {
        list.entries.push_back(NodeEntryOf(document, node));
      }
      break;
    case ListKind::kAllNodes:
      for (int16_t node = 0; node < document.nodeCount; ++node) {
        list.entries.push_back(NodeEntryOf(document, node));
      }
      list.chosen = shown;
      break;
    case ListKind::kHistory:
      return HistoryEntries(document, page);
    case ListKind::kMatches:
      if (const SearchPattern* pattern = page.LastSearch()) return MatchListOf(document, *pattern);
      break;
  }
  return list;
}

}  // namespace drusel
