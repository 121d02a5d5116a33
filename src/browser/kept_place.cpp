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
  if (kept.node.empty() || kept.node.size() >= kNodeNameSize) return std::nullopt;
  ViewState view;
  if (GoToNode(document, view, kept.node.c_str())) return std::nullopt;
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
                       const ForwardHistory& forward) {
  KeptPlace place;
  place.current = Capture(document, view);
  for (int i = 0; i < history.historyDepth; ++i) {
    place.back.push_back(Capture(document, history.entries[i]));
  }
  for (const ViewState& ahead : forward.Entries())
    place.forward.push_back(Capture(document, ahead));
  return place;
}

bool RestorePlace(const Document& document, const KeptPlace& place, ViewState& view,
                  History& history, ForwardHistory& forward) {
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
  return true;
}

}  // namespace drusel
