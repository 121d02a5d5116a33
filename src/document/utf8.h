#pragma once
// The rules by which bytes form UTF-8 characters: which byte leads a character of two to four
// bytes, how many continuation bytes follow it, and the range the first of them must lie in
// for the character to be well formed (in its shortest form, no surrogate, at most U+10FFFF);
// and the one reader of them, Utf8Decoder, by which the conversion of a UTF-8 document, the
// check's UTF-8 note, the key decoder and Utf8Character below all read bytes. The page's
// glyphs and the findings' quotes of converted characters are written by EncodeUtf8.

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

// Reads UTF-8 a byte at a time, so that a character may run across the pieces it comes in
// (the chunks of a file, the reads of the keyboard). A lead byte is followed by as many
// continuation bytes (0x80 to 0xBF) as it says; the character is well formed when the first
// of them also lies in the lead's range. A sequence of the full length that is not well
// formed is taken whole and is no character; read one byte after the other from its lead,
// each of its bytes would be none either, so a reader that makes one '?' of each invalid
// byte reads it the same way.
class Utf8Decoder {
 public:
  enum class Step : uint8_t {
    kMore,       // the byte begins or goes on with a character: more bytes must come
    kCharacter,  // the byte ends a character: CodePoint(), of Length() bytes (ASCII: 1)
    // The Length() bytes that end with this one form no character: a byte that begins none
    // (a continuation byte with no lead, C0, C1, F5 to FF), or a sequence of the full length
    // that is not well formed (an overlong form, a surrogate, past U+10FFFF).
    kInvalid,
    // The byte is no continuation byte: the Length() bytes before it form no character, and
    // the byte is to be taken again, as the first of a new character.
    kCutShort,
  };

  constexpr Step Take(uint8_t byte) {
    if (taken_ == 0) {
      bytes_[0] = byte;
      length_ = 1;
      if (byte < 0x80) {
        codePoint_ = byte;
        return Step::kCharacter;
      }
      lead_ = Utf8LeadOf(byte);
      if (lead_.continuations == 0) return Step::kInvalid;
      taken_ = 1;
      wellFormed_ = true;
      codePoint_ = byte & lead_.bits;
      return Step::kMore;
    }
    if (!IsUtf8Continuation(byte)) {
      End();
      return Step::kCutShort;
    }
    if (taken_ == 1 && (byte < lead_.low || byte > lead_.high)) wellFormed_ = false;
    bytes_[taken_++] = byte;
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    if (taken_ <= lead_.continuations) return Step::kMore;
    End();
    return wellFormed_ ? Step::kCharacter : Step::kInvalid;
  }

  // The input ends, or the reader gives up the character being read: when one was begun,
  // its Length() bytes form no character (true), and the next byte begins a new one.
  constexpr bool Abandon() {
    if (taken_ == 0) return false;
    End();
    return true;
  }

  // Whether bytes of a character are waiting for the rest of it, and whether those can
  // still form one.
  constexpr bool InCharacter() const { return taken_ > 0; }
  constexpr bool WellFormedSoFar() const { return wellFormed_; }

  // What the last step ended: the character's code point (kCharacter), and its bytes or
  // those that formed none (for kCutShort and Abandon, the ones before), Byte(0) first.
  constexpr char32_t CodePoint() const { return codePoint_; }
  constexpr int Length() const { return length_; }
  constexpr uint8_t Byte(int i) const { return bytes_[i]; }

 private:
  constexpr void End() {
    length_ = taken_;
    taken_ = 0;
  }

  Utf8Lead lead_{};
  uint8_t bytes_[4] = {};
  int taken_ = 0;  // the bytes of the character being read, 0 between characters
  int length_ = 0;
  bool wellFormed_ = true;
  char32_t codePoint_ = 0;
};

// The length of the well-formed character of two bytes or more that starts text, with its
// code point; 0 when the first byte starts none (ASCII included).
constexpr size_t Utf8Character(std::string_view text, uint32_t& codePoint) {
  if (text.empty() || static_cast<uint8_t>(text[0]) < 0x80) return 0;
  Utf8Decoder decoder;
  for (const char c : text) {
    switch (decoder.Take(static_cast<uint8_t>(c))) {
      case Utf8Decoder::Step::kMore:
        continue;
      case Utf8Decoder::Step::kCharacter:
        codePoint = decoder.CodePoint();
        return static_cast<size_t>(decoder.Length());
      default:
        return 0;
    }
  }
  return 0;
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
