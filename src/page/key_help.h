#pragma once
// The one table of the keys' help text. Each row names keys and says what they do, and
// tells which lists show it: the keys of drusel --help (the browsing keys, and the reader's
// with their options), and the key help page. The man page's check reads the same table:
// every key a row names must be described in the man page's KEYS section.

#include <cstdint>
#include <span>
#include <string>

namespace drusel {

enum KeyHelpList : uint8_t {
  kHelpBrowsingKeys = 1,  // --help: the keys without options
  kHelpReaderKeys = 2,    // --help: the keys and the mouse that DRUSEL_OPTIONS adds
  kKeyHelpPage = 4,       // the page that h and F1 show
};

struct KeyHelpRow {
  // The keys, ", " between two; null for a line of text of its own (empty: a blank line).
  const char* keys;
  const char* meaning;
  uint8_t lists;
};

std::span<const KeyHelpRow> KeyHelpRows();

// The rows of one list as its lines: two blanks, the keys padded to keysWidth and a blank,
// then the meaning; a row without keys is two blanks and its text (nothing when empty).
std::string KeyHelpLine(const KeyHelpRow& row, size_t keysWidth);

}  // namespace drusel
