#include "page/reader_page.h"

#include <algorithm>
#include <string>

#include "document/node_lines.h"
#include "page/page_view.h"

namespace drusel {

namespace {

constexpr int kFirstTextRowOffset = 3;
// The position ends one column short of the row's end, as the header's text does.
constexpr int kPositionEndColumn = kScreenColumns - 1;

constexpr const char* kKeyHelpTitle = "Keys";
constexpr const char* kKeyHelpLines[] = {
    "  q, Q, ESC          quit",
    "  Down, Up           the next or previous link on the page, or scroll a line",
    "  Tab, Shift-Tab     the node's next or previous link, scrolled into view",
    "  j, k               scroll one line down or up",
    "  Space, b           a page down or up, as PgDn and PgUp",
    "  Home, End          the node's first or last page",
    "  Enter, Right       follow the selected link",
    "  Left, Backspace    go back; Alt-Left too",
    "  Alt-Right          go forward again to where Left came from",
    "  i, c               the index node, the contents node",
    "  g                  go to a node by its name; Tab completes the name",
    "  /                  search the text; Enter alone searches again",
    "  n, N               the next or previous match",
    "  h, ?, F1           this page",
    "",
    "  With the mouse (DRUSEL_OPTIONS=mouse): the wheel scrolls three lines,",
    "  a click on a link follows it.",
    "",
    "  Press any key to go back to the page.",
};

void DrawRow(TextScreen& screen, const char* text, uint8_t attribute, int row) {
  PutStringPadded(screen, text, attribute, 0, static_cast<uint16_t>(row), kScreenColumns);
}

}  // namespace

void DrawPosition(TextScreen& screen, const ViewState& view, uint8_t topRow, uint8_t bottomRow) {
  const int textRows = bottomRow - topRow - 2;
  const int32_t length = view.lastLine->number - view.firstLine->number;
  const int32_t first = view.topLine->number - view.firstLine->number + 1;
  const int32_t last = std::min<int32_t>(first + std::max(textRows, 1) - 1, length);
  const std::string text = length == 0 ? std::string("0-0 of 0")
                                       : std::to_string(first) + "-" + std::to_string(last) +
                                             " of " + std::to_string(length);
  const int column = std::max(0, kPositionEndColumn - static_cast<int>(text.size()));
  PutStringPadded(screen, text.c_str(), attr::kText, static_cast<uint16_t>(column),
                  static_cast<uint16_t>(topRow + 2), 0);
}

void DrawMatch(TextScreen& screen, const ViewState& view, const Match& match, uint8_t topRow,
               uint8_t bottomRow) {
  const int row = RowOfLine(view, topRow, bottomRow, match.line);
  if (row < 0) return;
  const int end = std::min<int>(match.column + match.length, kScreenColumns);
  for (int c = match.column; c < end; ++c) {
    const Cell& cell = screen.At(c, row);
    screen.Put(row * kScreenColumns + c, cell.character, attr::kSearchMatch);
  }
}

void DrawBottomLine(TextScreen& screen, std::string_view text, uint8_t bottomRow) {
  const std::string shown(text.substr(0, kScreenColumns));
  DrawRow(screen, shown.c_str(), attr::kBottomLine, bottomRow);
}

int RowOfLine(const ViewState& view, uint8_t topRow, uint8_t bottomRow, const TextLine* wanted) {
  const TextLine* line = view.topLine;
  for (int row = topRow + kFirstTextRowOffset; row <= bottomRow; ++row, line = line->next) {
    if (ClosesNode(line)) return -1;
    if (line == wanted) return row;
  }
  return -1;
}

const TextLine* LineOnRow(const ViewState& view, uint8_t topRow, uint8_t bottomRow, int row) {
  if (row < topRow + kFirstTextRowOffset || row > bottomRow) return nullptr;
  const TextLine* line = view.topLine;
  // The same walk as the page's: the tail and the end-marked line end what is shown.
  for (int r = topRow + kFirstTextRowOffset;; ++r) {
    if (ClosesNode(line)) return nullptr;
    if (r == row) return line;
    line = line->next;
  }
}

CellPosition SelectionCell(const Document& document, const ViewState& view, uint8_t topRow,
                           uint8_t bottomRow) {
  const int firstRow = std::min<int>(topRow + kFirstTextRowOffset, bottomRow);
  if (view.selectedLink >= 0 && view.selectedLink < document.linkCount) {
    const LinkEntry& link = document.links[view.selectedLink];
    if (const int row = RowOfLine(view, topRow, bottomRow, link.line); row >= 0) {
      const int column = std::clamp<int>(link.startColumn, 0, kScreenColumns - 1);
      return {static_cast<uint16_t>(column), static_cast<uint16_t>(row)};
    }
  }
  return {0, static_cast<uint16_t>(firstRow)};
}

void DrawKeyHelp(TextScreen& screen, uint8_t topRow, uint8_t bottomRow) {
  PutStringAttrs(screen, kHeaderText, kHeaderAttributes, 0, topRow, attr::kText, kScreenColumns);
  std::string title(static_cast<size_t>(kScreenColumns - 4) / 2, ' ');
  title += kKeyHelpTitle;
  DrawRow(screen, title.c_str(), attr::kTitle, topRow + 1);
  DrawRow(screen, " ", attr::kText, topRow + 2);
  size_t index = 0;
  for (int row = topRow + kFirstTextRowOffset; row <= bottomRow; ++row, ++index) {
    const bool hasLine = index < std::size(kKeyHelpLines) && kKeyHelpLines[index][0] != '\0';
    DrawRow(screen, hasLine ? kKeyHelpLines[index] : " ", attr::kText, row);
  }
}

}  // namespace drusel
