#pragma once
// ASCII case folding, the rule by which the format's own words ignore case (the directives'
// keywords, --check's guesses at them, the locale's charset name): A to Z become a to z, and
// every other byte, a code page 437 letter included, stays as it is, whatever the locale. A
// reader's words (the search, node names at the go-to prompt) fold the PC's letters as well:
// see letter_case.h.

#include <cstddef>
#include <string_view>

namespace drusel {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace drusel
