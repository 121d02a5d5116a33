#include "terminal/terminal_output.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "page/pc_palette.h"

namespace drusel {

namespace {

constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J";
constexpr std::string_view kResetScrollRegion = "\x1b[r";
// Button presses, releases and the wheel (1000), reported as CSI < b ; x ; y M (1006).
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
// The keypad sends its own keys (SS3 p to y, SS3 M) instead of digits and cursor keys, so
// that its digits can act as the cursor keys.
constexpr std::string_view kKeypadApplication = "\x1b=";
constexpr std::string_view kKeypadNormal = "\x1b>";
// A terminal without an alternate screen ignores the switch and would keep the last page
// under the user's prompt; cleared first, it shows a clean screen with the cursor home.
constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";

// The bytes that give the terminal back from a frame's end, in one place for every way out:
// the ordinary end, a suspend and the crash handler's restore. With alternate the program
// drew on the alternate screen, which is cleared and left.
void AppendGiveBack(bool alternate, std::string& out) {
  out.append(kResetColours);
  out.append(kAutowrapOn);
  out.append(kShowCursor);
  out.append(kKeypadNormal);
  if (alternate) {
    out.append(kClearAndHome);
    out.append(kLeaveAlternate);
  }
}

// Bytes saved by one scroll must outweigh its own bytes (about 20), counted in cells.
constexpr int kScrollOverheadCells = 10;
// A gap of at most this many unchanged cells is rewritten instead of moved over.
constexpr int kMaxRewrittenGap = 4;

// A short escape sequence built on the stack, so that the cursor moves can be compared by
// their length before one is chosen.
struct Sequence {
  char bytes[32];
  int length = 0;

  Sequence& Add(std::string_view text) {
    std::memcpy(bytes + length, text.data(), text.size());
    length += static_cast<int>(text.size());
    return *this;
  }
  Sequence& Number(int value) {
    char digits[12];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (n > 0) bytes[length++] = digits[--n];
    return *this;
  }
  std::string_view View() const { return std::string_view(bytes, length); }
};

// CSI n letter, with n left out when it is 1 (the default).
Sequence Relative(int count, char letter) {
  Sequence s;
  s.Add("\x1b[");
  if (count != 1) s.Number(count);
  char final[1] = {letter};
  return s.Add(std::string_view(final, 1));
}

void AppendNumber(std::string& out, int value) {
  Sequence s;
  s.Number(value);
  out.append(s.View());
}

Cell Normalise(Cell cell) {
  cell.attribute &= 0x7F;  // the blink bit is not shown
  if (Cp437IsBlank(cell.character)) {
    cell.character = ' ';
    cell.attribute &= 0x70;  // a blank shows only its background
  }
  return cell;
}

// A row's cells hashed eight bytes at a time; only rows with equal hashes are compared.
uint64_t HashRow(const Cell* cells, int count) {
  static_assert(sizeof(Cell) == 2, "cells are compared and hashed as bytes");
  const auto* bytes = reinterpret_cast<const unsigned char*>(cells);
  const size_t size = static_cast<size_t>(count) * sizeof(Cell);
  uint64_t hash = size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  }
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash | 1;  // 0 is kept for rows that cannot take part in a scroll
}

}  // namespace

TerminalOutput::TerminalOutput(ScreenMode mode, Charset charset) : mode_(mode), charset_(charset) {}

void TerminalOutput::SetTerminalSize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  Invalidate();
}

void TerminalOutput::Invalidate() {
  MarkEverythingUnknown();
  if (mode_ == ScreenMode::kWholeScreen) clearPending_ = true;
}

void TerminalOutput::MarkEverythingUnknown() {
  std::fill(shown_.begin(), shown_.end(), Cell{0, kUnknown});
  cursorRow_ = -1;
  cursorColumn_ = -1;
  cursorVisible_ = -1;
  foreground_ = -1;
  background_ = -1;
}

