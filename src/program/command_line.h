#pragma once
// What the command line asks for: the document, the start node and the band of rows.

#include <cstdint>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/failure.h"

namespace drusel {

inline constexpr const char* kDefaultDocument = "DRUSEL.DOC";

struct CommandLine {
  const char* documentName = kDefaultDocument;
  const char* startNodeName = kDefaultStartNode;
  std::optional<uint8_t> topRow;     // absent: row 0
  std::optional<uint8_t> bottomRow;  // absent: the screen's last row
  // No argument or one: the program owns the whole screen and resets it at the end.
  bool wholeScreen = true;
  // Whether the command line named the document (or left it the default).
  bool documentNamed = false;
  // Whether it named the start node (or left it Main).
  bool nodeNamed = false;
};

// The option that opens a node on the whole screen: -n NODE [DOCUMENT], or --node.
inline constexpr const char* kNodeOption = "-n";
inline constexpr const char* kLongNodeOption = "--node";

// argc and argv as the program receives them; arguments after the fourth are ignored.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// drusel --html [--lang CODE | --lang=CODE] DOCUMENT DIR, argv[1] being "--html": nothing
// when the arguments do not fit the form. language is null without --lang.
struct HtmlArguments {
  const char* documentName;
  const char* folderPath;
  const char* language;
};
std::optional<HtmlArguments> ParseHtmlArguments(int argc, const char* const* argv);

// The whole-screen form with a node, -n NODE [DOCUMENT]: argv[1] is the option, argc 3 or 4.
CommandLine ParseNodeCommandLine(int argc, const char* const* argv);

// A row argument: a decimal integer in the standard way (leading blanks, one sign, stops at
// the first non-digit, no digits gives 0), of which only the low eight bits count.
uint8_t ParseRow(const char* text);

struct WindowRows {
  uint8_t topRow;
  uint8_t bottomRow;
};

// The rows of the window on a screen whose last row is lastRow: a bottom row past the screen
// is clamped to it. Nothing when the window has fewer than four rows, and *refusal says why
// (FailureKind::kBandRefused).
std::optional<WindowRows> ChooseRows(const CommandLine& commandLine, uint8_t lastRow,
                                     Failure* refusal);

}  // namespace drusel
