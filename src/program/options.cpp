#include "program/options.h"

#include <string_view>

#include "document/utf8.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ParsedOptions ParseOptions(const char* text) {
  ParsedOptions parsed;
  std::string_view rest = text == nullptr ? std::string_view() : std::string_view(text);
  while (!rest.empty()) {
    if (IsBlank(rest.front())) {
      rest.remove_prefix(1);
      continue;
    }
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    if (word == "keys") {
      parsed.options.keys = true;
    } else if (word == "mouse") {
      parsed.options.mouse = true;
    } else if (word == "watch") {
      parsed.options.watch = true;
    } else if (word == "resume") {
      parsed.options.resume = true;
    } else {
      parsed.unknownWord = std::string(word);
      parsed.options = {};
      return parsed;
    }
  }
  return parsed;
}

std::string UnknownOptionMessage(const std::string& word) {
  // A word of any length is echoed by its first characters, each a UTF-8 lead byte or a
  // byte of its own, so that the cut never splits a character.
  size_t cut = 0;
  size_t characters = 0;
  while (cut < word.size()) {
    if (!IsUtf8Continuation(static_cast<uint8_t>(word[cut])) && characters++ == kEchoedCharacters) {
      break;
    }
    ++cut;
  }
  const std::string shown =
      PrintableFileName(std::string_view(word).substr(0, cut)) + (cut < word.size() ? "..." : "");
  return std::string(kOptionsVariable) + ": unknown word \"" + shown +
         "\" (known words: keys, mouse, watch, resume)";
}

}  // namespace drusel
