/*
 * Turns a reading position, its histories and marks into names and numbers that outlast the loaded
 * document, and back again. Capture and Restore convert a single view in opposite directions;
 * CapturePlace and RestorePlace apply them to the current view and then to each list. The lists
 * travel oldest or farthest first both ways, so pushing them in turn rebuilds the same order.
 */
#include "browser/kept_place.h"

#include <optional>

#include "browser/history.h"
#include "page/navigation.h"

namespace drusel {

namespace {

KeptView Capture(const Document& document, const ViewState& view) {
  return KeptView{document.nodes[view.nodeIndex].name,
                  view.topLine->Number() - view.firstLine->Number(), view.selectedLink};
}

std::optional<ViewState> Restore(const Document& document, const KeptView& kept) {
  // A name of kNodeNameSize characters or more is refused before the lookup; from GoToNode, a true
  // result means failure.
  if (kept.node.empty() || kept.node.size() >= kNodeNameSize) return std::nullopt;
  ViewState view;
  if (GoToNode(document, view, kept.node.c_str())) return std::nullopt;
  // With five text lines and lastLine just past them, an offset of 9 stops after four steps on the
  // fifth; a negative offset takes none.
  view.topLine = view.firstLine;
  // The top line stays on the node's text: at most its last line.
  for (int32_t i = 0;
       i < kept.topOffset && view.topLine != view.lastLine && view.topLine->Next() != view.lastLine;
       ++i) {
    view.topLine = view.topLine->Next();
  }
  view.selectedLink = kept.selectedLink >= 0 && kept.selectedLink <= document.linkCount
                          ? static_cast<int16_t>(kept.selectedLink)
                          : FirstLinkFrom(document, view.topLine);
  return view;
}

}  // namespace

KeptPlace CapturePlace(const Document& document, const ViewState& view, const History& history,
                       const ForwardHistory& forward, const Marks* marks) {
  KeptPlace place;
  place.current = Capture(document, view);
  // With a kHistorySize of 20, a depth of 25 starts at entry 5 and skips the five oldest.
  for (int i = std::max(0, history.historyDepth - kHistorySize); i < history.historyDepth; ++i) {
    place.back.push_back(Capture(document, history.entries[i]));
  }
  const std::span<const ViewState> ahead = forward.Entries();
  // The forward list's farthest places are its first.
  for (size_t i = ahead.size() > kHistorySize ? ahead.size() - kHistorySize : 0; i < ahead.size();
       ++i) {
    place.forward.push_back(Capture(document, ahead[i]));
  }
  if (marks != nullptr) {
    for (int i = 0; i < Marks::kLetters; ++i) {
      if (const std::optional<ViewState>& mark = marks->places[static_cast<size_t>(i)]) {
        place.marks.push_back({Marks::LetterOf(i), Capture(document, *mark)});
      }
    }
  }
  return place;
}

bool RestorePlace(const Document& document, const KeptPlace& place, ViewState& view,
                  History& history, ForwardHistory& forward, Marks* marks) {
  // Checked before anything is written, so a failure leaves the view, histories and marks as they
  // were.
  const std::optional<ViewState> current = Restore(document, place.current);
  if (!current) return false;
  view = *current;
  history.historyDepth = 0;
  for (const KeptView& kept : place.back) {
    if (std::optional<ViewState> entry = Restore(document, kept)) PushHistory(history, *entry);
  }
  forward.Clear();
  for (const KeptView& kept : place.forward) {
    if (std::optional<ViewState> entry = Restore(document, kept)) forward.Push(*entry);
  }
  if (marks != nullptr) {
    *marks = Marks{};
    for (const KeptMark& kept : place.marks) {
      const int slot = Marks::IndexOf(kept.letter);
      if (slot < 0) continue;
      // The last of several marks with one letter wins, and leaves the slot empty when its node is
      // gone.
      marks->places[static_cast<size_t>(slot)] = Restore(document, kept.view);
    }
  }
  return true;
}

}  // namespace drusel
