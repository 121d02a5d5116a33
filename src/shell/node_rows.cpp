#include "shell/node_rows.h"

#include "browser/view_state.h"
#include "display/page_view.h"

namespace drusel {

namespace {

// The page is drawn into a band of the whole grid; a node longer than its text rows is
// drawn again from the line after the last one shown, until its end.
constexpr uint8_t kBottomRow = kMaxScreenRows - 1;
constexpr int kTitleRow = 1;
constexpr int kFirstTextRow = 3;

// Where the page stops showing lines, as the page view decides it.
bool EndsPage(const TextLine* line) { return line->next == nullptr || line->endMark == kEndMark; }

}  // namespace

void ForEachNodeRow(const Document& document, int16_t nodeIndex,
                    const std::function<void(const TextLine* line, const Cell* cells)>& visit) {
  ViewState view;
  view.nodeIndex = nodeIndex;
  view.selectedLink = static_cast<int16_t>(document.linkCount + 1);  // nothing highlighted

  TextScreen screen(kMaxScreenRows);
  const TextLine* top = document.nodes[nodeIndex].firstLine;
  for (bool first = true;; first = false) {
    DrawPage(screen, document, view, top, 0, kBottomRow);
    if (first) visit(nullptr, screen.RowCells(kTitleRow));
    const TextLine* line = top;
    for (int row = kFirstTextRow; row <= kBottomRow && !EndsPage(line); ++row) {
      visit(line, screen.RowCells(row));
      line = line->next;
    }
    if (EndsPage(line)) break;
    top = line;
  }
}

}  // namespace drusel
