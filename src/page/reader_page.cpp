/*
 * Draws what the reader adds to a page, and two whole pages of its own, into the cells of a
 * TextScreen. The functions keep no state: the caller passes the view and the window's top and
 * bottom rows each time, and these must be the ones the page was drawn with for rows and lines to
 * agree. RowOfLine and LineOnRow walk the lines from the view's top line, and the link numbers and
 * the selection cell find their rows through that walk. The link numbers and PaintCells read cells
 * already on the screen, so the page has to be drawn before them.
 */
#include "page/reader_page.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "document/node_lines.h"
#include "page/navigation.h"
#include "page/page_view.h"

namespace drusel {

namespace {

// The position ends one column short of the row's end, as the header's text does.
constexpr int kPositionEndColumn = kScreenColumns - 1;

// DrawKeyHelp's centring counts on these four characters.
constexpr const char* kKeyHelpTitle = "Keys";

// Fills all 80 columns, so nothing of the row's former text stays. A longer text would run on into
// the next row, which is why the list title and the bottom line are cut first.
void DrawRow(TextScreen& screen, const char* text, uint8_t attribute, int row) {
  PutStringPadded(screen, text, attribute, 0, static_cast<uint16_t>(row), kScreenColumns);
}

}  // namespace

// The text is set flush right: "12-33 of 71" has 11 characters, so at 80 columns it starts in
// column 68 and at 40 columns in column 28. The hint is written first, so where the two meet on a
// narrow terminal the position wins.
void DrawPositionText(TextScreen& screen, int32_t first, int32_t last, int32_t total,
                      uint8_t topRow, int columns, std::string_view hint) {
  const std::string text = total == 0 ? std::string("0-0 of 0")
                                      : std::to_string(first) + "-" + std::to_string(last) +
                                            " of " + std::to_string(total);
  const auto row = static_cast<uint16_t>(PositionRow(topRow));
  if (!hint.empty()) {
    // A string_view need not end in a zero character, which PutStringPadded needs.
    const std::string shown(hint);
    PutStringPadded(screen, shown.c_str(), attr::kText, 1, row, 0);
  }
  const int end = std::min(kPositionEndColumn, std::max(columns, 1) - 1);
  const int column = std::max(0, end - static_cast<int>(text.size()));
  PutStringPadded(screen, text.c_str(), attr::kText, static_cast<uint16_t>(column), row, 0);
}

ShownRows RowsShown(const ViewState& view, int textRows) {
  const int32_t length = view.lastLine->Number() - view.firstLine->Number();
  const int32_t first = view.topLine->Number() - view.firstLine->Number() + 1;
  const int32_t last = std::min<int32_t>(first + std::max(textRows, 1) - 1, length);
  return {first, last, length};
}

void DrawPosition(TextScreen& screen, const ViewState& view, uint8_t topRow, uint8_t bottomRow,
                  int columns, std::string_view hint) {
  const ShownRows rows = RowsShown(view, TextRowsOf(topRow, bottomRow));
  DrawPositionText(screen, rows.first, rows.last, rows.total, topRow, columns, hint);
}

// Only the first count places of links are written; the rest keep what they held.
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
    // A link skipped here still uses up its digit, so the digits shown agree with the order
    // LinksOnPage gives.
    if (link.startColumn < 0 || link.startColumn >= kScreenColumns) continue;
    int column = link.startColumn;
    if (column > 0 && screen.At(column - 1, row).character == ' ') --column;
    screen.Put(row * kScreenColumns + column, static_cast<uint8_t>('1' + n), attr::kLinkNumber);
  }
}

void DrawListPage(TextScreen& screen, const ListPage& list, bool showPosition, uint8_t topRow,
                  uint8_t bottomRow, int columns) {
  // On a terminal narrower than the page, the header's short form, the title centred in it.
  const HeaderRow& header = HeaderRowFor(columns);
  PutStringAttrs(screen, header.text, header.attributes, 0, topRow, attr::kText, kScreenColumns);
  const size_t width = static_cast<size_t>(std::clamp(columns, 1, kScreenColumns));
  std::string title(list.title.substr(0, kScreenColumns));
  // A title of 10 characters in 40 columns gets 15 blanks. Taking the larger of the two lengths
  // keeps the unsigned subtraction from wrapping when the title is wider than the terminal.
  title.insert(0, (std::max(width, title.size()) - title.size()) / 2, ' ');
  DrawRow(screen, title.c_str(), attr::kTitle, TitleRow(topRow));
  DrawRow(screen, " ", attr::kText, PositionRow(topRow));
  const int textRows = TextRowsOf(topRow, bottomRow);
  const auto count = static_cast<int32_t>(list.entries.size());
  if (showPosition) {
    const int32_t first = list.top + 1;
    DrawPositionText(screen, first, std::min<int32_t>(first + std::max(textRows, 1) - 1, count),
                     count, topRow, columns, {});
  }
  int entry = list.top;
  for (int row = FirstTextRow(topRow); row <= bottomRow; ++row, ++entry) {
    // The entry is written without fill, so the row is cleared first; rows past the last entry
    // stay blank.
    DrawRow(screen, " ", attr::kText, row);
    if (entry < 0 || entry >= count) continue;
    const std::string& text = list.entries[static_cast<size_t>(entry)];
    // 78 characters from column 2 end exactly in column 79, so a long entry does not spill into
    // the next row.
    const std::string shown = text.substr(0, kScreenColumns - kListEntryColumn);
    PutStringPadded(screen, shown.c_str(), entry == list.chosen ? attr::kSelectedLink : attr::kLink,
                    kListEntryColumn, static_cast<uint16_t>(row), 0);
  }
}