void TerminalOutput::Render(const TextScreen& screen, const CursorRequest& cursor,
                            std::string& out) {
  if (!taken_) {
    if (mode_ == ScreenMode::kWholeScreen) out.append(kEnterAlternate);
    // With autowrap off a write into the last column never moves the cursor on or scrolls.
    out.append(kAutowrapOff);
    out.append(kKeypadApplication);
    taken_ = true;
    Invalidate();
  }
  if (mouseWanted_ != mouseOn_) {
    out.append(mouseWanted_ ? kMouseOn : kMouseOff);
    mouseOn_ = mouseWanted_;
  }
  if (clearPending_) {
    out.append(kClearScreen);
    clearPending_ = false;
    foreground_ = -1;
    background_ = -1;
  }
  if (screen.Rows() != gridRows_) {
    gridRows_ = screen.Rows();
    shown_.resize(static_cast<size_t>(gridRows_) * kScreenColumns, Cell{0, kUnknown});
  }
  const int visibleRows = std::min(gridRows_, rows_);
  const int visibleColumns = std::min(kScreenColumns, columns_);
  BuildFrame(screen, visibleRows, visibleColumns);
  ScrollWherePossible(visibleRows, visibleColumns, out);

  for (int r = 0; r < visibleRows; ++r) {
    const Cell* frameRow = &frame_[static_cast<size_t>(r) * kScreenColumns];
    const Cell* shownRow = &shown_[static_cast<size_t>(r) * kScreenColumns];
    if (std::memcmp(frameRow, shownRow, sizeof(Cell) * visibleColumns) == 0) continue;
    for (int c = 0; c < visibleColumns; ++c) {
      const Cell& cell = frameRow[c];
      if (cell.attribute == kNotOurs || cell == shownRow[c]) continue;
      HideCursorForDrawing(out);
      MoveTo(r, c, out);
      PutCell(cell, out);
    }
  }

  if (cursor.visible && visibleRows > 0) {
    // The cursor may go below the grid's rows on a terminal taller than the grid (the band's
    // end on the terminal's last row).
    MoveTo(std::clamp(cursor.row, 0, rows_ - 1), std::clamp(cursor.column, 0, visibleColumns - 1),
           out);
    if (cursorVisible_ != 1) {
      out.append(kShowCursor);
      cursorVisible_ = 1;
    }
  } else {
    if (cursorVisible_ != 0) {
      out.append(kHideCursor);
      cursorVisible_ = 0;
    }
    if (cursor.parked && visibleRows > 0) {
      MoveTo(std::clamp(cursor.row, 0, visibleRows - 1),
             std::clamp(cursor.column, 0, visibleColumns - 1), out);
    }
  }
}

void TerminalOutput::Release(std::string& out) {
  if (!taken_) return;
  if (mouseOn_) {
    out.append(kMouseOff);
    mouseOn_ = false;
  }
  AppendGiveBack(mode_ == ScreenMode::kWholeScreen, out);
  taken_ = false;
  MarkEverythingUnknown();
}

std::string TerminalOutput::RestoreSequence() const {
  std::string bytes;
  if (!taken_) {
    // Nothing drawn, or given back already: resetting the scroll region homes the cursor, so
    // it is kept where the user's shell has it.
    bytes
        .append(
            "\x1b"
            "7")
        .append(kResetScrollRegion)
        .append(
            "\x1b"
            "8");
  } else if (mode_ == ScreenMode::kWholeScreen) {
    bytes.append(kResetScrollRegion);  // the alternate screen is left below
  } else {
    // The band ends as its normal end does, with the cursor at column 0 of the terminal's
    // last row, where the shell's next line comes.
    bytes.append(kResetScrollRegion).append("\x1b[");
    AppendNumber(bytes, rows_);
    bytes.append("H");
  }
  if (mouseWanted_ || mouseOn_) bytes.append(kMouseOff);
  AppendGiveBack(mode_ == ScreenMode::kWholeScreen && taken_, bytes);
  return bytes;
}

void TerminalOutput::BuildFrame(const TextScreen& screen, int visibleRows, int visibleColumns) {
  frame_.resize(static_cast<size_t>(gridRows_) * kScreenColumns);
  const bool band = mode_ == ScreenMode::kBand;
  for (int r = 0; r < visibleRows; ++r) {
    const Cell* cells = screen.RowCells(r);
    Cell* out = &frame_[static_cast<size_t>(r) * kScreenColumns];
    for (int c = 0; c < visibleColumns; ++c) {
      out[c] = band && !screen.Written(c, r) ? Cell{0, kNotOurs} : Normalise(cells[c]);
    }
  }
}

