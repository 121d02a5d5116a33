#include "page/reader_page.h"

#include <algorithm>
#include <span>
#include <string>

#include "document/node_lines.h"
#include "page/key_help.h"
#include "page/navigation.h"
#include "page/page_view.h"

namespace drusel {

namespace {

constexpr int kFirstTextRowOffset = 3;
// The position ends one column short of the row's end, as the header's text does.
constexpr int kPositionEndColumn = kScreenColumns - 1;

constexpr const char* kKeyHelpTitle = "Keys";
constexpr size_t kKeyHelpPageKeysWidth = 18;

void DrawRow(TextScreen& screen, const char* text, uint8_t attribute, int row) {
  PutStringPadded(screen, text, attribute, 0, static_cast<uint16_t>(row), kScreenColumns);
}

// "12-33 of 71" ending one column short of the row's end: the items shown from first (from
// 1) and how many there are.
void DrawRange(TextScreen& screen, int32_t first, int32_t count, int textRows, uint8_t topRow) {
  const int32_t last = std::min<int32_t>(first + std::max(textRows, 1) - 1, count);
  const std::string text = count == 0 ? std::string("0-0 of 0")
                                      : std::to_string(first) + "-" + std::to_string(last) +
                                            " of " + std::to_string(count);
  const int column = std::max(0, kPositionEndColumn - static_cast<int>(text.size()));
  PutStringPadded(screen, text.c_str(), attr::kText, static_cast<uint16_t>(column),
                  static_cast<uint16_t>(topRow + 2), 0);
}

}  // namespace

void DrawPosition(TextScreen& screen, const ViewState& view, uint8_t topRow, uint8_t bottomRow) {
  const int32_t length = view.lastLine->Number() - view.firstLine->Number();
  const int32_t first = view.topLine->Number() - view.firstLine->Number() + 1;
  DrawRange(screen, first, length, bottomRow - topRow - 2, topRow);
}

void DrawKeysLabel(TextScreen& screen, uint8_t topRow) {
  const std::string label(kKeysLabel);
  PutStringPadded(screen, label.c_str(), attr::kText, kKeysLabelColumn,
                  static_cast<uint16_t>(topRow + 2), 0);
}

int LinksOnPage(const Document& document, const ViewState& view, uint8_t topRow, uint8_t bottomRow,
                std::span<int16_t, kNumberedLinks> links) {
  int count = 0;
  for (int16_t i = FirstLinkFrom(document, view.topLine);
       i < document.linkCount && count < kNumberedLinks; ++i) {
    const LinkEntry& link = document.links[i];
    // The table is in line order: past the last row nothing more is on the page.
    if (RowOfLine(view, topRow, bottomRow, link.line) < 0) break;
    if (link.nodeIndex == view.nodeIndex) links[static_cast<size_t>(count++)] = i;
  }
  return count;
}

void DrawLinkNumbers(TextScreen& screen, const Document& document, const ViewState& view,
                     uint8_t topRow, uint8_t bottomRow) {
  int16_t links[kNumberedLinks];
  const int count = LinksOnPage(document, view, topRow, bottomRow, links);
  for (int n = 0; n < count; ++n) {
    const LinkEntry& link = document.links[links[n]];
    const int row = RowOfLine(view, topRow, bottomRow, link.line);
    if (link.startColumn < 0 || link.startColumn >= kScreenColumns) continue;
    int column = link.startColumn;
    if (column > 0 && screen.At(column - 1, row).character == ' ') --column;
    screen.Put(row * kScreenColumns + column, static_cast<uint8_t>('1' + n), attr::kLinkNumber);
  }
}

void DrawListPage(TextScreen& screen, const ListPage& list, bool showPosition, uint8_t topRow,
                  uint8_t bottomRow) {
  PutStringAttrs(screen, kHeaderText, kHeaderAttributes, 0, topRow, attr::kText, kScreenColumns);
  // Centred as the document's titles are.
  std::string title(list.title.substr(0, kScreenColumns));
  title.insert(0, (static_cast<size_t>(kScreenColumns) - title.size()) / 2, ' ');
  DrawRow(screen, title.c_str(), attr::kTitle, topRow + 1);
  DrawRow(screen, " ", attr::kText, topRow + 2);
  const int textRows = bottomRow - topRow - 2;
  const auto count = static_cast<int32_t>(list.entries.size());
  if (showPosition) DrawRange(screen, list.top + 1, count, textRows, topRow);
  int entry = list.top;
  for (int row = topRow + kFirstTextRowOffset; row <= bottomRow; ++row, ++entry) {
    DrawRow(screen, " ", attr::kText, row);
    if (entry < 0 || entry >= count) continue;
    const std::string& text = list.entries[static_cast<size_t>(entry)];
    const std::string shown = text.substr(0, kScreenColumns - kListEntryColumn);
    PutStringPadded(screen, shown.c_str(), entry == list.chosen ? attr::kSelectedLink : attr::kLink,
                    kListEntryColumn, static_cast<uint16_t>(row), 0);
  }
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
  for (int row = topRow + kFirstTextRowOffset; row <= bottomRow; ++row, line = line->Next()) {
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
    line = line->Next();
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
  // The page's rows of the key help table, then blank rows.
  const std::span<const KeyHelpRow> rows = KeyHelpRows();
  auto next = rows.begin();
  for (int row = topRow + kFirstTextRowOffset; row <= bottomRow; ++row) {
    while (next != rows.end() && (next->lists & kKeyHelpPage) == 0) ++next;
    std::string line;
    if (next != rows.end()) line = KeyHelpLine(*next++, kKeyHelpPageKeysWidth);
    DrawRow(screen, line.empty() ? " " : line.c_str(), attr::kText, row);
  }
}

}  // namespace drusel
