#pragma once
// How a line of the keys' help reads, on the key help page and in drusel --help. The rows
// themselves are made from the keymaps (browser/key_help_rows.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace drusel {

// Two blanks, the keys padded to keysWidth and a blank, then the meaning.
std::string KeyHelpLine(std::string_view keys, std::string_view meaning, size_t keysWidth);

// A line of text of its own: two blanks and the text (nothing when empty).
std::string KeyHelpTextLine(std::string_view text);

}  // namespace drusel