// When the rows that changed are, for the most part, rows the terminal already shows moved up
// or down by k rows, the terminal moves them itself (delete or insert k lines inside a scroll
// region that spans the changed rows), and only the rows that come in are sent.
void TerminalOutput::ScrollWherePossible(int visibleRows, int visibleColumns, std::string& out) {
  if (visibleRows < 2) return;
  // The terminal moves whole lines, so in band mode every cell of those lines must be ours.
  if (mode_ == ScreenMode::kBand && columns_ > kScreenColumns) return;

  changed_.assign(visibleRows, 0);
  int first = -1;
  int last = -1;
  for (int r = 0; r < visibleRows; ++r) {
    const Cell* frameRow = &frame_[static_cast<size_t>(r) * kScreenColumns];
    const Cell* shownRow = &shown_[static_cast<size_t>(r) * kScreenColumns];
    int count = 0;
    if (std::memcmp(frameRow, shownRow, sizeof(Cell) * visibleColumns) != 0) {
      for (int c = 0; c < visibleColumns; ++c) {
        count += static_cast<int>(frameRow[c].attribute != kNotOurs) &
                 static_cast<int>(!(frameRow[c] == shownRow[c]));
      }
    }
    changed_[r] = count;
    if (count > 0) {
      if (first < 0) first = r;
      last = r;
    }
  }
  if (first < 0 || last - first < 1) return;

  frameHash_.assign(visibleRows, 0);
  shownHash_.assign(visibleRows, 0);
  for (int r = first; r <= last; ++r) {
    const Cell* frameRow = &frame_[static_cast<size_t>(r) * kScreenColumns];
    const Cell* shownRow = &shown_[static_cast<size_t>(r) * kScreenColumns];
    bool frameOurs = std::none_of(frameRow, frameRow + visibleColumns,
                                  [](const Cell& c) { return c.attribute == kNotOurs; });
    if (!frameOurs) return;  // a band row that is not wholly ours must not move
    frameHash_[r] = HashRow(frameRow, visibleColumns);
    bool shownKnown = std::none_of(shownRow, shownRow + visibleColumns,
                                   [](const Cell& c) { return c.attribute == kUnknown; });
    if (shownKnown) shownHash_[r] = HashRow(shownRow, visibleColumns);
  }

  auto sameRow = [&](int frameRow, int shownRow) {
    return shownHash_[shownRow] != 0 && frameHash_[frameRow] == shownHash_[shownRow] &&
           std::memcmp(&frame_[static_cast<size_t>(frameRow) * kScreenColumns],
                       &shown_[static_cast<size_t>(shownRow) * kScreenColumns],
                       sizeof(Cell) * visibleColumns) == 0;
  };

  // The gain of a shift counts cells: rows that arrive by the shift cost nothing; every
  // other row of the region is taken to cost a whole row afterwards.
  int bestShift = 0;
  int bestGain = kScrollOverheadCells;
  const int span = last - first + 1;
  for (int k = 1; k < span; ++k) {
    for (int direction : {1, -1}) {
      int gain = 0;
      for (int r = first; r <= last; ++r) {
        int source = r + direction * k;
        bool arrives = source >= first && source <= last && sameRow(r, source);
        gain += arrives ? changed_[r] : changed_[r] - visibleColumns;
      }
      if (gain > bestGain) {
        bestGain = gain;
        bestShift = direction * k;
      }
    }
  }
  if (bestShift == 0) return;

  HideCursorForDrawing(out);
  out.append("\x1b[");
  AppendNumber(out, first + 1);
  out.push_back(';');
  AppendNumber(out, last + 1);
  out.push_back('r');
  out.append("\x1b[");
  AppendNumber(out, first + 1);
  out.push_back('H');
  int k = std::abs(bestShift);
  // Deleting lines at the region's top moves the rest up; inserting moves it down. Both keep
  // to the region and, unlike SU and SD, the Linux console has them.
  out.append(Relative(k, bestShift > 0 ? 'M' : 'L').View());
  out.append(kResetScrollRegion);
  cursorRow_ = -1;
  cursorColumn_ = -1;

  auto rowOf = [&](int r) {
    return shown_.begin() + static_cast<std::ptrdiff_t>(r) * kScreenColumns;
  };
  if (bestShift > 0) {
    std::copy(rowOf(first + k), rowOf(last + 1), rowOf(first));
    std::fill(rowOf(last + 1 - k), rowOf(last + 1), Cell{0, kUnknown});
  } else {
    std::copy_backward(rowOf(first), rowOf(last + 1 - k), rowOf(last + 1));
    std::fill(rowOf(first), rowOf(first + k), Cell{0, kUnknown});
  }
}

