#pragma once
// The node page with the reader's keys on a terminal narrower than the page's 80 columns:
// the node set at the terminal's width (page/node_layout.h) and every command of the page
// on its rows. The top of the page is a row of the layout; the view's top line is the line
// that row begins with, so that what reads the view by lines (the history, a reload, the
// kept place) keeps the place. A top line that something else moved (a jump, Back, a
// search) brings its first row to the top.

#include <cstdint>
#include <span>
#include <string_view>

#include "browser/command.h"
#include "browser/search.h"
#include "document/document.h"
#include "page/match.h"
#include "page/node_layout.h"
#include "page/position.h"
#include "page/reader_page.h"
#include "page/text_screen.h"
#include "page/window.h"

namespace drusel {

class NarrowPage {
 public:
  NarrowPage(const Document& document, ViewState& view, const Window& window)
      : document_(document), view_(view), window_(window) {}

  // Whether a terminal of columns shows the narrow page; sets the node at that width and
  // brings the top row in line with the view when it does.
  bool Active(int columns) const;
  // The document was loaded again: the layout's lines are gone; the view's top line stays,
  // and the top row stays as far into that line's rows as it was.
  void Forget() {
    layout_ = NodeLayout();
    topLine_ = nullptr;
    keepOffset_ = true;
  }

  // What a scrolling or selecting command did.
  enum class Moved : uint8_t { kNotMine, kDone, kAtEnd, kAtTop };
  // Runs a command that moves the page or the selection on its rows; kNotMine for any other.
  Moved Execute(Command command);

  // Scrolls just enough that the column of line stands on the page.
  void ScrollToShow(const TextLine* line, int column);
  bool LinkOnPage(int16_t link) const;
  void KeepSelectionOnPage();
  // The link shown at a cell of the screen, or -1.
  int16_t LinkAt(int row, int column) const;
  // The node's links on the page from its top row, at most 9, in order.
  int LinksOnPage(std::span<int16_t, kNumberedLinks> links) const;

  // The header's short form, the title, the position in rows with hint, the text rows, and
  // the links' numbers when numbers is set.
  void Draw(TextScreen& screen, std::string_view hint, bool numbers) const;
  // Every match of pattern on the page, and the current match.
  void PaintMatches(TextScreen& screen, const SearchPattern& pattern, const Match* current) const;
  // The cell of the selected link's first character, or the first text row's first cell.
  CellPosition SelectionCell() const;

 private:
  // Where the title shows: its first character and length in the title's text, and the
  // column it starts in, centred in the width.
  struct TitlePlace {
    int first;
    int length;
    int column;
  };
  TitlePlace PlaceTitle() const;
  int TextRows() const { return window_.textRows > 1 ? window_.textRows : 1; }
  int MaxTop() const;
  void SetTop(int top);
  bool OfNode(int link) const;
  int LinkRow(int link) const;
  bool RowOnPage(int row) const { return row >= top_ && row < top_ + TextRows(); }
  int16_t FirstLinkFromTop() const;
  void StepLink(int step);
  void Scroll(int rows);
  void PaintLine(TextScreen& screen, const TextLine* line, int column, int length,
                 uint8_t attribute) const;

  const Document& document_;
  ViewState& view_;
  const Window& window_;
  mutable NodeLayout layout_;
  mutable int top_ = 0;
  mutable const TextLine* topLine_ = nullptr;
  // How many rows of the top line are above the top row, and whether a reload keeps them.
  mutable int topOffset_ = 0;
  mutable bool keepOffset_ = false;
};

}  // namespace drusel
