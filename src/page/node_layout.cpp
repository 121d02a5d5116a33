/*
 * Breaks a node's lines into rows of pieces, each a column range of one line with its place in the
 * row. LayOut walks the lines in order and hands block lines and whole paragraphs to their
 * setters, which append through NewRow and Add. Because of that order the pieces of a row, and
 * those of a line, are contiguous, so rowPieces_ and linePieces_ hold only first indices. Pieces
 * keep pointers to the document's lines, so lookups and drawing need those lines to stay alive.
 */
#include "page/node_layout.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "document/node_lines.h"
#include "page/code_page.h"
#include "page/page_view.h"
#include "page/text_flow.h"

namespace drusel {

namespace {

// The characters of a line that its row shows: at most the page's 80.
std::string_view ShownPart(const TextLine* line) { return line->Text().substr(0, kScreenColumns); }

bool IsBlankAt(std::string_view text, size_t at) {
  return Cp437IsBlank(static_cast<uint8_t>(text[at]));
}

// Where a paragraph's rows begin: at indent, unless that leaves less than half the width.
int RowStart(int indent, int width) { return indent * 2 > width ? 0 : indent; }

}  // namespace

void NodeLayout::LayOut(const TextLine* first, int width) {
  first_ = first;
  width_ = std::clamp(width, kNarrowestPage, kScreenColumns);
  pieces_.clear();
  rowPieces_.clear();
  marked_.clear();
  linePieces_.clear();
  std::vector<const TextLine*> lines;
  for (const TextLine* line = first; !ClosesNode(line); line = line->Next()) lines.push_back(line);
  // Each line starts at -1, on no row yet; Add replaces that with the line's first piece, and
  // RowOf passes a remaining -1 on to its caller.
  linePieces_.assign(lines.size(), -1);
  const std::vector<FlowLine> flow = ReadNodeFlow(first);
  for (size_t i = 0; i < lines.size();) {
    // The flow is indexed like lines, one entry for each. A role other than a paragraph start,
    // even a continuation met here, is set as a block line.
    if (flow[i].role != FlowRole::kParagraphStart) {
      SetBlockLine(lines[i++]);
      continue;
    }
    size_t end = i + 1;
    while (end < lines.size() && flow[end].role == FlowRole::kParagraphGoesOn) ++end;
    SetParagraph(std::span(lines).subspan(i, end - i), flow[i].hang);
    i = end;
  }
  // A node without lines still has its one blank row.
  if (rowPieces_.empty()) {
    NewRow();
    // Pushed directly because Add would index linePieces_, which is empty here. The empty piece
    // gives LineOf a front to read.
    pieces_.push_back({first, 0, 0, 0, 0});
  }
}

void NodeLayout::NewRow() {
  // The row begins at whichever piece is pushed next, so it must be opened before its pieces are
  // added.
  rowPieces_.push_back(static_cast<int32_t>(pieces_.size()));
  marked_.push_back(false);
}

void NodeLayout::Add(const TextLine* line, int from, int to, int at) {
  // Relies on line numbers rising by one from first_ through the node.
  const size_t index = static_cast<size_t>(line->Number() - first_->Number());
  if (linePieces_[index] < 0) linePieces_[index] = static_cast<int32_t>(pieces_.size());
  pieces_.push_back({line, Rows() - 1, static_cast<int16_t>(from), static_cast<int16_t>(to),
                     static_cast<int16_t>(at)});
}

// A block line as written, its trailing blanks left out; a longer line than the width goes
// on in the next row, each row but the last ending in the mark.
void NodeLayout::SetBlockLine(const TextLine* line) {
  const std::string_view text = ShownPart(line);
  int length = static_cast<int>(text.size());
  while (length > 0 && IsBlankAt(text, static_cast<size_t>(length - 1))) --length;
  int from = 0;
  // Runs at least once, so a blank line still gets its row, with an empty piece.
  do {
    NewRow();
    // A split row stops one column short to leave room for the mark: 80 characters at width 40
    // become columns 0..39, 39..78 and 78..80.
    const int to = length - from <= width_ ? length : from + width_ - 1;
    Add(line, from, to, 0);
    if (to < length) marked_.back() = true;
    from = to;
  } while (from < length);
}

// The paragraph's words, row after row, as many as the width takes: the first row from the
// first line's indent, the others from the hang. Two words of one line keep the blanks
// between them (and their colour); words of two lines are one blank apart. A word longer
// than a row goes on in the next, after the mark.
void NodeLayout::SetParagraph(std::span<const TextLine* const> lines, int hang) {
  const std::string_view firstText = ShownPart(lines.front());
  size_t indent = 0;
  while (indent < firstText.size() && IsBlankAt(firstText, indent)) ++indent;
  const int later = RowStart(hang, width_);
  int column = RowStart(static_cast<int>(indent), width_);
  bool rowHasWord = false;
  const TextLine* lastLine = nullptr;
  int lastTo = 0;
  NewRow();
  for (const TextLine* line : lines) {
    const std::string_view text = ShownPart(line);
    for (size_t at = 0; at < text.size();) {
      if (IsBlankAt(text, at)) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < text.size() && !IsBlankAt(text, end)) ++end;
      int from = static_cast<int>(at);
      const int to = static_cast<int>(end);
      at = end;
      int gap = !rowHasWord ? 0 : line == lastLine ? from - lastTo : 1;
      if (rowHasWord && column + gap + (to - from) > width_) {
        NewRow();
        column = later;
        rowHasWord = false;
        gap = 0;
      }
      // Runs only while the row has no word yet, since a word that did not fit after others was
      // just moved to a new row. At width 20 without indent or hang, 45 characters split into 19,
      // 19 and 7.
      while (column + (to - from) > width_) {
        const int take = std::max(1, width_ - 1 - column);
        Add(line, from, from + take, column);
        marked_.back() = true;
        from += take;
        NewRow();
        column = later;
        gap = 0;
      }
      // Growing the last piece also takes in the blanks before this word. That is right only on
      // the same row and with the line's own spacing, because a piece maps columns by one fixed
      // offset.
      if (rowHasWord && line == lastLine && gap == from - lastTo &&
          pieces_.back().row == Rows() - 1) {
        pieces_.back().to = static_cast<int16_t>(to);
      } else {
        Add(line, from, to, column + gap);
      }
      column += gap + (to - from);
      rowHasWord = true;
      lastLine = line;
      lastTo = to;
    }
  }
}