void TerminalOutput::HideCursorForDrawing(std::string& out) {
  if (cursorVisible_ != 0) {
    out.append(kHideCursor);
    cursorVisible_ = 0;
  }
}

void TerminalOutput::MoveTo(int row, int column, std::string& out) {
  const bool rowKnown = cursorRow_ >= 0;
  const bool columnKnown = rowKnown && cursorColumn_ >= 0;
  if (columnKnown && row == cursorRow_ && column == cursorColumn_) return;

  // CUP is always right; the others are tried when they are shorter.
  Sequence best;
  best.Add("\x1b[");
  if (row > 0 || column > 0) best.Number(row + 1);
  if (column > 0) best.Add(";").Number(column + 1);
  best.Add("H");
  auto consider = [&best](const Sequence& s) {
    if (s.length < best.length) best = s;
  };

  if (rowKnown && row == cursorRow_) {
    if (column == 0) consider(Sequence().Add("\r"));
    consider(Sequence().Add("\x1b[").Number(column + 1).Add("G"));
    if (columnKnown && column > cursorColumn_) {
      consider(Relative(column - cursorColumn_, 'C'));
      // Writing the unchanged cells in between again can be shorter than any move; only
      // while the cursor is hidden, as every character is written.
      int gap = column - cursorColumn_;
      if (gap <= kMaxRewrittenGap && best.length > gap && cursorVisible_ == 0 && row < gridRows_) {
        std::string rewrite;
        bool possible = true;
        for (int c = cursorColumn_; c < column && possible; ++c) {
          const Cell& cell = Shown(row, c);
          bool blank = cell.character == ' ';
          possible = cell.attribute != kUnknown && (cell.attribute >> 4) == background_ &&
                     (blank || (cell.attribute & 0x0F) == foreground_);
          if (possible) rewrite.append(Cp437Glyph(cell.character, charset_));
        }
        if (possible && static_cast<int>(rewrite.size()) < best.length) {
          out.append(rewrite);
          cursorColumn_ = column;
          return;
        }
      }
    } else if (columnKnown) {
      consider(Relative(cursorColumn_ - column, 'D'));
    }
  } else if (rowKnown) {
    char letter = row > cursorRow_ ? 'B' : 'A';
    int count = std::abs(row - cursorRow_);
    if (columnKnown && column == cursorColumn_) consider(Relative(count, letter));
    if (column == 0) {
      Sequence s;
      s.Add("\r").Add(Relative(count, letter).View());
      consider(s);
    }
  }
  out.append(best.View());
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalOutput::SetColours(const Cell& cell, std::string& out) {
  const int foreground = ForegroundColour(cell.attribute);
  const int background = cell.attribute >> 4;
  const bool blank = cell.character == ' ';
  if (foreground_ < 0 || background_ < 0) {
    // Unknown colours: reset first, which also ends any bold, underline or reverse the
    // terminal may have had.
    out.append("\x1b[0;");
    AppendNumber(out, ForegroundSgr(foreground));
    out.push_back(';');
    AppendNumber(out, BackgroundSgr(background));
    out.push_back('m');
    foreground_ = foreground;
    background_ = background;
    return;
  }
  const bool setForeground = !blank && foreground != foreground_;
  const bool setBackground = background != background_;
  if (!setForeground && !setBackground) return;
  out.append("\x1b[");
  if (setForeground) {
    AppendNumber(out, ForegroundSgr(foreground));
    foreground_ = foreground;
  }
  if (setBackground) {
    if (setForeground) out.push_back(';');
    AppendNumber(out, BackgroundSgr(background));
    background_ = background;
  }
  out.push_back('m');
}

void TerminalOutput::PutCell(const Cell& cell, std::string& out) {
  SetColours(cell, out);
  out.append(Cp437Glyph(cell.character, charset_));
  Shown(cursorRow_, cursorColumn_) = cell;
  // In the terminal's last column the cursor stays (autowrap is off) or waits to wrap,
  // depending on the terminal: from there on its column is unknown.
  if (++cursorColumn_ >= columns_) cursorColumn_ = -1;
}

}  // namespace drusel
