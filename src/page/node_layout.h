#pragma once
// A node's page set at a width narrower than the page's 80 columns: its paragraphs reflowed
// to the width (words move between rows, each keeping its colour and its link) and its
// block lines as written, a line longer than the width going on in the next row after a
// mark at the row's end. Nothing is cut. The rows are counted from the node's first; the
// reader's narrow page scrolls, selects, numbers, paints matches and reads clicks by them.

#include <cstdint>
#include <span>
#include <vector>

#include "document/document.h"
#include "page/position.h"
#include "page/text_screen.h"

namespace drusel {

// The mark at the end of a row whose line goes on in the next row: code page 437's arrow.
inline constexpr uint8_t kWrapMark = 0x1A;
// The narrowest page the layout sets (a narrower terminal shows its first columns).
inline constexpr int kNarrowestPage = 20;

// The columns from..to of line, shown on row from its column at.
struct RowPiece {
  const TextLine* line;
  int32_t row;
  int16_t from;
  int16_t to;
  int16_t at;
};

class NodeLayout {
 public:
  // Sets the lines from first up to the line that closes its node at width columns.
  void LayOut(const TextLine* first, int width);
  bool Holds(const TextLine* first, int width) const {
    return first_ == first && width_ == width && !rowPieces_.empty();
  }

  int Width() const { return width_; }
  int Rows() const { return static_cast<int>(rowPieces_.size()); }
  // The pieces of a row, left to right; whether the row ends with the wrap mark.
  std::span<const RowPiece> PiecesOf(int row) const;
  bool Marked(int row) const { return marked_[static_cast<size_t>(row)]; }
  // The line of the row's first piece.
  const TextLine* LineOf(int row) const { return PiecesOf(row).front().line; }
  // The first row that shows some of line, or -1 for a line of no other node.
  int RowOf(const TextLine* line) const;
  // Where column of line shows: its row and its column there; false when no row shows it
  // (a blank that the reflow left out, or a column past the line's end).
  bool CellOf(const TextLine* line, int column, int& row, int& at) const;

 private:
  void SetBlockLine(const TextLine* line);
  void SetParagraph(std::span<const TextLine* const> lines, int hang);
  void NewRow();
  void Add(const TextLine* line, int from, int to, int at);

  const TextLine* first_ = nullptr;
  int width_ = 0;
  std::vector<RowPiece> pieces_;
  std::vector<int32_t> rowPieces_;  // per row: its first piece
  std::vector<bool> marked_;
  std::vector<int32_t> linePieces_;  // per line of the node: its first piece
};

// The text rows of the page from row top of layout in the band's rows firstRow to bottomRow,
// each written across the 80 columns of the grid (blanks past the width), the selected link
// highlighted as DrawPage does.
void DrawLaidOutRows(TextScreen& screen, const Document& document, const ViewState& view,
                     const NodeLayout& layout, int top, int firstRow, int bottomRow);

}  // namespace drusel
