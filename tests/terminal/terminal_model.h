#pragma once
// A small model of a terminal for tests: it interprets the sequences the renderer may send
// (cursor moves, colours, scroll region, line insert and delete, the modes it sets) and
// keeps the main and alternate screens, so a test can check that the bytes leave the
// terminal showing the grid. Anything else - a control byte outside a sequence, a sequence
// it does not know, a C1 character, a write while the cursor is shown, a cursor moved off
// the screen - is recorded in errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "page/code_page.h"
#include "page/text_screen.h"

namespace drusel::testing {

// The colour numbers a cell must show: PC foreground 0-15 and background 0-7.
inline int ExpectedForeground(int pc) {
  static constexpr int kTable[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                     90, 94, 92, 96, 91, 95, 93, 97};
  return kTable[pc & 15];
}
inline int ExpectedBackground(int pc) {
  static constexpr int kTable[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  return kTable[pc & 7];
}

class TerminalModel {
 public:
  struct ModelCell {
    std::string glyph = " ";
    int foreground = 39;
    int background = 49;
    bool operator==(const ModelCell&) const = default;
  };

  TerminalModel(int rows, int columns)
      : rows_(rows), columns_(columns), main_(Blank()), alternate_(Blank()) {
    scrollBottom = rows - 1;
  }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  const ModelCell& At(int row, int column) const { return Screen()[row * columns_ + column]; }
  ModelCell& At(int row, int column) { return Screen()[row * columns_ + column]; }

  // Fills the current screen with one character, as if the user's shell had printed it.
  void FillWith(char c) {
    for (ModelCell& cell : Screen()) cell = ModelCell{std::string(1, c), 39, 49};
  }

  void Feed(std::string_view bytes) {
    pending_.append(bytes);
    size_t i = 0;
    while (i < pending_.size()) {
      size_t used = Step(std::string_view(pending_).substr(i));
      if (used == 0) break;  // an unfinished sequence: wait for more
      i += used;
    }
    pending_.erase(0, i);
  }

  // Whether the screen shows the grid: each cell's glyph in the charset and its colours
  // (only the background for a blank). In band mode only the cells the program wrote count.
  ::testing::AssertionResult Shows(const TextScreen& grid, Charset charset,
                                   bool onlyWritten) const {
    int rows = std::min(grid.Rows(), rows_);
    int columns = std::min(kScreenColumns, columns_);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        if (onlyWritten && !grid.Written(c, r)) continue;
        const Cell& want = grid.At(c, r);
        const ModelCell& got = At(r, c);
        bool blank = Cp437IsBlank(want.character);
        std::string glyph(Cp437Glyph(want.character, charset));
        if (got.glyph != glyph || got.background != ExpectedBackground(want.attribute >> 4) ||
            (!blank && got.foreground != ExpectedForeground(want.attribute))) {
          return ::testing::AssertionFailure()
                 << "cell (" << r << "," << c << ") shows '" << got.glyph << "' " << got.foreground
                 << "/" << got.background << ", the grid holds " << int{want.character} << " in "
                 << int{want.attribute};
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<std::string> errors;
  // Characters are drawn with the cursor hidden and autowrap off; false where text is
  // printed after the terminal was given back.
  bool drawingRules = true;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = true;
  bool autowrap = true;
  bool alternate = false;
  // Mouse reports: button tracking (mode 1000) and their SGR form (1006).
  bool mouseButtons = false;
  bool mouseSgr = false;
  // A terminal without an alternate screen (GNU screen with altscreen off, the Linux
  // console) ignores the switch and draws on its one screen.
  bool hasAlternate = true;
  // The keypad sends its own keys (ESC =) instead of digits and cursor keys (ESC >).
  bool keypadApplication = false;
  int scrollTop = 0;
  int scrollBottom = 0;
  int colourChanges = 0;
  int cursorMoves = 0;
  int clears = 0;

 private:
  std::vector<ModelCell> Blank() const {
    return std::vector<ModelCell>(static_cast<size_t>(rows_) * columns_);
  }
  std::vector<ModelCell>& Screen() { return alternate ? alternate_ : main_; }
  const std::vector<ModelCell>& Screen() const { return alternate ? alternate_ : main_; }

  void Error(std::string text) { errors.push_back(std::move(text)); }

  // Interprets one character or sequence at the start of bytes; returns the bytes used, 0
  // when the sequence is not complete yet.
  size_t Step(std::string_view bytes) {
    unsigned char b = static_cast<unsigned char>(bytes[0]);
    if (b == 0x1B) return Escape(bytes);
    if (b == '\r') {
      cursorColumn = 0;
      return 1;
    }
    if (b == '\n' && !drawingRules) {
      cursorRow = std::min(cursorRow + 1, rows_ - 1);
      return 1;
    }
    if (b < 0x20 || b == 0x7F) {
      Error("control byte " + std::to_string(b));
      return 1;
    }
    size_t length = b < 0x80 ? 1 : b >> 5 == 0x6 ? 2 : b >> 4 == 0xE ? 3 : b >> 3 == 0x1E ? 4 : 0;
    if (length == 0) {
      Error("byte " + std::to_string(b) + " starts no UTF-8 character");
      return 1;
    }
    if (bytes.size() < length) return 0;
    long point = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 7);
    for (size_t i = 1; i < length; ++i) point = point << 6 | (bytes[i] & 0x3F);
    if (point >= 0x80 && point <= 0x9F) Error("C1 control " + std::to_string(point));
    Put(std::string(bytes.substr(0, length)));
    return length;
  }

  void Put(std::string glyph) {
    if (drawingRules && cursorVisible) Error("a character written while the cursor is shown");
    if (drawingRules && autowrap) Error("a character written with autowrap on");
    At(cursorRow, cursorColumn) = ModelCell{std::move(glyph), foreground_, background_};
    cursorColumn = std::min(cursorColumn + 1, columns_ - 1);
  }

  size_t Escape(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    if (bytes[1] == '7') {
      savedRow_ = cursorRow;
      savedColumn_ = cursorColumn;
      return 2;
    }
    if (bytes[1] == '8') {
      cursorRow = savedRow_;
      cursorColumn = savedColumn_;
      return 2;
    }
    if (bytes[1] == '=' || bytes[1] == '>') {
      keypadApplication = bytes[1] == '=';
      return 2;
    }
    if (bytes[1] != '[') {
      Error("unknown escape " + std::string(bytes.substr(0, 2)));
      return 2;
    }
    size_t end = 2;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) < 0x40) {
      ++end;
    }
    if (end == bytes.size()) return 0;
    Csi(bytes.substr(2, end - 2), bytes[end]);
    return end + 1;
  }

  static std::vector<int> Numbers(std::string_view text) {
    std::vector<int> numbers;
    int value = -1;
    for (char c : text) {
      if (c == ';') {
        numbers.push_back(value);
        value = -1;
      } else if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      }
    }
    numbers.push_back(value);
    return numbers;
  }

