/*
 * Writes strings into small screens and reads the cells back, to fix how each writer fills, cuts
 * and wraps. Cells run on from the end of one row to the start of the next, and Written separates
 * a cell that was written with character 0 from one that was not touched.
 */
#include "page/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace drusel {
namespace {

TEST(TextScreen, PaddedWriteFillsWithCharacterZero) {
  TextScreen screen(25);
  PutStringPadded(screen, " ", 0x1F, 0, 3, 80);
  EXPECT_EQ(screen.At(0, 3), (Cell{' ', 0x1F}));
  for (int c = 1; c < 80; ++c) EXPECT_EQ(screen.At(c, 3), (Cell{0, 0x1F})) << c;
  EXPECT_FALSE(screen.Written(0, 4));
}

TEST(TextScreen, PaddedWriteStopsAtWidthAndKeepsTheRest) {
  TextScreen screen(25);
  PutStringPadded(
      screen, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
      0x07, 0, 0, 80);
  PutStringPadded(screen, "12345", 0x1A, 12, 0, 67);
  EXPECT_EQ(screen.At(11, 0), (Cell{'x', 0x07}));
  EXPECT_EQ(screen.At(12, 0), (Cell{'1', 0x1A}));
  EXPECT_EQ(screen.At(16, 0), (Cell{'5', 0x1A}));
  // Columns 12 to 78 are the 67 cells of the width: five characters, then 62 of character 0.
  EXPECT_EQ(screen.At(78, 0), (Cell{0, 0x1A}));
  EXPECT_EQ(screen.At(79, 0), (Cell{'x', 0x07}));
}

TEST(TextScreen, EmptyPaddedTextWritesOneCell) {
  TextScreen screen(25);
  PutStringPadded(screen, "", 0x1F, 5, 0, 0);
  EXPECT_TRUE(screen.Written(5, 0));
  EXPECT_FALSE(screen.Written(6, 0));
  EXPECT_EQ(screen.At(5, 0), (Cell{0, 0x1F}));
}

TEST(TextScreen, LongTextIsWrittenWholeWithoutFill) {
  TextScreen screen(25);
  // Columns 77 to 79 take a to c and the rest runs on into row 1; the width of 2 would fill up a
  // shorter text but does not cut a longer one.
  PutStringPadded(screen, "abcdef", 0x1F, 77, 0, 2);
  EXPECT_EQ(screen.At(79, 0).character, 'c');
  EXPECT_EQ(screen.At(0, 1).character, 'd');
  EXPECT_EQ(screen.At(2, 1).character, 'f');
  EXPECT_FALSE(screen.Written(3, 1));
}

TEST(TextScreen, AttrsWriteUsesOneAttributePerCharacterThenSpaces) {
  TextScreen screen(25);
  const uint8_t attributes[] = {0x1F, 0x1B, 0x4F};
  PutStringAttrs(screen, "abc", attributes, 0, 2, 0x1F, 80);
  EXPECT_EQ(screen.At(0, 2), (Cell{'a', 0x1F}));
  EXPECT_EQ(screen.At(1, 2), (Cell{'b', 0x1B}));
  EXPECT_EQ(screen.At(2, 2), (Cell{'c', 0x4F}));
  for (int c = 3; c < 80; ++c) EXPECT_EQ(screen.At(c, 2), (Cell{' ', 0x1F})) << c;

  PutStringAttrs(screen, "", attributes, 0, 5, 0x13, 80);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(screen.At(c, 5), (Cell{' ', 0x13})) << c;
}

TEST(TextScreen, MessageStopsAt132AndRunsOnToTheNextRow) {
  TextScreen screen(25);
  std::string text(150, 'm');
  PutMessage(screen, text.c_str(), 0x07, 0, 0);
  EXPECT_EQ(screen.At(51, 1), (Cell{'m', 0x07}));  // cell 131
  EXPECT_FALSE(screen.Written(52, 1));             // cell 132 untouched

  TextScreen other(25);
  PutMessage(other, std::string(70, 'n').c_str(), 0x0F, 15, 3);
  // Cells 15 to 84 are written, and cell 84 is column 4 of the next row.
  EXPECT_EQ(other.At(79, 3).character, 'n');
  EXPECT_EQ(other.At(4, 4).character, 'n');
  EXPECT_FALSE(other.Written(5, 4));
}

TEST(TextScreen, NothingIsWrittenPastTheLastCell) {
  TextScreen screen(2);
  PutStringPadded(screen, "abc", 0x1F, 78, 1, 80);
  EXPECT_EQ(screen.At(79, 1).character, 'b');
  PutMessage(screen, std::string(132, 'z').c_str(), 0x07, 70, 1);
  EXPECT_EQ(screen.At(79, 1).character, 'z');
  // Growing the screen by a row brings the cells behind the old end into reach; the writes above
  // must have left nothing there.
  screen.Resize(3);
  EXPECT_FALSE(screen.Written(0, 2));
}

}  // namespace
}  // namespace drusel
