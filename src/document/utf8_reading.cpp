#include "document/utf8_reading.h"

#include <cstring>

namespace drusel {

void Utf8Reading::Feed(std::string_view bytes, int32_t line) {
  const char* next = bytes.data();
  const char* const end = next + bytes.size();
  while (next < end && !broken_) {
    if (!decoder_.InCharacter()) {
      // Outside a sequence ASCII bytes decide nothing: pass over them eight at a time, as most
      // documents are ASCII throughout.
      for (uint64_t word; end - next >= 8; next += 8) {
        std::memcpy(&word, next, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) break;
      }
      while (next < end && static_cast<uint8_t>(*next) < 0x80) ++next;
      if (next == end) break;
    }
    Take(static_cast<uint8_t>(*next++), line);
  }
}

void Utf8Reading::Take(uint8_t byte, int32_t line) {
  if (broken_) return;
  if (!decoder_.InCharacter()) {
    if (byte < 0x80) return;
    if (firstLine_ == 0) firstLine_ = line;
  }
  const Utf8Decoder::Step step = decoder_.Take(byte);
  // A byte that begins no character, a sequence that is not well formed or one cut short.
  if (step == Utf8Decoder::Step::kInvalid || step == Utf8Decoder::Step::kCutShort) {
    broken_ = true;
  }
}

}  // namespace drusel
