#include "program/command_line.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace drusel {

namespace {
constexpr int kMinimumWindowRows = 4;  // header, title, separator and one text row
}

uint8_t ParseRow(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  // Only the low eight bits count, so the value is kept modulo 256: no overflow, whatever
  // the number of digits.
  unsigned value = 0;
  // "300" goes 3, 30, 44, and "-1" ends as 255. Reading stops at the first character that is not a
  // digit, so a text without digits gives 0.
  for (; std::isdigit(*p); ++p) value = (value * 10 + (*p - '0')) & 0xFF;
  if (negative) value = (0x100 - value) & 0xFF;
  return static_cast<uint8_t>(value);
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  const int given = argc - 1;
  if (given >= 1) {
    commandLine.documentName = argv[1];
    commandLine.documentNamed = true;
  }
  if (given >= 2) {
    // Two or three arguments take the defaults of the shorter forms for the rows not given.
    commandLine.startNodeName = argv[2];
    commandLine.nodeNamed = true;
    commandLine.wholeScreen = false;
  }
  if (given >= 3) commandLine.topRow = ParseRow(argv[3]);
  if (given >= 4) commandLine.bottomRow = ParseRow(argv[4]);
  return commandLine;
}

std::optional<HtmlArguments> ParseHtmlArguments(int argc, const char* const* argv) {
  constexpr std::string_view kLang = "--lang";
  // --lang is the form's option wherever it could stand, never a document's name (write
  // ./--lang for that): drusel --html --lang de is the form with an argument missing.
  const bool langFirst =
      argc >= 3 && (argv[2] == kLang || std::strncmp(argv[2], "--lang=", kLang.size() + 1) == 0);
  if (argc == 4 && !langFirst) return HtmlArguments{argv[2], argv[3], nullptr};
  if (argc == 6 && argv[2] == kLang) return HtmlArguments{argv[4], argv[5], argv[3]};
  if (argc == 5 && std::strncmp(argv[2], "--lang=", kLang.size() + 1) == 0) {
    return HtmlArguments{argv[3], argv[4], argv[2] + kLang.size() + 1};
  }
  return std::nullopt;
}

// The node comes before the document here, the reverse of ParseCommandLine.
CommandLine ParseNodeCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  if (argc >= 3) {
    commandLine.startNodeName = argv[2];
    commandLine.nodeNamed = true;
  }
  if (argc >= 4) {
    commandLine.documentName = argv[3];
    commandLine.documentNamed = true;
  }
  return commandLine;
}

std::optional<WindowRows> ChooseRows(const CommandLine& commandLine, uint8_t lastRow,
                                     Failure* refusal) {
  const WindowRows asked{commandLine.topRow.value_or(0), commandLine.bottomRow.value_or(lastRow)};
  WindowRows rows = asked;
  if (rows.bottomRow > lastRow) rows.bottomRow = lastRow;
  if (rows.bottomRow < rows.topRow + kMinimumWindowRows - 1) {
    if (refusal != nullptr) {
      *refusal = Failure{FailureKind::kBandRefused};
      refusal->reason = "the window needs at least " + std::to_string(kMinimumWindowRows) +
                        " rows, from a top row to a bottom row within rows 0 to " +
                        std::to_string(lastRow) + " of this terminal (asked for rows " +
                        std::to_string(asked.topRow) + " to " + std::to_string(asked.bottomRow) +
                        ")";
    }
    return std::nullopt;
  }
  return rows;
}

}  // namespace drusel