  void MoveCursor(int row, int column) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
      Error("cursor moved off the screen to " + std::to_string(row) + "," + std::to_string(column));
    }
    cursorRow = std::clamp(row, 0, rows_ - 1);
    cursorColumn = std::clamp(column, 0, columns_ - 1);
    ++cursorMoves;
  }

  void Csi(std::string_view parameters, char final) {
    bool isPrivate = !parameters.empty() && parameters[0] == '?';
    std::vector<int> n = Numbers(isPrivate ? parameters.substr(1) : parameters);
    auto arg = [&](size_t i, int fallback) { return i < n.size() && n[i] > 0 ? n[i] : fallback; };
    if (isPrivate) {
      if (final != 'h' && final != 'l') {
        Error("unknown private sequence");
        return;
      }
      bool on = final == 'h';
      switch (n[0]) {
        case 7:
          autowrap = on;
          break;
        case 25:
          cursorVisible = on;
          break;
        case 1000:
          mouseButtons = on;
          break;
        case 1006:
          mouseSgr = on;
          break;
        case 1049:
          if (!hasAlternate) break;
          if (on && !alternate) {
            savedRow_ = cursorRow;
            savedColumn_ = cursorColumn;
            alternate = true;
            alternate_ = Blank();
          } else if (!on && alternate) {
            alternate = false;
            cursorRow = savedRow_;
            cursorColumn = savedColumn_;
          }
          break;
        default:
          Error("unknown mode " + std::to_string(n[0]));
      }
      return;
    }
    switch (final) {
      case 'H':
        MoveCursor(arg(0, 1) - 1, arg(1, 1) - 1);
        break;
      case 'G':
        MoveCursor(cursorRow, arg(0, 1) - 1);
        break;
      case 'A':
        MoveCursor(cursorRow - arg(0, 1), cursorColumn);
        break;
      case 'B':
        MoveCursor(cursorRow + arg(0, 1), cursorColumn);
        break;
      case 'C':
        MoveCursor(cursorRow, cursorColumn + arg(0, 1));
        break;
      case 'D':
        MoveCursor(cursorRow, cursorColumn - arg(0, 1));
        break;
      case 'm':
        Sgr(n);
        break;
      case 'J':
        if (arg(0, 0) != 2) Error("partial erase");
        for (ModelCell& cell : Screen()) cell = ModelCell{" ", 39, background_};
        ++clears;
        break;
      case 'r':
        scrollTop = arg(0, 1) - 1;
        scrollBottom = arg(1, rows_) - 1;
        // Without parameters the region is reset to the whole screen, even one of one row.
        if (!parameters.empty() && (scrollTop >= scrollBottom || scrollBottom >= rows_)) {
          Error("bad scroll region");
        }
        cursorRow = 0;
        cursorColumn = 0;
        break;
      case 'L':
      case 'M': {
        if (cursorRow < scrollTop || cursorRow > scrollBottom) {
          Error("line insert or delete outside the scroll region");
          break;
        }
        int count = std::min(arg(0, 1), scrollBottom - cursorRow + 1);
        auto row = [&](int r) { return Screen().begin() + r * columns_; };
        ModelCell blank{" ", 39, background_};
        if (final == 'M') {
          std::copy(row(cursorRow + count), row(scrollBottom + 1), row(cursorRow));
          std::fill(row(scrollBottom + 1 - count), row(scrollBottom + 1), blank);
        } else {
          std::copy_backward(row(cursorRow), row(scrollBottom + 1 - count), row(scrollBottom + 1));
          std::fill(row(cursorRow), row(cursorRow + count), blank);
        }
        cursorColumn = 0;
        break;
      }
      default:
        Error(std::string("unknown sequence CSI ") + std::string(parameters) + final);
    }
  }

  void Sgr(const std::vector<int>& numbers) {
    ++colourChanges;
    for (int v : numbers) {
      if (v <= 0) {
        foreground_ = 39;
        background_ = 49;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
        foreground_ = v;
      } else if (v >= 40 && v <= 47) {
        background_ = v;
      } else {
        Error("unexpected colour " + std::to_string(v));
      }
    }
  }

  int rows_;
  int columns_;
  std::vector<ModelCell> main_;
  std::vector<ModelCell> alternate_;
  std::string pending_;
  int foreground_ = 39;
  int background_ = 49;
  int savedRow_ = 0;
  int savedColumn_ = 0;
};

}  // namespace drusel::testing
