#pragma once
// Draws the page for the browsing position into the window's band: the header row, the
// node's title, a separator and the node's lines from topLine on, the selected link
// highlighted. Every row is written across all 80 columns, so the screen is never cleared.

#include <cstdint>

#include "document/document.h"
#include "page/page_geometry.h"
#include "page/position.h"
#include "page/text_screen.h"

namespace drusel {

// The header row's text and colours, and its labels, are page_geometry.h's.
inline constexpr const char* kHeaderText = kHeaderRow.text;
inline constexpr const uint8_t* kHeaderAttributes = kHeaderRow.attributes;

void DrawPage(TextScreen& screen, const Document& document, const ViewState& view,
              const TextLine* topLine, uint8_t topRow, uint8_t bottomRow);

// What a text row shows of line: its first 80 characters into shown (NUL-terminated), and
// the attribute of each column, the selected link highlighted, into attributes (every
// column, plain text past the characters). Returns the number of characters. The row is
// drawn with these and blanks in the plain text colour after them.
int ShowLine(const Document& document, const ViewState& view, const TextLine* line,
             char shown[kScreenColumns + 1], uint8_t attributes[kScreenColumns]);

// Expands a line's run list into one attribute per column, from entry 0, and returns the
// number of entries filled: the sum of the run counts, at most 80. Stops at the first pair
// whose attribute or count is 0; a null list fills nothing.
int DecodeRuns(uint8_t attributes[kScreenColumns], const AttributeRun* runs);

}  // namespace drusel
