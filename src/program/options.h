#pragma once
// What the user switched on in the environment variable DRUSEL_OPTIONS: words separated by
// blanks, read once at the start and passed down like the window. Without the variable, or
// with it empty, nothing is on and the browser is the plain one.

#include "browser/reader_options.h"
#include "document/failure.h"

namespace drusel {

inline constexpr const char* kOptionsVariable = "DRUSEL_OPTIONS";

struct ParsedOptions {
  ReaderOptions options;
  // The first word that is not known (FailureKind::kUnknownOption, the word as its name), when
  // there is one; the options are then not used.
  MaybeFailure unknown;
};

// Reads the words of text (null counts as empty). Blanks are spaces and tabs.
ParsedOptions ParseOptions(const char* text);

}  // namespace drusel
