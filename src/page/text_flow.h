#pragma once
// How a node's lines read: as paragraphs, runs of prose lines that flow as text and may be
// set again at any width, and blocks, lines that stand as written (tables, boxes, pictures,
// menus of links with notes in columns, indented samples, rules, empty lines). The terminal's
// narrow page and the web pages both read a node by this one rule.
//
// A line is prose when it holds words and nothing that asks for its columns: no character of
// code page 437's boxes, shades and blocks (176 to 223), no gap of three blanks or more
// between its words, nor of two except after the end of a sentence (. ! ?), and it is not one
// character written over and over ("-----", "= = ="). A paragraph is a run of prose lines at
// the same indent, each broken where the next one's first word would have taken it past
// kFullLine columns (a list of short lines is no paragraph); its first line may begin a list item
// ("- " or "* " after the indent), whose later lines stand under the item's text. A paragraph at
// the left margin may be a single line. An indented paragraph needs a second line that goes on with
// the first, and must not follow a block line directly (an indented prose line under a table's row
// is the rest of that row): an indented line standing alone is a block. Every other line is a block
// line.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace drusel {

// How far a line of flowing text reaches at least, with the next line's first word: two
// thirds of the page, where writers who fill their lines to 65 to 79 columns all break.
inline constexpr int kFullLine = 53;

enum class FlowRole : uint8_t {
  kBlock,            // stands as written
  kParagraphStart,   // the first line of a paragraph
  kParagraphGoesOn,  // a later line of the paragraph above it
};

struct FlowLine {
  FlowRole role = FlowRole::kBlock;
  // In a paragraph, the blanks in front of its rows after the first: the indent of its later
  // lines (for a list item, of the item's text).
  uint8_t hang = 0;
};

// Whether a line's characters (code page 437, no markup) make a prose line.
bool IsProseLine(std::string_view text);

// The role of each of lines, in order.
std::vector<FlowLine> ReadFlow(std::span<const std::string_view> lines);

// The same for the lines a node's page shows, from first up to the line that closes it.
std::vector<FlowLine> ReadNodeFlow(const TextLine* first);

}  // namespace drusel
