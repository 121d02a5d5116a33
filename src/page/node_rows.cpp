#include "page/node_rows.h"

#include "page/page_view.h"
#include "page/position.h"

namespace drusel {

namespace {

constexpr uint8_t kTitleRow = 1;

// Where the page stops showing lines, as the page view decides it.
bool EndsPage(const TextLine* line) { return line->next == nullptr || line->endMark == kEndMark; }

}  // namespace

void ForEachNodeRow(const Document& document, int16_t nodeIndex,
                    const std::function<void(const TextLine* line, const Cell* cells)>& visit) {
  ViewState view;
  view.nodeIndex = nodeIndex;
  view.selectedLink = static_cast<int16_t>(document.linkCount + 1);  // nothing highlighted

  // A band of three rows: the header, the title and the separator, and no text row.
  TextScreen screen(kTitleRow + 2);
  const TextLine* first = document.nodes[nodeIndex].firstLine;
  DrawPage(screen, document, view, first, 0, kTitleRow + 1);
  visit(nullptr, screen.RowCells(kTitleRow));

  // Each text row as the page view draws it: the line's characters, then blanks.
  Cell cells[kScreenColumns];
  char shown[kScreenColumns + 1];
  uint8_t attributes[kScreenColumns];
  for (const TextLine* line = first; !EndsPage(line); line = line->next) {
    const int length = ShowLine(document, view, line, shown, attributes);
    for (int column = 0; column < kScreenColumns; ++column) {
      cells[column] = column < length
                          ? Cell{static_cast<uint8_t>(shown[column]), attributes[column]}
                          : Cell{' ', attr::kText};
    }
    visit(line, cells);
  }
}

}  // namespace drusel
