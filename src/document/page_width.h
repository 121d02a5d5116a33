#pragma once
// The width of the page, in columns: a node's title is centred in it, the markup's rows are
// cut at it, the text screen is this wide and the search looks this far into a line. The
// rest of the page's geometry (its rows, the header's labels) is page/page_geometry.h.

namespace drusel {

inline constexpr int kPageColumns = 80;

}  // namespace drusel