std::span<const RowPiece> NodeLayout::PiecesOf(int row) const {
  const size_t begin = static_cast<size_t>(rowPieces_[static_cast<size_t>(row)]);
  const size_t end = static_cast<size_t>(row + 1) < rowPieces_.size()
                         ? static_cast<size_t>(rowPieces_[static_cast<size_t>(row) + 1])
                         : pieces_.size();
  return std::span(pieces_).subspan(begin, end - begin);
}

int NodeLayout::RowOf(const TextLine* line) const {
  if (first_ == nullptr || line == nullptr) return -1;
  const int32_t index = line->Number() - first_->Number();
  if (index < 0 || static_cast<size_t>(index) >= linePieces_.size()) return -1;
  const int32_t piece = linePieces_[static_cast<size_t>(index)];
  return piece < 0 ? -1 : pieces_[static_cast<size_t>(piece)].row;
}

bool NodeLayout::CellOf(const TextLine* line, int column, int& row, int& at) const {
  if (RowOf(line) < 0) return false;
  const size_t index = static_cast<size_t>(line->Number() - first_->Number());
  const size_t end =
      index + 1 < linePieces_.size() ? static_cast<size_t>(linePieces_[index + 1]) : pieces_.size();
  // A wrapped line has several pieces, so each is tried up to the next line's first. A piece of
  // columns 39..78 placed at 0 shows column 50 at 11.
  for (size_t i = static_cast<size_t>(linePieces_[index]); i < end; ++i) {
    const RowPiece& piece = pieces_[i];
    if (column >= piece.from && column < piece.to) {
      row = piece.row;
      at = piece.at + column - piece.from;
      return true;
    }
  }
  return false;
}

void DrawLaidOutRows(TextScreen& screen, const Document& document, const ViewState& view,
                     const NodeLayout& layout, int top, int firstRow, int bottomRow) {
  char shown[kScreenColumns + 1];
  uint8_t shownAttributes[kScreenColumns];
  for (int row = firstRow; row <= bottomRow; ++row) {
    char text[kScreenColumns + 1];
    uint8_t attributes[kScreenColumns];
    std::memset(text, ' ', kScreenColumns);
    text[kScreenColumns] = '\0';
    std::memset(attributes, attr::kText, kScreenColumns);
    const int laidRow = top + row - firstRow;
    if (laidRow < layout.Rows()) {
      const TextLine* shownLine = nullptr;
      for (const RowPiece& piece : layout.PiecesOf(laidRow)) {
        // Neighbouring pieces often come from one line, which is then decoded once for the row.
        if (piece.line != shownLine) {
          ShowLine(document, view, piece.line, shown, shownAttributes);
          shownLine = piece.line;
        }
        for (int c = piece.from; c < piece.to; ++c) {
          const int at = piece.at + c - piece.from;
          // The row is passed on as a NUL-terminated string, so a zero character inside a line
          // must become a blank.
          text[at] = shown[c] == '\0' ? ' ' : shown[c];
          attributes[at] = shownAttributes[c];
        }
      }
      if (layout.Marked(laidRow)) {
        // Pieces of a marked row end before this column, so the mark covers no text.
        text[layout.Width() - 1] = static_cast<char>(kWrapMark);
        attributes[layout.Width() - 1] = attr::kText;
      }
    }
    PutStringAttrs(screen, text, attributes, 0, static_cast<uint16_t>(row), attr::kText,
                   kScreenColumns);
  }
}

}  // namespace drusel
