/*
 * Drives the renderer frame by frame and feeds its bytes to the terminal model, then compares the
 * model's screen with the grid. Most tests draw a page into a TextScreen, pass it through
 * Terminal::Show and check cells, modes, counters or byte counts. Renderer and model both carry
 * state from one Show to the next, so the order of calls matters: the first frame takes the
 * terminal, later ones send differences, and Release or RestoreSequence gives it back. The model's
 * errors and counters also add up over the frames, so one check of errors at the end of a test
 * covers all it was fed.
 */
#include "terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal/terminal_model.h"

namespace drusel {
namespace {

using testing::TerminalModel;

// A page as the browser draws it: a header, a title, a separator, then text rows from
// `first` on of a node whose line n reads "line n ..." with a link on every third line.
void DrawTestPage(TextScreen& screen, int first, int selectedLine = -1) {
  // One attribute for each of the header's 80 characters; columns 40 and 42 are its "<" and ">".
  uint8_t attributes[80];
  std::fill(std::begin(attributes), std::end(attributes), attr::kText);
  attributes[40] = attributes[42] = attr::kHeaderKey;
  PutStringAttrs(screen,
                 " Drusel Software Hypertext -   Browse:  < >  \x18 \x19  Index  Contents  ESC "
                 "to quit  ",
                 attributes, 0, 0, attr::kText, 80);
  PutStringPadded(screen, "                              A test node", attr::kTitle, 0, 1, 80);
  PutStringPadded(screen, " ", attr::kText, 0, 2, 80);
  for (int r = 3; r < screen.Rows(); ++r) {
    int line = first + r - 3;
    std::string text = "line " + std::to_string(line) + " of the node, with some words";
    std::vector<uint8_t> rowAttributes(text.size(), attr::kText);
    if (line % 3 == 0) {
      text += " and a link";
      uint8_t linkAttribute = line == selectedLine ? attr::kSelectedLink : attr::kLink;
      rowAttributes.resize(text.size(), linkAttribute);
    }
    PutStringAttrs(screen, text.c_str(), rowAttributes.data(), 0, static_cast<uint16_t>(r),
                   attr::kText, 80);
  }
}

// A renderer and a model of the same size, joined so that the model receives each frame whole and
// in order.
struct Terminal {
  Terminal(ScreenMode mode, Charset shownCharset, int rows = 25, int columns = 80)
      : output(mode, shownCharset), model(rows, columns), charset(shownCharset) {
    // Both sides must agree on the last row and column, since the model records an error for a
    // cursor move beyond its own.
    output.SetTerminalSize(rows, columns);
  }
  // Renders a frame, feeds it to the model and returns its size in bytes.
  size_t Show(const TextScreen& screen, CursorRequest cursor = {}) {
    // A new string for each frame, so the size returned is that of this frame alone.
    std::string bytes;
    output.Render(screen, cursor, bytes);
    model.Feed(bytes);
    // Kept for failure messages, which print the sequences that were sent.
    last = bytes;
    return bytes.size();
  }
  TerminalOutput output;
  TerminalModel model;
  Charset charset;
  std::string last;
};

TEST(TerminalOutput, FirstFrameShowsEveryCharacterInEveryAttribute) {
  for (Charset charset : {Charset::kUtf8, Charset::kAscii}) {
    TextScreen screen(25);
    // Character and attribute both follow from i. As 37 is odd, 128 characters in a row take 128
    // different attributes, and a character and the one 128 above it share theirs: 1 and 129 both
    // get 37. The remainder by 128 keeps the background within 0 to 7.
    for (int i = 0; i < 25 * 80; ++i) {
      screen.Put(i, static_cast<uint8_t>(i % 256), static_cast<uint8_t>((i * 37) % 128));
    }
    Terminal terminal(ScreenMode::kWholeScreen, charset);
    terminal.Show(screen);
    EXPECT_TRUE(terminal.model.alternate);
    EXPECT_FALSE(terminal.model.autowrap);
    EXPECT_FALSE(terminal.model.cursorVisible);
    EXPECT_TRUE(terminal.model.Shows(screen, charset, false));
    // Compared with an empty list instead of tested with empty(), so that a failure prints the
    // errors themselves.
    EXPECT_EQ(terminal.model.errors, std::vector<std::string>{});
  }
}

TEST(TerminalOutput, UnchangedFrameWritesNothing) {
  TextScreen screen(25);
  DrawTestPage(screen, 1);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  // The fields run visible, column, row: a shown cursor at the start of the last row.
  CursorRequest cursor{true, 0, 24};
  EXPECT_GT(terminal.Show(screen, cursor), 0u);
  EXPECT_EQ(terminal.Show(screen, cursor), 0u);
  // The cells are written anew with equal contents, so the renderer has to compare contents;
  // noting which cells were written would send the page again.
  DrawTestPage(screen, 1);  // the same page drawn again
  EXPECT_EQ(terminal.Show(screen, cursor), 0u);
}

TEST(TerminalOutput, ColoursChangeOnlyWhenTheyDiffer) {
  TextScreen screen(25);
  for (int i = 0; i < 25 * 80; ++i) screen.Put(i, 'x', attr::kText);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  terminal.Show(screen);
  EXPECT_EQ(terminal.model.colourChanges, 2);  // the reset before the clear, then 0x1F
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));

