/*
 * Builds the help text and prints the short messages that end a run before any browsing. The help
 * is fixed text with two key lists set in the middle, which are generated so that they follow the
 * keymaps; PrintUsage joins the parts in reading order and hands them over as one string. The two
 * Report functions share one pattern: they make a Failure, print it, and return the status that
 * belongs to it, leaving it to the caller to end the run.
 */
#include "program/usage.h"

#include <cstdint>
#include <string>

#include "author/mode_output.h"
#include "browser/key_help_rows.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/failure_wording.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

// Both key lists are requested with this one width, so a change here affects the browsing keys and
// the reader's keys alike.
constexpr size_t kUsageKeysWidth = 19;

// The mode forms in this synopsis are spelled out again, not taken from the constants in usage.h:
// a new argument for --dump, say, has to be added both here and in kDumpForm. The descriptions are
// aligned by typed spaces, starting at column 22. The last empty line separates this part from the
// "Keys:" heading that PrintUsage adds.
constexpr char kUsageHead[] =
    "usage: drusel [DOCUMENT]\n"
    "       drusel -n NODE [DOCUMENT]\n"
    "       drusel DOCUMENT NODE [TOP [BOTTOM]]\n"
    "       drusel --check DOCUMENT\n"
    "       drusel --dump DOCUMENT [NODE]\n"
    "       drusel --html [--lang CODE] DOCUMENT DIR\n"
    "       drusel --nodes DOCUMENT\n"
    "       drusel --help | -h | --version\n"
    "\n"
    "Shows a hypertext document in the terminal, one node at a time.\n"
    "\n"
    "  drusel              opens DRUSEL.DOC in this directory at the node Main,\n"
    "                      on the whole screen\n"
    "  drusel DOCUMENT     opens DOCUMENT at the node Main, on the whole screen\n"
    "  drusel -n NODE [DOCUMENT], --node NODE [DOCUMENT]\n"
    "                      opens DOCUMENT (or DRUSEL.DOC) at NODE, on the whole\n"
    "                      screen\n"
    "  drusel DOCUMENT NODE TOP BOTTOM\n"
    "                      opens DOCUMENT at NODE in the screen rows TOP to BOTTOM\n"
    "                      (counted from 0) and leaves the other rows alone;\n"
    "                      without TOP the band starts at row 0, without BOTTOM\n"
    "                      it ends at the last row\n"
    "\n";

// The limit of 100 documents and the path are plain words here, so they do not follow a change in
// the code that keeps the places. The text ends without an empty line because PrintUsage continues
// the paragraph with one more sentence.
constexpr char kUsageResume[] =
    "  With the word resume in DRUSEL_OPTIONS, a run started without a node opens\n"
    "  the document where its last run ended (the node, the line, the link and\n"
    "  the history), while the file is unchanged. The places of the last 100\n"
    "  documents are kept in $XDG_STATE_HOME/drusel/places (by default\n"
    "  ~/.local/state/drusel/places); delete that file to forget them.\n";

constexpr char kUsageTail[] =
    "For authors:\n"
    "  --check DOCUMENT    prints every problem that the browser passes over in\n"
    "                      silence, one a line as DOCUMENT:LINE: message: links to\n"
    "                      nodes that do not exist, nodes that nothing reaches\n"
    "                      from Main, lines that are cut or read differently from\n"
    "                      what was meant\n"
    "  --dump DOCUMENT [NODE]\n"
    "                      prints the node's page as text: its title, then its\n"
    "                      lines; without NODE every node, a blank line between two\n"
    "  --html [--lang CODE] DOCUMENT DIR\n"
    "                      writes a web page for every node into the folder DIR\n"
    "                      (made when missing), index.html (the page of Main),\n"
    "                      a word index, the whole document on one page, the list\n"
    "                      of every node and a style sheet; --lang gives the\n"
    "                      pages' language (a language tag such as de or pt-BR,\n"
    "                      en when not given)\n"
    "  --nodes DOCUMENT    prints the name of every node, one a line, in the\n"
    "                      document's order (for shell completion)\n"
    "  --help, -h          prints this text\n"
    "  --version           prints the version\n"
    "  A document written in UTF-8 says so with the line @remark coding: utf-8\n"
    "  among its first five lines.\n"
    "\n"
    "Exit codes:\n"
    "  browsing   0 after ESC; 1 when the start node does not exist, the node\n"
    "             or link table is full, or there is no usable terminal; 2 when\n"
    "             the document cannot be opened or the first argument begins\n"
    "             with - but is no option and no file; 3 when memory runs out;\n"
    "             128 + the signal when a signal ends it (130 Ctrl-C, 131 Ctrl-\\);\n"
    "             129 when the terminal goes away\n"
    "  --check    0 no problem; 1 one or more; 2 the document cannot be opened\n"
    "  --dump     0 printed; 1 no node has that name; 2 the document cannot be\n"
    "             opened\n"
    "  --html     0 written; 2 the document cannot be opened, --lang gives no\n"
    "             language tag, or DIR cannot be made or written; 1 and 3 as\n"
    "             when browsing\n"
    "  --nodes    0 printed; 2 the document cannot be opened; 1 and 3 as when\n"
    "             browsing\n"
    "  --check, --dump, --html and --nodes end with 2 also when their arguments\n"
    "  do not fit the mode (a usage error); every mode ends with 2 when its\n"
    "  output cannot be written, and one whose reader stops reading (| head)\n"
    "  ends as any program does, by SIGPIPE (141 in the shell)\n";

// The keys' help lines of a list, made from the keymaps.
std::string KeyLines(KeyHelpList list) {
  // Each help line gets its newline here, so the result ends in exactly one line break, and an
  // empty list gives an empty string.
  std::string lines;
  for (const std::string& line : KeyHelpLines(list, kUsageKeysWidth)) lines += line + "\n";
  return lines;
}

}  // namespace

void PrintUsage(std::FILE* out) {
  std::string text = kUsageHead;
  text += "Keys:\n";
  text += KeyLines(kHelpBrowsingKeys);
  // The leading newline makes the empty line between the two lists, since KeyLines ends its text
  // with a single line break.
  text += "\nMore keys and the mouse, with DRUSEL_OPTIONS=\"keys mouse\" (or one of them):\n";
  text += KeyLines(kHelpReaderKeys);
  text +=
      "  With DRUSEL_OPTIONS=watch the document is loaded again whenever its file\n"
      "  changes; the bottom row says \"Reloaded\", or why not.\n";
  text += kUsageResume;
  // Closes the paragraphs about DRUSEL_OPTIONS; the second newline sets "For authors:" apart from
  // them.
  text += "  An unknown word in DRUSEL_OPTIONS ends the run with exit code 2.\n\n";
  text += kUsageTail;
  // Longer than stdio's buffer: a failed write is told with its reason only if it is kept now.
  WriteModeOutput(out, text);
}

int ReportUsageError(const char* form, std::FILE* err) {
  const Failure usage{FailureKind::kUsage, form};
  // The printed message and the returned status come from the same Failure, so the two cannot
  // disagree about its kind.
  PrintFailure(usage, err);
  return ExitStatusOf(usage);
}

int ReportUnknownOption(const char* argument, std::FILE* err) {
  const Failure unknown{FailureKind::kNoSuchOption, argument};
  PrintFailure(unknown, err);
  return ExitStatusOf(unknown);
}

// DRUSEL_VERSION has to be a string literal: it is joined to its neighbours at compile time, and a
// bare number would not compile.
void PrintVersion(std::FILE* out) { std::fputs("drusel " DRUSEL_VERSION "\n", out); }

}  // namespace drusel
