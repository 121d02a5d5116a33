#pragma once
// Whether a document's bytes read as UTF-8, for the author's check: drusel shows every byte
// as a code page 437 character, so a document written in UTF-8 shows each character beyond
// ASCII as two or more others.

#include <cstdint>
#include <string_view>

#include "document/utf8.h"

namespace drusel {

// Fed the bytes of a document in file order, with the file line of each piece: it holds
// whether the document has a character beyond ASCII and every byte beyond ASCII belongs to
// a well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF). A
// sequence may run across pieces.
class Utf8Reading {
 public:
  void Feed(std::string_view bytes, int32_t line);
  // The file line of the first character beyond ASCII when the whole document reads as
  // UTF-8; 0 when it does not.
  int32_t FirstLine() const { return broken_ || decoder_.InCharacter() ? 0 : firstLine_; }

 private:
  void Take(uint8_t byte, int32_t line);

  int32_t firstLine_ = 0;
  Utf8Decoder decoder_;
  bool broken_ = false;
};

}  // namespace drusel
