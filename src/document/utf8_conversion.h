#pragma once
// Documents written in UTF-8. A document says it is one with a coding line among its first
// five lines ("@remark coding: utf-8", read as Emacs and Python read one); its text is then
// turned into the code page 437 characters that the store, the parser and the page work in,
// before the reading rules cut it into pieces, so that every limit counts the characters
// after the conversion. One table says what each character becomes: itself where code page
// 437 has it, a usual stand-in for the typographic characters it lacks, '?' for the rest.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/utf8.h"

namespace drusel {

inline constexpr char kUnknownCharacter = '?';
inline constexpr int kCodingLineLines = 5;  // the coding line counts among this many

// What one character of a UTF-8 document becomes.
struct Cp437Conversion {
  enum class Kind {
    kSame,     // code page 437 has the character: text is its one byte
    kStandIn,  // text is the stand-in, from nothing (an invisible character) to three bytes
    kUnknown,  // text is "?"
  };
  Kind kind;
  std::string_view text;
};

// The conversion of a Unicode code point (U+0000 to U+10FFFF, no surrogate). ASCII stays as
// it is. The line feed's glyph is never given: a character that became a line end would cut
// the line.
Cp437Conversion ConvertToCp437(char32_t codePoint);

// The most bytes a stand-in takes for each byte of the UTF-8 it replaces, rounded up to a
// whole number: a converted chunk takes at most this many times its UTF-8 bytes.
inline constexpr size_t kConversionGrowth = 2;

// Whether a line (without its line end) is a coding line that names UTF-8: "@remark" at its
// start, then somewhere after it "coding" followed by ":" or "=" (blanks allowed around them,
// letter case ignored) and a coding name, "utf-8", "utf8" or "utf_8", or one of the Emacs
// forms beginning with "utf-8-" ("utf-8-unix" ...).
bool IsUtf8CodingLine(std::string_view line);

// Whether the first bytes of a file declare UTF-8: one of its first five lines is a coding
// line. Lines end at a line feed; carriage returns are not part of a line; the first Ctrl-Z
// ends the file; a UTF-8 byte order mark may stand in front of the first line.
bool DeclaresUtf8(std::string_view firstBytes);

// The UTF-8 byte order mark, which a declared document may begin with; it is dropped.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What the conversion did to a character the author may want to know of.
struct Utf8Event {
  enum class Kind {
    kStandIn,      // a character code page 437 lacks, shown as its stand-in
    kUnknown,      // a character code page 437 lacks, with no stand-in: shown as '?'
    kInvalidByte,  // a byte that is no part of a well-formed UTF-8 character: shown as '?'
  };
  Kind kind;
  char32_t codePoint;  // for kInvalidByte, the byte
  uint64_t offset;     // where its conversion stands in the converted text, counted from 0
};

// Turns UTF-8 into code page 437, a chunk at a time; a character may be split between two
// chunks. Each byte that is not part of a well-formed character (a stray continuation byte,
// C0, C1, F5 to FF, a sequence cut short, an overlong form, a surrogate, anything past
// U+10FFFF) becomes one '?', and the reading goes on at the next byte.
class Utf8Converter {
 public:
  // Converts bytes into out, which has room for kConversionGrowth x (bytes.size() + 3)
  // characters; returns how many were written. The last bytes of a character that goes on in
  // the next chunk wait for it; with last set they are invalid instead. What the conversion
  // did to characters that code page 437 lacks, and to invalid bytes, is appended to events
  // when it is set.
  size_t Convert(std::string_view bytes, char* out, bool last,
                 std::vector<Utf8Event>* events = nullptr);

  // How many converted characters were written so far.
  uint64_t Written() const { return written_; }

 private:
  // Writes the conversion of the character the decoder has read, or one '?' for each of the
  // bytes that formed none; start is where this chunk's conversion began.
  char* PutCharacter(char* out, const char* start, std::vector<Utf8Event>* events) const;
  char* PutInvalid(char* out, const char* start, std::vector<Utf8Event>* events) const;

  // Holds the bytes of a character that waits for the next chunk (at most three).
  Utf8Decoder decoder_;
  uint64_t written_ = 0;
};

}  // namespace drusel
