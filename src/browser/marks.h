#pragma once
// The reader's marks: m and a letter keep a place (the node, its top line and the selected
// link) under the letter, ' and the letter go back to it. The session holds them; a reload
// carries them over to the new document, and with resume they are kept with the place.

#include <array>
#include <optional>

#include "page/position.h"

namespace drusel {

struct Marks {
  // a to z, then A to Z.
  static constexpr int kLetters = 52;
  std::array<std::optional<ViewState>, kLetters> places{};

  // The letter's slot, or -1 for a key that is no mark's letter.
  static constexpr int IndexOf(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return 26 + letter - 'A';
    return -1;
  }
  static constexpr char LetterOf(int index) {
    return static_cast<char>(index < 26 ? 'a' + index : 'A' + index - 26);
  }
};

}  // namespace drusel
