#pragma once
// What the reader's keys add to the page: the position in the node, the search match, a
// line on the window's bottom row (a prompt or a message), the cell the selection stands on,
// and the page that lists the keys. They draw over a page that DrawPage has drawn.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "page/match.h"
#include "page/position.h"
#include "page/text_screen.h"

namespace drusel {

namespace attr {
inline constexpr uint8_t kSearchMatch = 0x60;   // black on brown: the matches on the page
inline constexpr uint8_t kCurrentMatch = 0x30;  // black on cyan: the match n and N go on from
inline constexpr uint8_t kBottomLine = 0x70;    // black on light grey: prompts and messages
inline constexpr uint8_t kLinkNumber = 0x2E;    // yellow on green: the numbers before links
}  // namespace attr

struct CellPosition {
  uint16_t column = 0;
  uint16_t row = 0;
};

// The row under the title: the hint at its left ("h: keys"), and at its right end "12-33
// of 71", the node's lines on the page (counted from 1) and the number of the node's lines.
// On a terminal narrower than the grid the position ends inside the terminal's columns.
// The rows a page shows of its node: "first-last of total" as the position row says it.
struct ShownRows {
  int32_t first = 0;
  int32_t last = 0;
  int32_t total = 0;
};
ShownRows RowsShown(const ViewState& view, int textRows);

void DrawPosition(TextScreen& screen, const ViewState& view, uint8_t topRow, uint8_t bottomRow,
                  int columns, std::string_view hint = {});

// "first-last of total" where the row under the title shows it.
void DrawPositionText(TextScreen& screen, int32_t first, int32_t last, int32_t total,
                      uint8_t topRow, int columns, std::string_view hint);

// The hint on the position row's left, which a click opens the key help with (with the
// mouse), and its first column.
inline constexpr std::string_view kKeysLabel = "h: keys";
inline constexpr int kKeysLabelColumn = 1;

// The digits 1 to 9 follow the links the page shows: the node's links whose lines are on the
// page, in the link table's order from the top line. Returns how many (at most 9) and writes
// their indices to links.
inline constexpr int kNumberedLinks = 9;
int LinksOnPage(const Document& document, const ViewState& view, uint8_t topRow, uint8_t bottomRow,
                std::span<int16_t, kNumberedLinks> links);

// Each numbered link's digit in front of it, over the blank before the link, or over its
// first character when no blank stands there; the text does not move.
void DrawLinkNumbers(TextScreen& screen, const Document& document, const ViewState& view,
                     uint8_t topRow, uint8_t bottomRow);

// A list page in the window, drawn as a node's page is: the header, the title, the position
// in the list with the reader's keys (kept inside the terminal's columns as a node page's
// is; on a terminal narrower than the page, the header's short form and the title centred in
// its columns), and an entry a row from the entry top on, each in the link colour and the chosen
// one as the selected link.
struct ListPage {
  std::string_view title;
  std::span<const std::string> entries;
  int top = 0;     // the entry on the first text row
  int chosen = 0;  // the entry shown as selected
};
void DrawListPage(TextScreen& screen, const ListPage& list, bool showPosition, uint8_t topRow,
                  uint8_t bottomRow, int columns);
// The column a list entry's text starts in.
inline constexpr int kListEntryColumn = 2;

// Paints length cells of a row from column in attribute, keeping their characters.
void PaintCells(TextScreen& screen, int column, int row, int length, uint8_t attribute);

// text across the window's bottom row, padded to 80 columns.
void DrawBottomLine(TextScreen& screen, std::string_view text, uint8_t bottomRow);

// The line shown on a text row of the page, or null for a blank row or a row that is not a
// text row.
const TextLine* LineOnRow(const ViewState& view, uint8_t topRow, uint8_t bottomRow, int row);

// The text row that shows line, or -1 when the page does not show it.
int RowOfLine(const ViewState& view, uint8_t topRow, uint8_t bottomRow, const TextLine* line);

// The first character of the selected link when the page shows it, else the first text row's
// first cell.
CellPosition SelectionCell(const Document& document, const ViewState& view, uint8_t topRow,
                           uint8_t bottomRow);

// The page that lists every key, in the window's rows, from its line first on (counted from
// 0), under the header's short form on a terminal narrower than the page.
void DrawKeyHelp(TextScreen& screen, std::span<const std::string> lines, uint8_t topRow,
                 uint8_t bottomRow, int first = 0, int columns = kScreenColumns);

// Names listed over the page's rows firstRow to lastRow, one a row, in the bottom line's
// colour; when they do not all fit, the last row says how many more there are.
void DrawNameList(TextScreen& screen, std::span<const std::string> names, int firstRow,
                  int lastRow);

}  // namespace drusel
