#pragma once
// Words and fixed fields, as the directives and links read them.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace drusel {

// White space between words: the blank and the control characters 9 to 13.
inline bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first word at or after from: white space passed over, then every character up to the
// next white space or the end of the string. Empty (pointing at the end) when there is none.
inline std::string_view FindWord(const char* from) {
  while (IsWhite(*from)) ++from;
  const char* start = from;
  while (*from != '\0' && !IsWhite(*from)) ++from;
  return {start, static_cast<size_t>(from - start)};
}

// Copies text into a field of size bytes, cut to size - 1 characters and NUL-terminated.
// Returns whether characters were cut off.
inline bool CopyToField(char* field, size_t size, std::string_view text) {
  size_t length = text.size() < size ? text.size() : size - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
  return length < text.size();
}

}  // namespace drusel