  // Blanks show only their background: a blank row after text in another foreground needs
  // no colour change.
  PutStringPadded(screen, "a", 0x1A, 0, 5, 1);
  // 0x1A and 0x13 share background 1 and differ only in the foreground, so the 79 blanks can
  // follow the "a" in its colours. The single change counted below is the one from 0x1F to 0x1A.
  PutStringPadded(screen, " ", 0x13, 1, 5, 79);
  // The model's counters run on from the first frame; cleared here, this one counts the second
  // frame only.
  terminal.model.colourChanges = 0;
  terminal.Show(screen);
  EXPECT_EQ(terminal.model.colourChanges, 1);
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
}

TEST(TerminalOutput, AdjacentChangesNeedOneCursorMove) {
  TextScreen screen(25);
  DrawTestPage(screen, 1);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  terminal.Show(screen);
  terminal.model.cursorMoves = 0;
  // Columns 10 to 12 and 16 change, 13 to 15 do not. A second cursor sequence would be counted, so
  // the three unchanged cells have to be sent again as a bridge. One move such as CSI 8;11H is 7
  // bytes and the cells are 7 more, 14 in all, under the limit of 20.
  PutStringPadded(screen, "NEW", attr::kText, 10, 7, 3);
  PutStringPadded(screen, "X", attr::kText, 16, 7, 1);  // a gap of unchanged cells
  size_t bytes = terminal.Show(screen);
  EXPECT_EQ(terminal.model.cursorMoves, 1) << terminal.last;
  EXPECT_LT(bytes, 20u) << terminal.last;
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
}

TEST(TerminalOutput, HighlightMoveToTheNextLinkIsSmall) {
  TextScreen screen(25);
  DrawTestPage(screen, 1, 3);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  terminal.Show(screen);
  DrawTestPage(screen, 1, 6);
  size_t bytes = terminal.Show(screen);
  EXPECT_LT(bytes, 64u) << terminal.last;
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
}

TEST(TerminalOutput, ParkedCursorRestsOnTheNewLinkAndTheMoveStaysSmall) {
  TextScreen screen(25);
  DrawTestPage(screen, 1, 3);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  terminal.Show(screen, CursorRequest{false, 29, 5, true});
  EXPECT_EQ(terminal.model.cursorRow, 5);
  EXPECT_EQ(terminal.model.cursorColumn, 29);
  DrawTestPage(screen, 1, 6);
  size_t bytes = terminal.Show(screen, CursorRequest{false, 29, 8, true});
  EXPECT_LT(bytes, 64u) << terminal.last;
  EXPECT_EQ(terminal.model.cursorRow, 8);
  EXPECT_EQ(terminal.model.cursorColumn, 29);
  EXPECT_FALSE(terminal.model.cursorVisible);
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
  // Parked where it already is, the cursor costs nothing.
  EXPECT_EQ(terminal.Show(screen, CursorRequest{false, 29, 8, true}), 0u);
}

