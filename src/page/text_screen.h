#pragma once
// The text screen: an 80-column grid of cells, each a code page 437 character byte and an
// attribute byte, addressed row by row (index = row * 80 + column). The three string writes
// below are the only way the program puts text on it; the terminal shows the grid.

#include <cstdint>
#include <vector>

#include "document/attributes.h"
#include "document/page_width.h"

namespace drusel {

// The screen is as wide as the page.
inline constexpr int kScreenColumns = kPageColumns;
inline constexpr int kMaxScreenRows = 256;

struct Cell {
  uint8_t character = 0;
  uint8_t attribute = 0;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  explicit TextScreen(int rows);

  int Rows() const { return rows_; }
  // Changes the number of rows; rows that stay keep their cells, new rows start empty.
  void Resize(int rows);

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  const Cell* RowCells(int row) const { return &cells_[Index(0, row)]; }
  // Whether a string write has ever reached this cell (the band form shows only these).
  bool Written(int column, int row) const { return written_[Index(column, row)]; }

  // Writes one cell; cells at or past the screen's last cell are not written.
  void Put(int index, uint8_t character, uint8_t attribute);

 private:
  static int Index(int column, int row) { return row * kScreenColumns + column; }

  int rows_;
  std::vector<Cell> cells_;
  std::vector<bool> written_;
};

// Writes text from (column, row), each character in attribute; the first cell is always
// written (an empty text writes one cell of character 0); then cells of character 0 until
// width cells have been written. Writes run on from column 79 to column 0 of the next row.
void PutStringPadded(TextScreen& screen, const char* text, uint8_t attribute, uint16_t column,
                     uint16_t row, uint16_t width);

// Writes each character in the attribute at its position in attributes, then spaces in
// fillAttribute until width cells have been written.
void PutStringAttrs(TextScreen& screen, const char* text, const uint8_t* attributes,
                    uint16_t column, uint16_t row, uint8_t fillAttribute, uint16_t width);

// Writes at most 132 characters of text in attribute; no fill.
void PutMessage(TextScreen& screen, const char* text, uint8_t attribute, uint16_t column,
                uint16_t row);

}  // namespace drusel
