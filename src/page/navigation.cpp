/*
 * Moves the browsing position to a node. A name is first resolved to an index, and only a found
 * index reaches OpenNode, so a failed lookup leaves the view as it was.
 */
#include "page/navigation.h"

#include "document/node_lines.h"

namespace drusel {

namespace {

Failure NodeMissing(const char* name) { return Failure{FailureKind::kNodeMissing, {}, name}; }

}  // namespace

MaybeFailure GoToNode(const Document& document, ViewState& view, const char* name) {
  int16_t index = 0;
  if (FindNode(document, name, index) == nullptr) return NodeMissing(name);
  OpenNode(document, view, index);
  return std::nullopt;
}

MaybeFailure GoToNamedNode(const Document& document, ViewState& view, const char* name) {
  int16_t index = 0;
  if (FindNamedNode(document, name, index) == nullptr) return NodeMissing(name);
  OpenNode(document, view, index);
  return std::nullopt;
}

void OpenNode(const Document& document, ViewState& view, int16_t index) {
  const TextLine* first = document.nodes[index].firstLine;
  view.nodeIndex = index;
  view.firstLine = first;
  view.lastLine = LastLineOfNode(first);
  // The search is not bounded by lastLine, so a node without links can get a link that stands
  // further down the document.
  view.selectedLink = FirstLinkFrom(document, first);
}

int16_t FirstLinkFrom(const Document& document, const TextLine* line) {
  const int32_t number = line->Number();
  for (int16_t i = 0; i < document.linkCount; ++i) {
    if (document.links[i].lineNumber >= number) return i;
  }
  return NoLinkSelected(document);
}

}  // namespace drusel
