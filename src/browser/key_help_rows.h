#pragma once
// The keys' help, made from the keymaps: each binding names its key and its help row in each
// list (keymap.h); a row here says what its keys do. The lists are the keys of drusel --help
// (the browsing keys, and the reader's with their options) and the key help page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "browser/keymap.h"

namespace drusel {

enum KeyHelpList : uint8_t {
  kHelpBrowsingKeys = 1,  // --help: the keys without options
  kHelpReaderKeys = 2,    // --help: the keys and the mouse that DRUSEL_OPTIONS adds
  kKeyHelpPage = 4,       // the page that h and F1 show
};

struct KeyHelpRow {
  // The bindings the row describes; kNoHelp for a line of text of its own (empty: a blank
  // line).
  HelpRow id;
  const char* meaning;
  uint8_t lists;
};

// Every row, in the order of each list; a row that reads the same in two lists is shared.
std::span<const KeyHelpRow> KeyHelpRows();

// The names of the keys whose bindings name the row in the list, ", " between two, in the
// keymaps' order (a name that several bindings share once: "1-9").
std::string KeysOf(HelpRow row, KeyHelpList list);

// The list's lines: two blanks, the keys padded to keysWidth and a blank, then the meaning;
// a row without keys is two blanks and its text (nothing when empty).
std::vector<std::string> KeyHelpLines(KeyHelpList list, size_t keysWidth);

// The key help page's lines, made once.
const std::vector<std::string>& KeyHelpPageText();

// The keymaps a list is made from, in the order its keys are named.
struct HelpSource {
  const Keymap* keymap;
  bool page;  // the bindings' page help, else their --help help
};
std::vector<HelpSource> HelpSourcesOf(KeyHelpList list);

}  // namespace drusel
