#pragma once
// The one style sheet of the web pages, and the layout and colour rules that the pages and
// the sheet share.

#include <cstdint>
#include <string>

#include "document/attributes.h"
#include "page/pc_palette.h"

namespace drusel {

// A wrapped line goes on under its own first character, two columns further in; lines that
// begin with more blanks than this are wrapped as if they began with this many, so that a
// narrow screen keeps room for their text.
inline constexpr int kDeepestIndent = 20;
inline constexpr int kWrapIndent = 2;

inline constexpr int kPageBackground = BackgroundColour(attr::kText);

// The style sheet every page names: the page's colours and monospace font, the layout that
// keeps 80 columns where they fit and wraps lines where they do not, headings larger than
// the text, links outside the text as targets of 24 by 24 pixels, and one class for each of
// the 16 PC colours as foreground ("light-cyan") and as background ("on-red"). Each colour
// is moved in lightness, keeping its hue, until it reads on its background (4.5:1, and 7:1
// for a reader who asks for more contrast); dark on white in print.
std::string StyleSheet();

// The contrast of two colours (0xRRGGBB) as WCAG measures it, from 1 to 21.
double ContrastRatio(uint32_t a, uint32_t b);

}  // namespace drusel
