#include "page/node_rows.h"

#include "document/node_lines.h"
#include "page/page_view.h"
#include "page/position.h"

namespace drusel {

namespace {

// The page drawn in a band from row 0 to its position row: the header, the title and the
// row under it, and no text row.
constexpr uint8_t kTitleRow = TitleRow(0);
constexpr uint8_t kLastRow = PositionRow(0);

}  // namespace

void ForEachNodeRow(const Document& document, int16_t nodeIndex,
                    const std::function<void(const TextLine* line, const Cell* cells)>& visit) {
  ViewState view;
  view.nodeIndex = nodeIndex;
  view.selectedLink = NoLinkSelected(document);

  TextScreen screen(kLastRow + 1);
  const TextLine* first = document.nodes[nodeIndex].firstLine;
  DrawPage(screen, document, view, first, 0, kLastRow);
  visit(nullptr, screen.RowCells(kTitleRow));

  // Each text row as the page view draws it: the line's characters, then blanks.
  Cell cells[kScreenColumns];
  char shown[kScreenColumns + 1];
  uint8_t attributes[kScreenColumns];
  for (const TextLine* line = first; !ClosesNode(line); line = line->Next()) {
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
