/*
 * Shows a node as rows wrapped to a terminal narrower than the full page, and moves the top row
 * and the selected link over those rows. Active comes first: it lays the node out for the width
 * and settles the top row, and the other methods rely on that layout. Later moves go through
 * SetTop, which keeps the top row, the view's top line and the remembered line in step. Drawing
 * and link tests turn line columns into rows and cells; a mouse position takes the opposite way,
 * from a row's pieces back to a column of the line.
 */
#include "browser/narrow_page.h"

#include <algorithm>
#include <string>

#include "page/navigation.h"
#include "page/page_geometry.h"

namespace drusel {

namespace {

// Rows that one notch of the mouse wheel scrolls, as lines do on the wide page.
constexpr int kWheelRows = 3;

}  // namespace

// Though const, this updates the mutable layout and top row, and writes the view's top line.
bool NarrowPage::Active(int columns) const {
  if (columns >= kPageColumns) return false;
  const int width = std::max(columns, kNarrowestPage);
  // A new layout is made only when the node or the width has changed. Row numbers of the old one
  // mean nothing in it, so clearing topLine_ forces the top row to be worked out again from the
  // view's top line.
  if (!layout_.Holds(view_.firstLine, width)) {
    layout_.LayOut(view_.firstLine, width);
    topLine_ = nullptr;
  }
  // A top line other than the remembered one was set from outside, so its first row goes to the
  // top. When they agree top_ stays, which lets the page begin inside a wrapped line: with a line
  // on rows 10 to 12, a top row of 11 survives.
  if (view_.topLine != topLine_) {
    // A line the layout doesn't have counts as row 0. After Forget the old offset is added once: a
    // line now starting at row 20 with offset 2 gives 22.
    top_ = std::max(layout_.RowOf(view_.topLine), 0) + (keepOffset_ ? topOffset_ : 0);
  }
  keepOffset_ = false;
  // The clamp can land on another line, for instance when the window grew, so the view's top line
  // is taken again from the row.
  top_ = std::clamp(top_, 0, MaxTop());
  view_.topLine = layout_.LineOf(top_);
  topLine_ = view_.topLine;
  topOffset_ = top_ - layout_.RowOf(view_.topLine);
  return true;
}

// The highest top row that still fills the page: 50 rows with 20 text rows give 30. A node shorter
// than the page can't scroll.
int NarrowPage::MaxTop() const { return std::max(layout_.Rows() - TextRows(), 0); }

// Any row may be passed, as it is clamped here. Setting topLine_ along with the view's line keeps
// the next Active from taking this move for one made outside and jumping to the line's first row.
void NarrowPage::SetTop(int top) {
  top_ = std::clamp(top, 0, MaxTop());
  view_.topLine = layout_.LineOf(top_);
  topLine_ = view_.topLine;
  topOffset_ = top_ - layout_.RowOf(view_.topLine);
}

// Takes an int so that callers can pass a selection plus or minus one without checking the table's
// ends. The node's last line is exclusive.
bool NarrowPage::OfNode(int link) const {
  if (link < 0 || link >= document_.linkCount) return false;
  const LinkEntry& entry = document_.links[link];
  return entry.nodeIndex == view_.nodeIndex && entry.lineNumber >= view_.firstLine->Number() &&
         entry.lineNumber < view_.lastLine->Number();
}

// The row of a link's first character (of its line's first row when that is a blank).
int NarrowPage::LinkRow(int link) const {
  const LinkEntry& entry = document_.links[link];
  int row = 0;
  int at = 0;
  // A blank can have no cell in the layout, so the link's columns are tried in turn until one has.
  // The link must be a valid index.
  for (int column = std::max<int>(entry.startColumn, 0); column < entry.endColumn; ++column) {
    if (layout_.CellOf(entry.line, column, row, at)) return row;
  }
  return layout_.RowOf(entry.line);
}

// The first link from the top row on, as the wide page takes the first from the top line.
int16_t NarrowPage::FirstLinkFromTop() const {
  const TextLine* top = layout_.LineOf(top_);
  for (int16_t i = FirstLinkFrom(document_, top); i < document_.linkCount; ++i) {
    // The top line may begin above the page, so its links on earlier rows are passed over; links
    // of later lines need no such test. The result is not checked against the node or the page's
    // bottom.
    if (document_.links[i].line != top || LinkRow(i) >= top_) return i;
  }
  return NoLinkSelected(document_);
}

void NarrowPage::Scroll(int rows) {
  SetTop(top_ + rows);
  if (!LinkOnPage(view_.selectedLink)) view_.selectedLink = FirstLinkFromTop();
}

// Down and Up: the next or previous link when the page shows it, else a row of scrolling,
// selecting that link when the row brings it.
void NarrowPage::StepLink(int step) {
  const int selected = view_.selectedLink;
  // With no selection in this node, Down starts from the first link below the top row, while Up
  // has no target and only scrolls.
  int next = OfNode(selected) ? selected + step : -1;
  if (next < 0 && step > 0) {
    next = FirstLinkFromTop();
  }
  if (OfNode(next) && LinkOnPage(static_cast<int16_t>(next))) {
    view_.selectedLink = static_cast<int16_t>(next);
    return;
  }
  const int before = top_;
  // A link on row 25 below a page showing rows 0 to 19 is selected by the sixth Down, when top_
  // reaches 6. At either end nothing moves and the selection stays.
  SetTop(top_ + step);
  if (top_ == before) return;
  if (OfNode(next) && LinkOnPage(static_cast<int16_t>(next))) {
    view_.selectedLink = static_cast<int16_t>(next);
  }
}

NarrowPage::Moved NarrowPage::Execute(Command command) {
  switch (command) {
    case Command::kDown:
    case Command::kUp:
      StepLink(command == Command::kDown ? 1 : -1);
      return Moved::kDone;
    case Command::kReaderPageDown:
    case Command::kLineDown:
      // These keys report the end instead of moving, so the caller can act on it; kPageDown enters
      // below the test and gives kDone even at the end.
      if (top_ >= MaxTop()) return Moved::kAtEnd;
      [[fallthrough]];
    case Command::kPageDown:
      if (command == Command::kLineDown) {
        Scroll(1);
      } else {
        // Paging moves by a full page and picks the selection anew, whereas Scroll keeps a
        // selected link that is still shown.
        SetTop(top_ + TextRows());
        view_.selectedLink = FirstLinkFromTop();
      }
      return Moved::kDone;
    case Command::kReaderPageUp:
    case Command::kLineUp:
      if (top_ == 0) return Moved::kAtTop;
      [[fallthrough]];
    case Command::kPageUp:
      if (command == Command::kLineUp) {
        Scroll(-1);
      } else {
        SetTop(top_ - TextRows());
        view_.selectedLink = FirstLinkFromTop();
      }
      return Moved::kDone;
    case Command::kHome:
    case Command::kEnd:
      SetTop(command == Command::kHome ? 0 : MaxTop());
      view_.selectedLink = FirstLinkFromTop();
      return Moved::kDone;
    case Command::kWheelDown:
    case Command::kWheelUp:
      Scroll(command == Command::kWheelDown ? kWheelRows : -kWheelRows);
      return Moved::kDone;
    default:
      return Moved::kNotMine;
  }
}

void NarrowPage::ScrollToShow(const TextLine* line, int column) {
  int row = 0;
  int at = 0;
  if (!layout_.CellOf(line, column, row, at)) row = layout_.RowOf(line);
  // A negative row means the line isn't in this layout, so the page stays where it is.
  if (row < 0) return;
  if (row < top_) {
    SetTop(row);
  } else if (row >= top_ + TextRows()) {
    // The row becomes the last one shown: row 25 with 20 text rows puts the top at 6.
    SetTop(row - TextRows() + 1);
  }
}

// OfNode must be asked first, because LinkRow indexes the link table unchecked.
bool NarrowPage::LinkOnPage(int16_t link) const { return OfNode(link) && RowOnPage(LinkRow(link)); }

void NarrowPage::KeepSelectionOnPage() {
  if (LinkOnPage(view_.selectedLink)) return;
  for (int16_t i = FirstLinkFromTop(); i < document_.linkCount; ++i) {
    if (!OfNode(i)) continue;
    // Links are taken in row order, so the first one below the page ends the search.
    if (LinkRow(i) >= top_ + TextRows()) break;
    view_.selectedLink = i;
    return;
  }
  view_.selectedLink = NoLinkSelected(document_);
}

int16_t NarrowPage::LinkAt(int row, int column) const {
  // With the first text row at 3 and top_ at 10, screen row 5 is layout row 12.
  const int laid = top_ + row - FirstTextRow(window_.topRow);
  if (row < FirstTextRow(window_.topRow) || row > window_.bottomRow || laid >= layout_.Rows()) {
    return -1;
  }
  for (const RowPiece& piece : layout_.PiecesOf(laid)) {
    if (column < piece.at || column >= piece.at + piece.to - piece.from) continue;
    // A piece that starts at line column 40 and is shown from cell 2 maps cell 5 to column 43.
    const int lineColumn = piece.from + column - piece.at;
    for (int16_t i = FirstLinkFrom(document_, piece.line);
         i < document_.linkCount && document_.links[i].line == piece.line; ++i) {
      const LinkEntry& link = document_.links[i];
      if (lineColumn >= link.startColumn && lineColumn < link.endColumn) return i;
    }
  }
  return -1;
}

int NarrowPage::LinksOnPage(std::span<int16_t, kNumberedLinks> links) const {
  int count = 0;
  for (int16_t i = FirstLinkFromTop(); i < document_.linkCount && count < kNumberedLinks; ++i) {
    if (!OfNode(i)) continue;
    if (LinkRow(i) >= top_ + TextRows()) break;
    // Only the first count entries are written; the rest of the span keeps what it held.
    links[static_cast<size_t>(count++)] = i;
  }
  return count;
}

NarrowPage::TitlePlace NarrowPage::PlaceTitle() const {
  const std::string_view title = TitleText(document_, view_.nodeIndex);
  // For a title of blanks alone, first becomes the title's size and end wraps from npos to 0, so
  // the length is 0. A title of 11 characters in a width of 40 starts at column 14.
  const size_t first = std::min(title.find_first_not_of(' '), title.size());
  const size_t end = title.find_last_not_of(' ') + 1;
  const int length = static_cast<int>(end > first ? end - first : 0);
  return {static_cast<int>(first), length, std::max(layout_.Width() - length, 0) / 2};
}

void NarrowPage::Draw(TextScreen& screen, std::string_view hint, bool numbers) const {
  const uint8_t topRow = window_.topRow;
  const int width = layout_.Width();
  const HeaderRow& header = HeaderRowFor(width);
  PutStringAttrs(screen, header.text, header.attributes, 0, topRow, attr::kText, kScreenColumns);

  // The title centred in the width; one longer than the width shows its start and the mark.
  const TitlePlace place = PlaceTitle();
  const std::string_view title =
      TitleText(document_, view_.nodeIndex)
          .substr(static_cast<size_t>(place.first), static_cast<size_t>(place.length));
  std::string row(static_cast<size_t>(place.column), ' ');
  if (static_cast<int>(title.size()) > width) {
    row.append(title.substr(0, static_cast<size_t>(width - 1)));
    row += static_cast<char>(kWrapMark);
  } else {
    row.append(title);
  }
  PutStringPadded(screen, row.c_str(), attr::kTitle, 0, static_cast<uint16_t>(TitleRow(topRow)),
                  kScreenColumns);

  // Clears the row first, so that a shorter position text leaves nothing of the previous one.
  PutStringPadded(screen, " ", attr::kText, 0, static_cast<uint16_t>(PositionRow(topRow)),
                  kScreenColumns);
  const int rows = layout_.Rows();
  // Rows are counted from 1 for the reader: a node of 12 rows on a page of 20 shows 1 to 12 of 12.
  DrawPositionText(screen, top_ + 1, std::min(top_ + TextRows(), rows), rows, topRow, width, hint);
  DrawLaidOutRows(screen, document_, view_, layout_, top_, FirstTextRow(topRow), window_.bottomRow);
  if (!numbers) return;
  int16_t links[kNumberedLinks];
  const int count = LinksOnPage(links);
  for (int n = 0; n < count; ++n) {
    const LinkEntry& link = document_.links[links[n]];
    int laid = 0;
    int column = 0;
    if (!layout_.CellOf(link.line, std::max<int>(link.startColumn, 0), laid, column)) continue;
    const int screenRow = FirstTextRow(topRow) + laid - top_;
    // The number takes the blank before the link where there is one, else it covers the link's
    // first cell. This reads the screen, so the text rows must be drawn already.
    if (column > 0 && screen.At(column - 1, screenRow).character == ' ') --column;
    screen.Put(screenRow * kScreenColumns + column, static_cast<uint8_t>('1' + n),
               attr::kLinkNumber);
  }
}

// Paints the cells of line's columns column..column + length that the page shows.
void NarrowPage::PaintLine(TextScreen& screen, const TextLine* line, int column, int length,
                           uint8_t attribute) const {
  // Goes cell by cell because a match can wrap onto the next row; cells that are off the page or
  // have no place are skipped.
  for (int c = column; c < column + length; ++c) {
    int laid = 0;
    int at = 0;
    if (!layout_.CellOf(line, c, laid, at) || !RowOnPage(laid)) continue;
    PaintCells(screen, at, FirstTextRow(window_.topRow) + laid - top_, 1, attribute);
  }
}

void NarrowPage::PaintMatches(TextScreen& screen, const SearchPattern& pattern,
                              const Match* current) const {
  const int end = std::min(top_ + TextRows(), layout_.Rows());
  const TextLine* painted = nullptr;
  for (int laid = top_; laid < end; ++laid) {
    for (const RowPiece& piece : layout_.PiecesOf(laid)) {
      // A wrapped line comes up once for each of its rows, but PaintLine covers them all, so it is
      // searched only the first time.
      if (piece.line == painted) continue;
      painted = piece.line;
      ForEachMatchIn(pattern, ShownText(piece.line), [&](int column, int length) {
        PaintLine(screen, piece.line, column, length, attr::kSearchMatch);
      });
    }
  }
  // The title's matches, moved as the title is.
  const TitlePlace place = PlaceTitle();
  const auto paintTitle = [&](int column, int length, uint8_t attribute) {
    const int from = std::max(column, place.first);
    // A title that is too long has the wrap mark in its last cell, which is never painted as part
    // of a match.
    const int shown = place.length > layout_.Width() ? layout_.Width() - 1 : place.length;
    const int to = std::min(column + length, place.first + shown);
    if (to <= from) return;
    // With place.first 2 and place.column 14, a match at title column 5 is painted from cell 17.
    PaintCells(screen, place.column + from - place.first, TitleRow(window_.topRow), to - from,
               attribute);
  };
  ForEachMatchIn(pattern, TitleText(document_, view_.nodeIndex),
                 [&](int column, int length) { paintTitle(column, length, attr::kSearchMatch); });
  // The current match is painted last, over the colour it got with the others.
  if (current == nullptr || current->nodeIndex != view_.nodeIndex) return;
  if (current->inTitle) {
    paintTitle(current->column, current->length, attr::kCurrentMatch);
    return;
  }
  PaintLine(screen, current->line, current->column, current->length, attr::kCurrentMatch);
}

CellPosition NarrowPage::SelectionCell() const {
  const uint16_t firstRow = static_cast<uint16_t>(FirstTextRow(window_.topRow));
  if (!LinkOnPage(view_.selectedLink)) return {0, firstRow};
  const LinkEntry& link = document_.links[view_.selectedLink];
  int laid = 0;
  int column = 0;
  // A link whose first column has no cell gives the first text cell, even though LinkRow may find
  // it a row by a later column.
  if (!layout_.CellOf(link.line, std::max<int>(link.startColumn, 0), laid, column)) {
    return {0, firstRow};
  }
  return {static_cast<uint16_t>(column), static_cast<uint16_t>(firstRow + laid - top_)};
}

}  // namespace drusel
