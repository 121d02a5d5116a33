/*
 * Moves a reader's places from one loaded document to another, then swaps the documents. CarryView
 * translates a single place: it finds the node by name, steps down to the old top line and looks
 * the selected link up again through the two helpers. ReloadDocument loads into a separate
 * document, runs CarryView over the view, the history, the forward list and the marks while both
 * documents exist, and only then puts the new one in place.
 */
#include "browser/reload.h"

#include <utility>
#include <vector>

#include "browser/browse.h"
#include "browser/history.h"
#include "document/load_document.h"
#include "document/node_lookup.h"
#include "document/store.h"
#include "page/navigation.h"

namespace drusel {

namespace {

// The selected link as the node's count-th link to its target; false when the selection is
// none of the node's links.
bool LinkInNode(const Document& document, const ViewState& view, const char*& target, int& count) {
  const int16_t selected = view.selectedLink;
  if (selected < 0 || selected >= document.linkCount) return false;
  if (document.links[selected].nodeIndex != view.nodeIndex) return false;
  target = document.links[selected].target;
  count = 0;
  // Counts the node's earlier links to the same target, so count starts at zero: with links to A,
  // B, A and the last one selected, it is 1.
  for (int16_t i = 0; i < selected; ++i) {
    const LinkEntry& link = document.links[i];
    if (link.nodeIndex == view.nodeIndex && std::string_view(link.target) == target) ++count;
  }
  return true;
}

// The node's count-th link to target, or -1.
int16_t FindLinkInNode(const Document& document, int16_t nodeIndex, const char* target, int count) {
  for (int16_t i = 0; i < document.linkCount; ++i) {
    const LinkEntry& link = document.links[i];
    if (link.nodeIndex != nodeIndex || std::string_view(link.target) != target) continue;
    // A count of 1 lets the first hit pass, lowering it to 0, and returns the second.
    if (count-- == 0) return i;
  }
  return -1;
}

}  // namespace

bool CarryView(const Document& from, const ViewState& view, const Document& to, int textRows,
               ViewState& carried) {
  if (view.nodeIndex < 0 || view.nodeIndex >= from.nodeCount) return false;
  int16_t index = 0;
  if (FindNode(to, from.nodes[view.nodeIndex].name, index) == nullptr) return false;
  ViewState place;
  OpenNode(to, place, index);
  place.topLine = place.firstLine;
  // A top line numbered 57 in a node that starts at 50 gives seven steps, or fewer where scrolling
  // stops first.
  for (int32_t down = view.topLine->Number() - view.firstLine->Number();
       down > 0 && CanScrollDown(place, textRows); --down) {
    place.topLine = place.topLine->Next();
  }
  place.selectedLink = FirstLinkFrom(to, place.topLine);
  const char* target = nullptr;
  int count = 0;
  if (LinkInNode(from, view, target, count)) {
    const int16_t found = FindLinkInNode(to, index, target, count);
    // A link that now stands above the top line is not taken; the page's first link stays
    // selected.
    if (found >= 0 && to.links[found].lineNumber >= place.topLine->Number()) {
      place.selectedLink = found;
    }
  }
  carried = place;
  return true;
}

MaybeFailure ReloadDocument(const char* fileName, const char* startNodeName, Document& document,
                            const ReadingPlace& place, int textRows) {
  Document fresh;
  fresh.memory = document.memory;
  fresh.memoryCeiling = document.memoryCeiling;
  try {
    LoadDocument(fileName, fresh);
  } catch (const Failure& failure) {
    return failure;
  }

  ViewState view;
  if (!CarryView(document, place.view, fresh, textRows, view)) {
    if (MaybeFailure missing = GoToNamedNode(fresh, view, startNodeName)) {
      ReleaseDocument(fresh);
      missing->name = fileName;
      return missing;
    }
    view.topLine = view.firstLine;
  }
  // The history's entries, oldest first, where their nodes are still there: in the new
  // document's table, or in the session's own table, which stays.
  std::vector<ViewState> carriedHistory;
  for (int16_t i = 0; i < place.history.historyDepth; ++i) {
    ViewState entry;
    if (CarryView(document, place.history.entries[i], fresh, textRows, entry)) {
      carriedHistory.push_back(entry);
    }
  }
  History history = place.history.ownTable ? place.history : HistoryOf(fresh);
  history.historyDepth = 0;
  for (const ViewState& entry : carriedHistory) PushHistory(history, entry);
  // This rewrites the entries in place, so it has to come after the last return that reports a
  // failure.
  place.forward.KeepWhere([&](ViewState& entry) {
    ViewState carried;
    if (!CarryView(document, entry, fresh, textRows, carried)) return false;
    entry = carried;
    return true;
  });

  if (place.marks != nullptr) {
    for (std::optional<ViewState>& mark : place.marks->places) {
      ViewState carried;
      if (mark && CarryView(document, *mark, fresh, textRows, carried)) {
        mark = carried;
      } else {
        // A mark that was never set also ends here, unchanged.
        mark.reset();
      }
    }
  }

  // Has to follow every CarryView call, since those read the old document's nodes and lines.
  document = std::move(fresh);
  place.view = view;
  place.history = history;
  return std::nullopt;
}

}  // namespace drusel
