#pragma once
// The band of screen rows the program uses: the header on topRow, the title and a separator
// below it, and textRows document lines down to bottomRow.

#include <cstdint>

#include "page/page_geometry.h"

namespace drusel {

struct Window {
  uint8_t topRow = 0;
  uint8_t bottomRow = 0;
  int16_t textRows = 0;
  // Whole-screen forms of the command line: bottomRow follows the terminal's height.
  bool followsScreen = false;

  void SetRows(uint8_t top, uint8_t bottom) {
    topRow = top;
    bottomRow = bottom;
    textRows = static_cast<int16_t>(TextRowsOf(topRow, bottomRow));
  }
};

}  // namespace drusel
