#pragma once
// The diff renderer. It keeps what the terminal is known to show (each cell, the cursor, the
// current colours) and turns the next frame of the cell grid into the bytes that bring the
// terminal there: only the cells that changed, the cheapest cursor moves, colours only when
// they change, and the terminal's own line scrolling where a page moved by whole lines.
// Anything it cannot be sure of (the start, a resize, a resume) it marks unknown and sends
// again. It only builds bytes; the console writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "page/code_page.h"
#include "page/text_screen.h"

namespace drusel {

enum class ScreenMode {
  // The program owns the whole screen: it draws on the alternate screen, which it clears when
  // it takes it, and leaving it gives the user's screen back as it was.
  kWholeScreen,
  // The program owns only the cells it writes; it never clears and leaves the rest alone.
  kBand,
};

struct CursorRequest {
  bool visible = false;
  int column = 0;
  int row = 0;
  // A hidden cursor is left at (column, row) after the frame, for screen readers that follow
  // it; otherwise it stays wherever drawing ended.
  bool parked = false;
};

class TerminalOutput {
 public:
  TerminalOutput(ScreenMode mode, Charset charset);

  // The terminal's size in cells. A change makes everything unknown.
  void SetTerminalSize(int rows, int columns);
  int TerminalRows() const { return rows_; }
  int TerminalColumns() const { return columns_; }

  // Forgets what the terminal shows: the next frame sends every cell again (and in
  // whole-screen mode clears the screen first).
  void Invalidate();

  // Appends to out the bytes that make the terminal show the grid, with the cursor as asked.
  // Only rows and columns that exist on the terminal are sent; in band mode only the cells
  // the program has written. The first frame, and the first after Release(), takes the
  // terminal first (alternate screen in whole-screen mode, autowrap off, the keypad's own
  // keys asked for).
  void Render(const TextScreen& screen, const CursorRequest& cursor, std::string& out);

  // Appends the bytes that give the terminal back: colours reset, autowrap on, cursor shown,
  // the keypad back to digits and cursor keys, and in whole-screen mode the alternate screen
  // cleared with the cursor home, then left. Nothing when it was not taken.
  void Release(std::string& out);
  bool Taken() const { return taken_; }

  // Asks for the terminal's mouse reports (button tracking, in the SGR form) from the next
  // frame on; they are turned off again by Release() and by the restore sequence.
  void SetMouseReports(bool on) { mouseWanted_ = on; }

  // The bytes that give the terminal back from any state, even from the middle of a frame
  // (a scroll region set): what the crash handler writes. It gives back the same modes as
  // Release(); a band that was drawn ends with the cursor at column 0 of the terminal's last
  // row, as the normal end leaves it.
  std::string RestoreSequence() const;

 private:
  // A cell as the terminal shows it: blanks keep only their background, and an attribute of
  // kUnknown means the terminal may show anything there.
  static constexpr uint8_t kUnknown = 0x80;
  // A cell of the frame that band mode must leave alone (the program never wrote it).
  static constexpr uint8_t kNotOurs = 0x81;

  void BuildFrame(const TextScreen& screen, int visibleRows, int visibleColumns);
  void ScrollWherePossible(int visibleRows, int visibleColumns, std::string& out);
  void HideCursorForDrawing(std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void SetColours(const Cell& cell, std::string& out);
  void PutCell(const Cell& cell, std::string& out);
  void MarkEverythingUnknown();

  Cell& Shown(int row, int column) { return shown_[row * kScreenColumns + column]; }
  const Cell& Frame(int row, int column) const { return frame_[row * kScreenColumns + column]; }

  ScreenMode mode_;
  Charset charset_;
  int rows_ = 25;
  int columns_ = 80;
  bool taken_ = false;
  bool clearPending_ = false;
  bool mouseWanted_ = false;
  bool mouseOn_ = false;

  std::vector<Cell> shown_;
  std::vector<Cell> frame_;
  int gridRows_ = 0;

  // The terminal's cursor and colours; -1 or false where unknown.
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  int cursorVisible_ = -1;
  int foreground_ = -1;
  int background_ = -1;

  // Scratch for the scroll search, kept to avoid allocating per frame.
  std::vector<int> changed_;
  std::vector<uint64_t> frameHash_;
  std::vector<uint64_t> shownHash_;
};

}  // namespace drusel
