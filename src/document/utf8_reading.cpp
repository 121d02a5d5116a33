#include "document/utf8_reading.h"

#include <cstring>

#include "document/utf8.h"

namespace drusel {

void Utf8Reading::Feed(std::string_view bytes, int32_t line) {
  const char* next = bytes.data();
  const char* const end = next + bytes.size();
  while (next < end && !broken_) {
    if (remaining_ == 0) {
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
  if (remaining_ > 0) {
    if (byte < low_ || byte > high_) {
      broken_ = true;
      return;
    }
    --remaining_;
    low_ = kUtf8ContinuationLow;
    high_ = kUtf8ContinuationHigh;
    return;
  }
  if (byte < 0x80) return;
  if (firstLine_ == 0) firstLine_ = line;
  const Utf8Lead lead = Utf8LeadOf(byte);
  if (lead.continuations == 0) {
    broken_ = true;  // a continuation byte with no lead, C0, C1 or F5 to FF
    return;
  }
  remaining_ = lead.continuations;
  low_ = lead.low;
  high_ = lead.high;
}

}  // namespace drusel
