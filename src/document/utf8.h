#pragma once
// The rules by which bytes form UTF-8 characters: which byte leads a character of two to four
// bytes, how many continuation bytes follow it, and the range the first of them must lie in
// for the character to be well formed (in its shortest form, no surrogate, at most U+10FFFF).
// The check's UTF-8 note, the echo of a file name and the key decoder all read bytes by them;
// the page's glyphs and the findings' quotes of converted characters are written by them.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace drusel {

struct Utf8Lead {
  int continuations = 0;  // bytes that follow the lead; 0 when the byte leads no character
  uint8_t low = 0x80;     // the range of the first continuation byte
  uint8_t high = 0xBF;
  uint8_t bits = 0;  // the lead's own bits of the code point
};

inline constexpr uint8_t kUtf8ContinuationLow = 0x80;
inline constexpr uint8_t kUtf8ContinuationHigh = 0xBF;

constexpr bool IsUtf8Continuation(uint8_t byte) {
  return byte >= kUtf8ContinuationLow && byte <= kUtf8ContinuationHigh;
}

// What byte leads. ASCII, a continuation byte, C0, C1 and F5 to FF lead no character of two
// bytes or more (continuations 0).
constexpr Utf8Lead Utf8LeadOf(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF, 0x1F};
  if (byte >= 0xE0 && byte <= 0xEF) {
    if (byte == 0xE0) return {2, 0xA0, 0xBF, 0x0F};  // no overlong form
    if (byte == 0xED) return {2, 0x80, 0x9F, 0x0F};  // no surrogate
    return {2, 0x80, 0xBF, 0x0F};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    if (byte == 0xF0) return {3, 0x90, 0xBF, 0x07};  // no overlong form
    if (byte == 0xF4) return {3, 0x80, 0x8F, 0x07};  // nothing past U+10FFFF
    return {3, 0x80, 0xBF, 0x07};
  }
  return {};
}

// The length of the well-formed character of two bytes or more that starts text, with its
// code point; 0 when the first byte starts none (ASCII included).
constexpr size_t Utf8Character(std::string_view text, uint32_t& codePoint) {
  if (text.empty()) return 0;
  const Utf8Lead lead = Utf8LeadOf(static_cast<uint8_t>(text[0]));
  const size_t length = static_cast<size_t>(lead.continuations) + 1;
  if (lead.continuations == 0 || text.size() < length) return 0;
  uint32_t point = static_cast<uint8_t>(text[0]) & lead.bits;
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const bool fits = i == 1 ? byte >= lead.low && byte <= lead.high : IsUtf8Continuation(byte);
    if (!fits) return 0;
    point = (point << 6) | (byte & 0x3F);
  }
  codePoint = point;
  return length;
}

// Writes the UTF-8 of a code point (at most U+10FFFF, no surrogate) into out, which has room
// for 4; returns how many bytes.
constexpr size_t EncodeUtf8(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

}  // namespace drusel