TEST(TerminalOutput, MouseReportsAreOnWhileTakenAndOffOnEveryWayOut) {
  TextScreen screen(25);
  DrawTestPage(screen, 1);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  terminal.Show(screen);
  EXPECT_FALSE(terminal.model.mouseButtons);  // not without being asked
  // The call only records the wish; the mode sequences travel with the next frame.
  terminal.output.SetMouseReports(true);
  terminal.Show(screen);
  // Modes 1000 and 1006 must both be on here, while the checks with || below demand that both are
  // off.
  EXPECT_TRUE(terminal.model.mouseButtons && terminal.model.mouseSgr);
  EXPECT_EQ(terminal.Show(screen), 0u);  // asked once, sent once

  std::string bytes;
  terminal.output.Release(bytes);  // a suspend or the end
  terminal.model.Feed(bytes);
  EXPECT_FALSE(terminal.model.mouseButtons || terminal.model.mouseSgr);
  // The wish outlives Release: SetMouseReports is not called again, yet the next frame turns the
  // reports back on.
  terminal.Show(screen);  // taken again after a resume
  EXPECT_TRUE(terminal.model.mouseButtons && terminal.model.mouseSgr);
  terminal.model.Feed(terminal.output.RestoreSequence());  // a crash
  EXPECT_FALSE(terminal.model.mouseButtons || terminal.model.mouseSgr);

  terminal.Show(screen);
  terminal.output.SetMouseReports(false);
  terminal.Show(screen);
  EXPECT_FALSE(terminal.model.mouseButtons || terminal.model.mouseSgr);
  EXPECT_EQ(terminal.model.errors, std::vector<std::string>{});
}

// A page moved by whole lines lets the terminal scroll: only the rows that come in are sent.
TEST(TerminalOutput, ScrolledPageSendsOnlyTheNewRows) {
  struct Shift {
    int from;
    int to;
    size_t maxBytes;
  };
  // From 1 to 2 the text moves up and one row comes in at the bottom; from 10 to 5 it moves down
  // and five come in at the top. A row is 80 cells, so the limits leave room for the new rows and
  // the scrolling sequences: 3 rows are 240 cells against 400 bytes.
  const Shift shifts[] = {{1, 2, 200}, {2, 1, 200}, {1, 4, 400}, {10, 5, 650}};
  for (const Shift& shift : shifts) {
    TextScreen screen(25);
    DrawTestPage(screen, shift.from);
    // A new terminal for each shift, so the difference is taken from the page at `from` and not
    // from the shift before.
    Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
    size_t full = terminal.Show(screen);
    DrawTestPage(screen, shift.to);
    size_t bytes = terminal.Show(screen);
    EXPECT_LT(bytes, shift.maxBytes) << shift.from << "->" << shift.to;
    EXPECT_LT(bytes, full / 2) << shift.from << "->" << shift.to;
    EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false))
        << shift.from << "->" << shift.to;
    // The scroll region must be the whole screen again after the frame; one left narrower would
    // confine later scrolling, the user's shell included.
    EXPECT_EQ(terminal.model.scrollTop, 0);
    EXPECT_EQ(terminal.model.scrollBottom, 24);
    EXPECT_EQ(terminal.model.errors, std::vector<std::string>{});
  }
}

