#pragma once
// Where things stand on the page, in the rows of the window's band from its top row: the
// header row (its text, its colours and the labels a click acts on), the title row, the
// position row, and the text rows from the first on. The page's width is the document's
// (document/page_width.h).

#include <cstddef>
#include <cstdint>

#include "document/attributes.h"
#include "document/page_width.h"

namespace drusel {

// The rows of the page, counted from the band's top row.
inline constexpr int kHeaderRowOffset = 0;
inline constexpr int kTitleRowOffset = 1;
// The blank row under the title, where the reader's keys show the position.
inline constexpr int kPositionRowOffset = 2;
inline constexpr int kFirstTextRowOffset = 3;

constexpr int TitleRow(int topRow) { return topRow + kTitleRowOffset; }
constexpr int PositionRow(int topRow) { return topRow + kPositionRowOffset; }
constexpr int FirstTextRow(int topRow) { return topRow + kFirstTextRowOffset; }
// The text rows of a band from topRow to bottomRow (fewer than one when it is too short).
constexpr int TextRowsOf(int topRow, int bottomRow) { return bottomRow - FirstTextRow(topRow) + 1; }

// What a click on a column of the header row means: the labels the header shows.
enum class HeaderLabel : uint8_t { kNone, kBack, kFollow, kUp, kDown, kIndex, kContents, kQuit };

// The header row, piece by piece from column 0: plain text, or a label that a click on any
// of its columns acts on, whose first keyLetters characters (the letters of its key) stand
// out in the header's key colour; the rest is in the text colour.
struct HeaderPiece {
  const char* text;
  HeaderLabel label = HeaderLabel::kNone;
  int keyLetters = 0;
};
inline constexpr HeaderPiece kHeaderPieces[] = {
    {" Drusel Software Hypertext -   Browse:  "},
    {"<", HeaderLabel::kBack, 1},
    {" "},
    {">", HeaderLabel::kFollow, 1},
    {"  "},
    {"\x18", HeaderLabel::kUp, 1},  // the up arrow of code page 437
    {" "},
    {"\x19", HeaderLabel::kDown, 1},  // the down arrow
    {"  "},
    {"Index", HeaderLabel::kIndex, 1},
    {"  "},
    {"Contents", HeaderLabel::kContents, 1},
    {"  "},
    {"ESC to quit", HeaderLabel::kQuit, 3},
    {"  "},
};

// The header row's short forms, for a narrower page (with the reader's keys): the same
// labels without the program's name, and at the narrowest their first letters.
inline constexpr HeaderPiece kShortHeaderPieces[] = {
    {" "},  {"<", HeaderLabel::kBack, 1},           {" "},  {">", HeaderLabel::kFollow, 1},
    {"  "}, {"\x18", HeaderLabel::kUp, 1},          {" "},  {"\x19", HeaderLabel::kDown, 1},
    {"  "}, {"Index", HeaderLabel::kIndex, 1},      {"  "}, {"Contents", HeaderLabel::kContents, 1},
    {"  "}, {"ESC to quit", HeaderLabel::kQuit, 3},
};
inline constexpr HeaderPiece kShortestHeaderPieces[] = {
    {" "},  {"<", HeaderLabel::kBack, 1},   {" "},  {">", HeaderLabel::kFollow, 1},
    {" "},  {"\x18", HeaderLabel::kUp, 1},  {" "},  {"\x19", HeaderLabel::kDown, 1},
    {"  "}, {"I", HeaderLabel::kIndex, 1},  {"  "}, {"C", HeaderLabel::kContents, 1},
    {"  "}, {"ESC", HeaderLabel::kQuit, 3},
};

// The header row as the pieces make it: its characters, their colours, and the label of each
// column.
struct HeaderRow {
  char text[kPageColumns + 1] = {};
  uint8_t attributes[kPageColumns] = {};
  HeaderLabel labels[kPageColumns] = {};
  int length = 0;
};

template <size_t N>
constexpr HeaderRow MakeHeaderRow(const HeaderPiece (&pieces)[N]) {
  HeaderRow row;
  for (const HeaderPiece& piece : pieces) {
    for (int i = 0; piece.text[i] != '\0' && row.length < kPageColumns; ++i, ++row.length) {
      row.text[row.length] = piece.text[i];
      row.attributes[row.length] = i < piece.keyLetters ? attr::kHeaderKey : attr::kText;
      row.labels[row.length] = piece.label;
    }
  }
  return row;
}

inline constexpr HeaderRow kHeaderRow = MakeHeaderRow(kHeaderPieces);
static_assert(kHeaderRow.length == kPageColumns, "the header fills the row exactly");
inline constexpr HeaderRow kShortHeaderRow = MakeHeaderRow(kShortHeaderPieces);
inline constexpr HeaderRow kShortestHeaderRow = MakeHeaderRow(kShortestHeaderPieces);

// The header row a page of columns shows: the whole one from 80 columns on, else the
// longest short form that fits.
constexpr const HeaderRow& HeaderRowFor(int columns) {
  if (columns >= kPageColumns) return kHeaderRow;
  return columns > kShortHeaderRow.length ? kShortHeaderRow : kShortestHeaderRow;
}

// The header label at a column of the header row (of a page of columns).
constexpr HeaderLabel HeaderLabelAt(int column, int columns = kPageColumns) {
  const HeaderRow& row = HeaderRowFor(columns);
  return column >= 0 && column < row.length ? row.labels[column] : HeaderLabel::kNone;
}

}  // namespace drusel
