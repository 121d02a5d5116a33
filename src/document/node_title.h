#pragma once
// A node's title without the blanks that centre it. The store keeps each title centred in
// the title row, blanks in front of it and behind it; a list of nodes, the lookup of a node
// by the name or title a reader types, and the web pages want its words alone.

#include <cstring>
#include <string_view>

#include "document/document.h"

namespace drusel {

// The text without the blanks at either end (the empty text when it is all blanks).
constexpr std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The stored title, trimmed: empty when the title is blank.
inline std::string_view BareTitle(const NodeEntry& node) {
  return TrimBlanks(std::string_view(node.title, strnlen(node.title, kTitleSize - 1)));
}

}  // namespace drusel
