#pragma once
// The PC's letter case, the one rule by which a reader's words ignore case (the search under
// smart case; the go-to prompt's name lookup, its completion and its guess at a misspelt
// name): A to Z and the code page 437 capitals that have a small letter (Ç Ä Å É Æ Ö Ü Ñ Σ Φ)
// become that small letter, and every other byte stays. Names and text are code page 437
// bytes; what the user types is turned into them before it is compared. The format's own
// words (directives, charset names) fold ASCII only: see ascii_case.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "document/ascii_case.h"

namespace drusel {

namespace letter_case_detail {

// The code page 437 letters that come in two cases: capital, small.
inline constexpr std::pair<uint8_t, uint8_t> kCodePageCases[] = {
    {0x80, 0x87},  // Ç ç
    {0x8E, 0x84},  // Ä ä
    {0x8F, 0x86},  // Å å
    {0x90, 0x82},  // É é
    {0x92, 0x91},  // Æ æ
    {0x99, 0x94},  // Ö ö
    {0x9A, 0x81},  // Ü ü
    {0xA5, 0xA4},  // Ñ ñ
    {0xE4, 0xE5},  // Σ σ
    {0xE8, 0xED},  // Φ φ
};

inline constexpr std::array<uint8_t, 256> kFold = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<size_t>(c)] =
        static_cast<uint8_t>(LowerAscii(static_cast<char>(static_cast<uint8_t>(c))));
  }
  for (const auto& [capital, small] : kCodePageCases) table[capital] = small;
  return table;
}();

}  // namespace letter_case_detail

// The small letter of a capital; every other byte as it is.
constexpr uint8_t FoldCase(uint8_t c) { return letter_case_detail::kFold[c]; }
// The same for a character of a name or a line.
constexpr char FoldChar(char c) { return static_cast<char>(FoldCase(static_cast<uint8_t>(c))); }

// Whether text holds a capital letter, one that FoldCase changes.
constexpr bool HasCapital(std::string_view text) {
  for (char c : text) {
    if (FoldChar(c) != c) return true;
  }
  return false;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

constexpr bool BeginsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace drusel
