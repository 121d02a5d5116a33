/*
 * Keeps the grid as one flat array of cells, row after row, with a parallel array that records
 * which cells have been written. The string writes turn column and row into an index once and then
 * count upward, handing each cell to Put. Put does the bounds check for them, so a text that runs
 * past the last cell is cut off there.
 */
#include "page/text_screen.h"

#include <algorithm>

namespace drusel {

namespace {
constexpr int kMessageLimit = 132;
}

TextScreen::TextScreen(int rows)
    : rows_(rows),
      cells_(static_cast<size_t>(rows) * kScreenColumns),
      written_(static_cast<size_t>(rows) * kScreenColumns, false) {}

void TextScreen::Resize(int rows) {
  // Keeps at least one row and at most 256: 0 becomes 1 and 300 becomes 256. As cells lie row by
  // row, resizing adds or drops whole rows at the end.
  rows = std::clamp(rows, 1, kMaxScreenRows);
  rows_ = rows;
  cells_.resize(static_cast<size_t>(rows) * kScreenColumns);
  written_.resize(static_cast<size_t>(rows) * kScreenColumns, false);
}

void TextScreen::Put(int index, uint8_t character, uint8_t attribute) {
  if (index < 0 || index >= static_cast<int>(cells_.size())) return;
  cells_[index] = Cell{character, attribute};
  written_[index] = true;
}

void PutStringPadded(TextScreen& screen, const char* text, uint8_t attribute, uint16_t column,
                     uint16_t row, uint16_t width) {
  int index = row * kScreenColumns + column;
  // The first cell is written even for an empty text.
  screen.Put(index++, static_cast<uint8_t>(text[0]), attribute);
  int written = 1;
  if (text[0] != '\0') {
    for (; text[written] != '\0'; ++written) {
      screen.Put(index++, static_cast<uint8_t>(text[written]), attribute);
    }
  }
  // The first cell counts towards width, so an empty text with width 80 writes 1 cell and then 79.
  // Width 0 adds no fill.
  for (; written < width; ++written) screen.Put(index++, 0, attribute);
}

void PutStringAttrs(TextScreen& screen, const char* text, const uint8_t* attributes,
                    uint16_t column, uint16_t row, uint8_t fillAttribute, uint16_t width) {
  int index = row * kScreenColumns + column;
  int written = 0;
  // attributes needs an entry for each character of text, as its length is not checked.
  for (; text[written] != '\0'; ++written) {
    screen.Put(index++, static_cast<uint8_t>(text[written]), attributes[written]);
  }
  for (; written < width; ++written) screen.Put(index++, ' ', fillAttribute);
}

void PutMessage(TextScreen& screen, const char* text, uint8_t attribute, uint16_t column,
                uint16_t row) {
  int index = row * kScreenColumns + column;
  for (int i = 0; i < kMessageLimit && text[i] != '\0'; ++i) {
    screen.Put(index++, static_cast<uint8_t>(text[i]), attribute);
  }
}

}  // namespace drusel
