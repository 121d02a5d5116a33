/*
 * Lays out key help lines, indented by two blanks so that meanings align.
 */
#include "page/key_help.h"

namespace drusel {

std::string KeyHelpLine(std::string_view keys, std::string_view meaning, size_t keysWidth) {
  std::string line = "  ";
  line += keys;
  // Only pads: resize would cut keys longer than keysWidth.
  if (line.size() < 2 + keysWidth) line.resize(2 + keysWidth, ' ');
  return line + " " + std::string(meaning);
}

std::string KeyHelpTextLine(std::string_view text) {
  return text.empty() ? std::string() : "  " + std::string(text);
}

}  // namespace drusel
