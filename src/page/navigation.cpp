#include "page/navigation.h"

namespace drusel {

int GoToNode(const Document& document, ViewState& view, const char* name) {
  int16_t index = 0;
  if (FindNode(document, name, index) == nullptr) return 1;
  OpenNode(document, view, index);
  return 0;
}

void OpenNode(const Document& document, ViewState& view, int16_t index) {
  const TextLine* first = document.nodes[index].firstLine;
  view.nodeIndex = index;
  view.firstLine = first;
  // The node ends at its first end-marked line; a node that nothing closes runs to the tail.
  const TextLine* last = first;
  while (last->endMark != kEndMark && last->next != nullptr) last = last->next;
  view.lastLine = last;
  view.selectedLink = FirstLinkFrom(document, first);
}

int16_t FirstLinkFrom(const Document& document, const TextLine* line) {
  const int32_t number = line->number;
  for (int16_t i = 0; i <= document.linkCount; ++i) {
    if (document.links[i].lineNumber >= number) return i;
  }
  return static_cast<int16_t>(document.linkCount + 1);
}

}  // namespace drusel