TEST(TerminalOutput, NarrowTerminalGetsOnlyItsColumns) {
  TextScreen screen(25);
  DrawTestPage(screen, 1, 3);
  for (ScreenMode mode : {ScreenMode::kWholeScreen, ScreenMode::kBand}) {
    // The model stops at its last column, as a terminal with autowrap off does, so characters sent
    // past column 39 would pile up in that column and Shows would find the wrong glyph there.
    Terminal terminal(mode, Charset::kUtf8, 25, 40);
    terminal.Show(screen, CursorRequest{true, 79, 24});
    EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
    // The request for column 79 is cut to the last of 40 columns.
    EXPECT_EQ(terminal.model.cursorColumn, 39);
    DrawTestPage(screen, 2, 3);
    terminal.Show(screen);
    EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
    EXPECT_EQ(terminal.model.errors, std::vector<std::string>{});
  }
}

TEST(TerminalOutput, BandLeavesTheRestOfTheScreenAlone) {
  // The band is rows 5 to 12 of a grid as tall as the terminal was; the terminal is now
  // shorter (10 rows), so the band is cut after row 9.
  TextScreen screen(25);
  PutStringPadded(screen, "header", attr::kText, 0, 5, 80);
  for (int r = 6; r <= 12; ++r)
    PutStringPadded(screen, "band text", 0x1A, 0, static_cast<uint16_t>(r), 80);
  // Grid rows 5 to 9 are visible, and columns 80 to 99 lie beyond the grid, so the band may touch
  // only columns 0 to 79 of those five rows.
  Terminal terminal(ScreenMode::kBand, Charset::kUtf8, 10, 100);
  terminal.model.FillWith('u');
  terminal.Show(screen, CursorRequest{true, 0, 24});
  EXPECT_FALSE(terminal.model.alternate);
  // Clearing the screen would wipe the user's text around the band.
  EXPECT_EQ(terminal.model.clears, 0);
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, true));
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 100; ++c) {
      bool ours = r >= 5 && c < 80;
      if (!ours) {
        EXPECT_EQ(terminal.model.At(r, c).glyph, "u") << r << "," << c;
      }
    }
  }
  // Row 24 was asked for; the cursor is held at the terminal's last row.
  EXPECT_EQ(terminal.model.cursorRow, 9);
  EXPECT_EQ(terminal.model.errors, std::vector<std::string>{});

  // Invalidated (a resume), it sends its cells again and still nothing else.
  terminal.model.FillWith('v');
  // The renderer cannot see that the screen was overwritten; without this call the unchanged grid
  // would give an empty frame. A new letter, v, tells untouched cells from those left by the first
  // part.
  terminal.output.Invalidate();
  terminal.Show(screen, CursorRequest{true, 0, 9});
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, true));
  // One cell just above the band and, below, one in a band row but right of the grid's 80 columns.
  EXPECT_EQ(terminal.model.At(4, 0).glyph, "v");
  EXPECT_EQ(terminal.model.At(7, 85).glyph, "v");
  EXPECT_EQ(terminal.model.clears, 0);
}

TEST(TerminalOutput, InvalidateRepaintsOverWhateverTheTerminalShows) {
  TextScreen screen(25);
  DrawTestPage(screen, 1);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  terminal.Show(screen);
  terminal.model.FillWith('?');
  // The fill went straight to the model, so the renderer still takes its last frame as shown and
  // must be told otherwise.
  terminal.output.Invalidate();
  terminal.Show(screen);
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
}

TEST(TerminalOutput, ReleaseGivesTheTerminalBackAndTheNextFrameTakesItAgain) {
  TextScreen screen(25);
  DrawTestPage(screen, 1);
  Terminal terminal(ScreenMode::kWholeScreen, Charset::kUtf8);
  // Fills the main screen, as the alternate one is not entered yet. Finding the u again after
  // Release shows that the page was drawn only on the alternate screen.
  terminal.model.FillWith('u');
  terminal.Show(screen);
  std::string bytes;
  terminal.output.Release(bytes);
  terminal.model.Feed(bytes);
  EXPECT_FALSE(terminal.model.alternate);
  EXPECT_TRUE(terminal.model.autowrap);
  EXPECT_TRUE(terminal.model.cursorVisible);
  EXPECT_EQ(terminal.model.At(10, 10).glyph, "u");
  bytes.clear();
  terminal.output.Release(bytes);
  EXPECT_EQ(bytes, "");  // given back once only

  // No call is needed to take the terminal back: rendering does it. The model blanks the alternate
  // screen on entry, so the unchanged page has to be sent in full.
  terminal.Show(screen);
  EXPECT_TRUE(terminal.model.alternate);
  EXPECT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, false));
}

