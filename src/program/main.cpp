// Program entry: an exact first argument picks one of the author's modes; any other command
// line is the browser's, run on the terminal the program was started in.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "author/check_document.h"
#include "author/dump_document.h"
#include "author/html_export.h"
#include "author/mode_output.h"
#include "author/node_list.h"
#include "browser/editor_command.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/failure_wording.h"
#include "page/printable_text.h"
#include "program/aborted_run.h"
#include "program/command_line.h"
#include "program/options.h"
#include "program/program.h"
#include "program/usage.h"
#include "terminal/terminal.h"

namespace {

using namespace drusel;

// The kept place's line for standard error, when keeping it failed or went without its lock.
void SavePlace(const std::optional<PlaceKeeper>& places) {
  if (!places) return;
  if (const MaybeFailure failed = places->Save()) PrintFailure(*failed, stderr);
}

int RunBrowserOnTerminal(int argc, const char* const* argv, const ReaderOptions& options,
                         bool nodeForm) {
  const CommandLine commandLine =
      nodeForm ? ParseNodeCommandLine(argc, argv) : ParseCommandLine(argc, argv);
  if (const MaybeFailure refused = TerminalConsole::Unavailable()) {
    PrintFailure(*refused, stderr);
    return ExitStatusOf(*refused);
  }
  try {
    TerminalConsole console(commandLine.wholeScreen ? ScreenMode::kWholeScreen : ScreenMode::kBand);
    std::optional<PlaceKeeper> places;
    if (options.resume) {
      places.emplace(StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
      // A run ended by a signal still writes its place after the terminal is given back; the
      // second signal that closing a terminal window sends must not cut that short.
      console.HoldEndingSignalsWhenEnding();
    }
    RunResult result;
    try {
      result = RunBrowser(console, commandLine, options, places ? &*places : nullptr);
    } catch (const ConsoleClosed& closed) {
      console.Close();
      SavePlace(places);
      return ExitStatusOf(closed.why);
    }
    const std::string row = result.failure ? FailureRow(*result.failure) : std::string();
    console.Close(row);
    if (result.failureCutShort) {
      std::fprintf(stderr, "%s\n", PrintableText(row, CharsetFromLocale()).c_str());
    }
    for (const std::string& note : EndNotes(result, commandLine)) {
      std::fprintf(stderr, "drusel: %s\n", note.c_str());
    }
    SavePlace(places);
    return result.exitCode;
  } catch (const Failure& failure) {
    PrintFailure(failure, stderr);
    return ExitStatusOf(failure);
  }
}

// Whether a file bears the name, so that it is a document and not an option.
bool NamesFile(const char* name) {
  struct stat status;
  return stat(name, &status) == 0;
}

// The author's modes, or nothing when the first argument names none of them; nodeForm tells
// that the browser is asked for with -n NODE [DOCUMENT].
std::optional<int> RunMode(int argc, const char* const* argv, bool& nodeForm) {
  if (argc < 2 || argv[1][0] != '-') return std::nullopt;
  const std::string_view mode = argv[1];
  if (mode == kNodeOption || mode == kLongNodeOption) {
    // As with any option, a document that bears the name keeps the forms' meaning.
    if (NamesFile(argv[1])) return std::nullopt;
    if (argc < 3 || argc > 4) return ReportUsageError(kNodeForm, stderr);
    nodeForm = true;
    return std::nullopt;
  }
  const bool help = mode == "--help" || mode == "-h";
  const bool version = mode == "--version";
  const bool html = mode == "--html";
  const bool check = mode == "--check";
  const bool dump = mode == "--dump";
  const bool nodes = mode == "--nodes";
  if (!help && !version && !html && !check && !dump && !nodes) {
    // An option drusel does not know is a mistyped one, unless a document bears the name.
    if (!NamesFile(argv[1])) return ReportUnknownOption(argv[1], stderr);
    return std::nullopt;
  }
  // A full disk or a file-size limit is told as a failed write, with its reason.
  IgnoreFileSizeSignal();
  if (help) {
    PrintUsage(stdout);
    return exit_status::kDone;
  }
  if (version) {
    PrintVersion(stdout);
    return exit_status::kDone;
  }
  if (html) {
    const std::optional<HtmlArguments> arguments = ParseHtmlArguments(argc, argv);
    if (!arguments) return ReportUsageError(kHtmlForm, stderr);
    return RunHtml(arguments->documentName, arguments->folderPath, stderr, arguments->language);
  }
  if (nodes) {
    if (argc != 3) return ReportUsageError(kNodesForm, stderr);
    return RunNodeList(argv[2], stdout, stderr);
  }
  if (argc < 3 || (check && argc > 3) || (dump && argc > 4)) {
    return ReportUsageError(check ? kCheckForm : kDumpForm, stderr);
  }
  if (check) return RunCheck(argv[2], stdout, stderr);
  return RunDump(argv[2], argc > 3 ? argv[3] : nullptr, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    bool nodeForm = false;
    if (std::optional<int> status = RunMode(argc, argv, nodeForm)) {
      return FinishModeOutput(stdout, *status, stderr);
    }
    // The browser's options, read before the terminal is touched; the author's modes above
    // ignore them.
    const ParsedOptions parsed = ParseOptions(std::getenv(kOptionsVariable));
    if (parsed.unknown) {
      PrintFailure(*parsed.unknown, stderr);
      return ExitStatusOf(*parsed.unknown);
    }
    ReaderOptions options = parsed.options;
    options.editor = ChooseEditor(std::getenv("VISUAL"), std::getenv("EDITOR"));
    return RunBrowserOnTerminal(argc, argv, options, nodeForm);
  } catch (...) {
    return ReportAbortedRun(std::current_exception(), stderr);
  }
}
