#pragma once
// The words of --check's findings: what each finding of the loader and the parser says, made
// from its typed fields by one table with a row for each kind. The sink that keeps the
// findings (check_document.cpp) decides which are told and on which line; the words are here.

#include <cstddef>
#include <string>
#include <string_view>

#include "document/findings.h"

namespace drusel {

// What the sink knows of the line beyond the finding itself.
struct FindingContext {
  // A character of the line was read as a double quote (a curly one, in a UTF-8 document).
  bool quoteStandInOnLine = false;
};

// The message of a finding; empty when the finding is no concern of the author's (a blank line
// outside every node) or is worded once more is known (kLineSplit, kNameAgainstDirective).
std::string FindingWords(const Finding& finding, const FindingContext& context);

// A file line read as several pieces, worded for the pieces read so far.
std::string LineSplitWords(size_t characters, int pieces, bool lineEnded);

// A contents or index name written against its directive, once the name read is known.
std::string NameAgainstDirectiveWords(Directive directive, std::string_view nameRead);

// What the browser does with a document whose node or link table runs out (kind is
// kNodeTableFull or kLinkTableFull), as every author's mode says it.
std::string TableFullMessage(FindingKind kind);

}  // namespace drusel
