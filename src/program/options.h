#pragma once
// What the user switched on in the environment variable DRUSEL_OPTIONS: words separated by
// blanks, read once at the start and passed down like the window. Without the variable, or
// with it empty, nothing is on and the browser is the plain one.

#include <optional>
#include <string>

#include "browser/reader_options.h"

namespace drusel {

inline constexpr const char* kOptionsVariable = "DRUSEL_OPTIONS";

struct ParsedOptions {
  ReaderOptions options;
  // The first word that is not known, when there is one; the options are then not used.
  std::optional<std::string> unknownWord;
};

// Reads the words of text (null counts as empty). Blanks are spaces and tabs.
ParsedOptions ParseOptions(const char* text);

// The one line that refuses an unknown word: it names the word (as EchoedWord() echoes it)
// and the words that are known.
std::string UnknownOptionMessage(const std::string& word);

}  // namespace drusel
