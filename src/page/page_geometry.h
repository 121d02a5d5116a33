#pragma once
// Where things stand on the page, in the rows of the window's band from its top row: the
// header row (its text, its colours and the labels a click acts on), the title row, the
// position row, and the text rows from the first on. The page's width is the document's
// (document/page_width.h).

#include <cstdint>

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

// The header row's colours: its text, and the letters of the keys its labels stand for.
inline constexpr uint8_t kHeaderColour = 0x1F;     // white on blue
inline constexpr uint8_t kHeaderKeyColour = 0x13;  // cyan on blue

// What a click on a column of the header row means: the labels the header shows.
enum class HeaderLabel : uint8_t { kNone, kBack, kFollow, kUp, kDown, kIndex, kContents, kQuit };

}  // namespace drusel