TEST(TerminalOutput, RestoreSequenceUndoesEveryMode) {
  for (ScreenMode mode : {ScreenMode::kWholeScreen, ScreenMode::kBand}) {
    TextScreen screen(25);
    DrawTestPage(screen, 1);
    Terminal terminal(mode, Charset::kUtf8);
    terminal.Show(screen, CursorRequest{false, 0, 0});
    // Fed past the renderer, which therefore knows nothing of it: the region becomes rows 2 to 19
    // and the cursor goes to row 11, column 4. The restoring bytes have to work from any such
    // state.
    terminal.model.Feed("\x1b[3;20r\x1b[12;5H");  // as if a frame stopped half way
    terminal.model.Feed(terminal.output.RestoreSequence());
    EXPECT_FALSE(terminal.model.alternate);
    EXPECT_TRUE(terminal.model.autowrap);
    EXPECT_TRUE(terminal.model.cursorVisible);
    EXPECT_EQ(terminal.model.scrollTop, 0);
    EXPECT_EQ(terminal.model.scrollBottom, 24);
    if (mode == ScreenMode::kBand) {
      // As the band's normal end: column 0 of the terminal's last row.
      EXPECT_EQ(terminal.model.cursorRow, 24);
      EXPECT_EQ(terminal.model.cursorColumn, 0);
    }
  }
}

TEST(TerminalOutput, RestoreBeforeTheFirstFrameLeavesTheCursorAlone) {
  for (ScreenMode mode : {ScreenMode::kWholeScreen, ScreenMode::kBand}) {
    Terminal terminal(mode, Charset::kUtf8);
    terminal.model.Feed("\x1b[8;4H");  // where the user's shell left it
    // No frame was rendered, so there is nothing to undo. Setting the scroll region sends the
    // cursor home, so a bare region reset here would lose the shell's position at row 7, column 3.
    terminal.model.Feed(terminal.output.RestoreSequence());
    EXPECT_EQ(terminal.model.cursorRow, 7);
    EXPECT_EQ(terminal.model.cursorColumn, 3);
    EXPECT_FALSE(terminal.model.alternate);
    EXPECT_EQ(terminal.model.errors, std::vector<std::string>{});
  }
}

TEST(TerminalOutput, KeypadSendsItsOwnKeysWhileTheTerminalIsTaken) {
  for (ScreenMode mode : {ScreenMode::kWholeScreen, ScreenMode::kBand}) {
    TextScreen screen(25);
    DrawTestPage(screen, 1);
    Terminal terminal(mode, Charset::kUtf8);
    terminal.Show(screen);
    EXPECT_TRUE(terminal.model.keypadApplication);
    std::string bytes;
    terminal.output.Release(bytes);
    terminal.model.Feed(bytes);
    EXPECT_FALSE(terminal.model.keypadApplication);
    terminal.Show(screen);  // taken again after a suspend
    EXPECT_TRUE(terminal.model.keypadApplication);
    terminal.model.Feed(terminal.output.RestoreSequence());
    EXPECT_FALSE(terminal.model.keypadApplication);
    // The message is built only when the check fails, and then the list holds an entry, so front()
    // is never called on an empty one.
    EXPECT_TRUE(terminal.model.errors.empty()) << terminal.model.errors.front();
  }
}

