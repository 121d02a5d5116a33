/*
 * Turns a failure into the words each place shows. FailureNote is the centre: it picks a sentence
 * by kind, and PrintFailure, ScreenEndNote and ReloadNote build on it. FailureRow stands apart,
 * taking its message straight from the failure table and leaving the name as it came. An empty
 * string means there is nothing to show, so callers test for it instead of the kind.
 */
#include "page/failure_wording.h"

#include <string_view>

#include "document/utf8.h"
#include "page/code_page.h"
#include "page/failure_texts.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

// "LEAD: REASON", or LEAD alone without a reason.
std::string WithReason(std::string lead, const std::string& reason) {
  if (!reason.empty()) lead += ": " + reason;
  return lead;
}

}  // namespace

std::string FailureRow(const Failure& failure) {
  const char* message = FailureTextOf(failure.kind).message;
  // Kinds without a page message hold null here, from which no std::string may be built.
  if (message == nullptr) return {};
  std::string line = message;
  if (!failure.name.empty()) {
    // "Unable to open" has 14 characters, so one blank is added and the name starts at column 15.
    // The size test keeps resize from cutting a longer message.
    if (line.size() < kNameColumn) line.resize(kNameColumn, ' ');
    line += failure.name;
  }
  return line;
}

std::string FailureNote(const Failure& failure) {
  const std::string name = PrintableFileName(failure.name);
  switch (failure.kind) {
    case FailureKind::kOpen:
      return WithReason("cannot open " + name, failure.reason);
    case FailureKind::kTableAllocation:
    case FailureKind::kLineRecord:
    case FailureKind::kLineMemory:
    case FailureKind::kNodeTableFull:
    case FailureKind::kLinkTableFull:
      // Each kind grouped here needs a message in the table, as appending null is undefined.
      return name + ": " + FailureTextOf(failure.kind).message;
    case FailureKind::kNodeMissing:
      if (!failure.suggestion.empty()) {
        return NoNodeNamed(failure.name, failure.reason) + " (did you mean " +
               PrintableText(failure.suggestion, CharsetFromLocale()) + "?)";
      }
      return NoNodeNamed(failure.name, failure.reason);
    case FailureKind::kTerminalSettings:
      return WithReason("cannot use the terminal", failure.reason);
    case FailureKind::kUnknownOption:
      return "DRUSEL_OPTIONS: unknown word \"" + EchoedWord(failure.name) +
             "\" (known words: keys, mouse, watch, resume)";
    case FailureKind::kUsage:
      return "usage: drusel " + failure.name + " (drusel --help tells more)";
    case FailureKind::kNoSuchOption:
      return "usage: drusel [DOCUMENT] (\"" + name +
             "\" is no option and names no file; drusel --help tells more)";
    case FailureKind::kNoLanguageTag:
      return "--lang " + EchoedWord(failure.name) +
             ": not a language tag (letters, digits and hyphens, as en or pt-BR)";
    case FailureKind::kOutputWrite:
      return WithReason("cannot write the output", failure.reason);
    case FailureKind::kOutOfMemory: {
      std::string note = "out of memory";
      // Name and reason are independent: either, both or neither may follow.
      if (!failure.name.empty()) note += " while writing " + name;
      if (!failure.reason.empty()) note += "; " + failure.reason;
      return note;
    }
    case FailureKind::kNoTerminal:
    case FailureKind::kBandRefused:
    case FailureKind::kFolderWrite:
    case FailureKind::kPlaceNotKept:
    case FailureKind::kAborted:
      return failure.reason;
    case FailureKind::kReaderGone:
    case FailureKind::kEndedBySignal:
    case FailureKind::kTerminalGone:
      return {};
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return {};
}

std::string ScreenEndNote(const Failure& failure) {
  if (failure.kind == FailureKind::kOpen) {
    return WithReason(PrintableFileName(failure.name), failure.reason);
  }
  return FailureNote(failure);
}

void PrintFailure(const Failure& failure, std::FILE* err) {
  const std::string note = FailureNote(failure);
  // The note goes in as an argument, so a percent sign in a file name is not read as a format.
  if (!note.empty()) std::fprintf(err, "drusel: %s\n", note.c_str());
}

std::string ReloadNote(const Failure& failure) {
  std::string why;
  if (failure.kind == FailureKind::kNodeMissing) {
    why = "no node named " + PrintableFileName(failure.reason);
  } else if (failure.kind == FailureKind::kOpen && !failure.reason.empty()) {
    // An open failure without a reason falls through to the table's "cannot be opened".
    why = failure.reason;
  } else if (const char* reason = FailureTextOf(failure.kind).reloadReason) {
    why = reason;
  } else {
    why = FailureNote(failure);
  }
  return "Not reloaded: " + why;
}

}  // namespace drusel