// The range is clipped to the row: column -2 with length 5 paints columns 0 to 2.
void PaintCells(TextScreen& screen, int column, int row, int length, uint8_t attribute) {
  if (row < 0 || row >= screen.Rows()) return;
  const int end = std::min(column + length, kScreenColumns);
  for (int c = std::max(column, 0); c < end; ++c) {
    const Cell& cell = screen.At(c, row);
    screen.Put(row * kScreenColumns + c, cell.character, attribute);
  }
}

void DrawBottomLine(TextScreen& screen, std::string_view text, uint8_t bottomRow) {
  const std::string shown(text.substr(0, kScreenColumns));
  DrawRow(screen, shown.c_str(), attr::kBottomLine, bottomRow);
}

// The closing test comes before the comparison, so the line that closes the node is never reported
// as shown, and the walk does not go beyond it.
int RowOfLine(const ViewState& view, uint8_t topRow, uint8_t bottomRow, const TextLine* wanted) {
  const TextLine* line = view.topLine;
  for (int row = FirstTextRow(topRow); row <= bottomRow; ++row, line = line->Next()) {
    if (ClosesNode(line)) return -1;
    if (line == wanted) return row;
  }
  return -1;
}

// The loop has no bound of its own: the check that row is at or below the first text row is what
// guarantees that r reaches it.
const TextLine* LineOnRow(const ViewState& view, uint8_t topRow, uint8_t bottomRow, int row) {
  if (row < FirstTextRow(topRow) || row > bottomRow) return nullptr;
  const TextLine* line = view.topLine;
  // The same walk as the page's: the tail and the end-marked line end what is shown.
  for (int r = FirstTextRow(topRow);; ++r) {
    if (ClosesNode(line)) return nullptr;
    if (r == row) return line;
    line = line->Next();
  }
}

CellPosition SelectionCell(const Document& document, const ViewState& view, uint8_t topRow,
                           uint8_t bottomRow) {
  // In a window too short for a text row, the fallback stays on the bottom row.
  const int firstRow = std::min<int>(FirstTextRow(topRow), bottomRow);
  if (view.selectedLink >= 0 && view.selectedLink < document.linkCount) {
    const LinkEntry& link = document.links[view.selectedLink];
    if (const int row = RowOfLine(view, topRow, bottomRow, link.line); row >= 0) {
      const int column = std::clamp<int>(link.startColumn, 0, kScreenColumns - 1);
      return {static_cast<uint16_t>(column), static_cast<uint16_t>(row)};
    }
  }
  return {0, static_cast<uint16_t>(firstRow)};
}

void DrawKeyHelp(TextScreen& screen, std::span<const std::string> lines, uint8_t topRow,
                 uint8_t bottomRow, int first, int columns) {
  const HeaderRow& header = HeaderRowFor(columns);
  PutStringAttrs(screen, header.text, header.attributes, 0, topRow, attr::kText, kScreenColumns);
  // 38 blanks put the title in columns 38 to 41, centred in the 80-column grid whatever columns
  // says.
  std::string title(static_cast<size_t>(kScreenColumns - 4) / 2, ' ');
  title += kKeyHelpTitle;
  DrawRow(screen, title.c_str(), attr::kTitle, TitleRow(topRow));
  DrawRow(screen, " ", attr::kText, PositionRow(topRow));
  // The page's lines from first on, then blank rows.
  size_t next = static_cast<size_t>(std::max(first, 0));
  for (int row = FirstTextRow(topRow); row <= bottomRow; ++row) {
    const std::string line = next < lines.size() ? lines[next++] : std::string();
    DrawRow(screen, line.empty() ? " " : line.c_str(), attr::kText, row);
  }
}

void DrawNameList(TextScreen& screen, std::span<const std::string> names, int firstRow,
                  int lastRow) {
  const int rows = lastRow - firstRow + 1;
  if (rows <= 0 || names.empty()) return;
  const bool cut = static_cast<int>(names.size()) > rows;
  // When the names are cut, one row is given up for the count: 10 names in 4 rows show 3 and "and
  // 7 more". With a single row only the count appears.
  const int shown = cut ? rows - 1 : static_cast<int>(names.size());
  for (int i = 0; i < shown; ++i) {
    DrawRow(screen, ("  " + names[static_cast<size_t>(i)]).c_str(), attr::kBottomLine,
            firstRow + i);
  }
  if (cut) {
    const std::string more =
        "  and " + std::to_string(names.size() - static_cast<size_t>(shown)) + " more";
    DrawRow(screen, more.c_str(), attr::kBottomLine, firstRow + shown);
  }
}

}  // namespace drusel