// A terminal that ignores the alternate screen: the whole-screen forms leave it blank with
// the cursor home, by every way out, and the band leaves its last page standing.
TEST(TerminalOutput, WithoutAnAlternateScreenTheUsersPromptComesOnACleanScreen) {
  for (bool crash : {false, true}) {
    for (ScreenMode mode : {ScreenMode::kWholeScreen, ScreenMode::kBand}) {
      TextScreen screen(25);
      DrawTestPage(screen, 1);
      Terminal terminal(mode, Charset::kUtf8);
      // The model now ignores mode 1049, so the page lands on the main screen and leaving the
      // alternate screen cannot remove it.
      terminal.model.hasAlternate = false;
      terminal.Show(screen, CursorRequest{true, 0, 24});
      std::string bytes;
      if (crash) {
        bytes = terminal.output.RestoreSequence();
      } else {
        terminal.output.Release(bytes);
      }
      terminal.model.Feed(bytes);
      const bool whole = mode == ScreenMode::kWholeScreen;
      EXPECT_EQ(terminal.model.At(3, 0).glyph, whole ? " " : "l") << crash;
      EXPECT_EQ(terminal.model.At(24, 8).glyph, whole ? " " : "o") << crash;
      EXPECT_EQ(terminal.model.cursorRow, whole ? 0 : 24) << crash;
      EXPECT_EQ(terminal.model.cursorColumn, 0) << crash;
    }
  }
}

// Many random frames through one renderer: cell writes, shifted pages, resizes and
// invalidations; after each the terminal must show the grid, with no stray byte.
TEST(TerminalOutput, RandomFramesKeepTheTerminalEqualToTheGrid) {
  // A fixed seed, so a failing frame number comes back when the same build runs again.
  std::mt19937 random(11);
  for (ScreenMode mode : {ScreenMode::kWholeScreen, ScreenMode::kBand}) {
    // As wide as the grid, narrower and wider.
    for (int columns : {80, 57, 120}) {
      TextScreen screen(25);
      Terminal terminal(mode, Charset::kUtf8, 25, columns);
      int first = 1;
      for (int frame = 0; frame < 150; ++frame) {
        switch (random() % 5) {
          case 0:
            // A step of -4 to 4 lines, held at 1: from first = 2 a step of -4 gives -2 and so 1.
            // The cast comes before the subtraction because the generator's numbers are unsigned.
            first = std::max(1, first + static_cast<int>(random() % 9) - 4);
            DrawTestPage(screen, first, static_cast<int>(random() % 30));
            break;
          case 1:
          case 2:
            for (int n = static_cast<int>(random() % 20); n > 0; --n) {
              // 2000 is 25 rows of 80 cells. The character may be any byte, control codes
              // included, and these too must reach the terminal as glyphs.
              screen.Put(static_cast<int>(random() % 2000), static_cast<uint8_t>(random()),
                         static_cast<uint8_t>(random() % 128));
            }
            break;
          case 3:
            if (random() % 4 == 0) terminal.output.Invalidate();
            break;
          default:
            break;
        }
        CursorRequest cursor{random() % 2 == 0, static_cast<int>(random() % 80),
                             static_cast<int>(random() % 25)};
        terminal.Show(screen, cursor);
        // In band mode only written cells count, since until a page is drawn some cells belong to
        // the terminal's earlier contents. The test stops at the first bad frame because later
        // ones build on the same state.
        ASSERT_TRUE(terminal.model.Shows(screen, Charset::kUtf8, mode == ScreenMode::kBand))
            << "frame " << frame << " columns " << columns;
        // The position is checked only for a shown cursor. At 57 columns a request for column 70
        // ends at 56; at 120 it stays at 70.
        if (cursor.visible) {
          EXPECT_TRUE(terminal.model.cursorVisible);
          EXPECT_EQ(terminal.model.cursorRow, cursor.row);
          EXPECT_EQ(terminal.model.cursorColumn, std::min(cursor.column, columns - 1));
        }
        ASSERT_EQ(terminal.model.errors, std::vector<std::string>{}) << "frame " << frame;
      }
    }
  }
}

}  // namespace
}  // namespace drusel
