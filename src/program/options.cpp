/*
 * Splits the option text at blanks and switches on a flag for each known word, stopping at the
 * first unknown one.
 */
#include "program/options.h"

#include <string_view>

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
    // The front is no blank here, so the word has at least one character and the outer loop
    // advances.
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
      parsed.unknown = Failure{FailureKind::kUnknownOption, std::string(word)};
      // Flags from earlier words go too: "keys foo mouse" reports foo and leaves keys off.
      parsed.options = {};
      return parsed;
    }
  }
  return parsed;
}

}  // namespace drusel
