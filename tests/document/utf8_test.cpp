#include "document/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace drusel {
namespace {

// The definition of a well-formed character, written out from the code point: the sequence
// is decoded by its bit pattern alone, then refused when it is overlong, a surrogate or past
// U+10FFFF.
size_t ByDefinition(const std::string& bytes, uint32_t& codePoint) {
  const auto byte = [&bytes](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  size_t length = 0;
  uint32_t minimum = 0;
  if ((byte(0) & 0xE0) == 0xC0) {
    length = 2, codePoint = byte(0) & 0x1F, minimum = 0x80;
  } else if ((byte(0) & 0xF0) == 0xE0) {
    length = 3, codePoint = byte(0) & 0x0F, minimum = 0x800;
  } else if ((byte(0) & 0xF8) == 0xF0) {
    length = 4, codePoint = byte(0) & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Every lead byte with every second byte, followed by continuation bytes at both ends of
// their range and by bytes just outside it: the lead-byte rules agree with the definition.
TEST(Utf8, EveryLeadAndSecondByteAsTheDefinitionSays) {
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      for (const char* tail : {"\x80\x80", "\xbf\xbf", "\x80\x7f", "\xc0\x80", ""}) {
        const std::string bytes =
            std::string{static_cast<char>(lead), static_cast<char>(second)} + tail;
        uint32_t expected = 0;
        uint32_t got = 0;
        const size_t length = ByDefinition(bytes, expected);
        ASSERT_EQ(Utf8Character(bytes, got), length) << lead << " " << second << " " << tail;
        if (length == 0) continue;
        ASSERT_EQ(got, expected);
        // What the lead byte promises is the character's length.
        ASSERT_EQ(static_cast<size_t>(Utf8LeadOf(static_cast<uint8_t>(lead)).continuations) + 1,
                  length);
      }
    }
  }
  uint32_t codePoint = 0;
  EXPECT_EQ(Utf8Character("", codePoint), 0u);
  EXPECT_EQ(Utf8Character("\xe2\x86", codePoint), 0u);  // cut short
}

}  // namespace
}  // namespace drusel
