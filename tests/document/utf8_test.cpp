#include "document/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// The decoder's steps, which its readers turn into their own forms (a '?' for each byte that
// forms no character, one key, a broken document): a sequence of the full length that is not
// well formed is taken whole, one cut short gives back the byte that cut it, and the input's
// end abandons what waits.
TEST(Utf8, TheDecoderTellsEachByteWhatItEnds) {
  using Step = Utf8Decoder::Step;
  const struct {
    std::string bytes;
    std::string steps;  // per byte: m(ore), c(haracter), i(nvalid), s (cut short), then the
                        // length and code point of each c and the length of each i and s
    std::string ended;
  } kCases[] = {
      {"A", "c", "1:41"},
      {"\xc3\xa9", "mc", "2:e9"},
      {"\xf0\x9f\x98\x80", "mmmc", "4:1f600"},
      {"\x80", "i", "1"},
      {"\xc1", "i", "1"},
      {"\xe0\x80\x80", "mmi", "3"},       // overlong: whole, and no character
      {"\xed\xa0\x80", "mmi", "3"},       // a surrogate
      {"\xf4\x90\x80\x80", "mmmi", "4"},  // past U+10FFFF
      {"\xe2\x82"
       "A",
       "mmsc", "2 1:41"},  // cut short: the byte begins anew
      {"\xe2\x82\xe2\x82\xac", "mmsmmc", "2 3:20ac"},
  };
  for (const auto& c : kCases) {
    Utf8Decoder decoder;
    std::string steps;
    std::string ended;
    auto note = [&](Step step) {
      if (step == Step::kMore) return;
      if (!ended.empty()) ended += ' ';
      ended += std::to_string(decoder.Length());
      if (step == Step::kCharacter) {
        char hex[16];
        std::snprintf(hex, sizeof hex, ":%x", static_cast<unsigned>(decoder.CodePoint()));
        ended += hex;
      }
    };
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      const Step step = decoder.Take(static_cast<uint8_t>(c.bytes[i]));
      steps += "mcis"[static_cast<int>(step)];
      note(step);
      if (step == Step::kCutShort) {
        const Step again = decoder.Take(static_cast<uint8_t>(c.bytes[i]));
        steps += "mcis"[static_cast<int>(again)];
        note(again);
      }
    }
    EXPECT_EQ(steps, c.steps) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(ended, c.ended) << ::testing::PrintToString(c.bytes);
    EXPECT_FALSE(decoder.InCharacter());
  }
  // The input ends inside a character: its bytes form none, and the next begins afresh.
  Utf8Decoder decoder;
  EXPECT_FALSE(decoder.Abandon());
  decoder.Take(0xF0);
  decoder.Take(0x9F);
  EXPECT_TRUE(decoder.InCharacter() && decoder.WellFormedSoFar());
  EXPECT_TRUE(decoder.Abandon());
  EXPECT_EQ(decoder.Length(), 2);
  EXPECT_EQ(decoder.Byte(1), 0x9F);
  EXPECT_EQ(decoder.Take('x'), Step::kCharacter);
  decoder.Take(0xE0);
  decoder.Take(0x9F);  // below E0's range: no character can come of it any more
  EXPECT_FALSE(decoder.WellFormedSoFar());
}

}  // namespace
}  // namespace drusel
