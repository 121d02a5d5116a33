#include "program/program.h"

#include "document/failure.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/printable_text.h"
#include "page/window.h"
#include "program/installed_guide.h"
#include "program/screen_load.h"
#include "program/view_document.h"

namespace drusel {

namespace {

constexpr int kWholeScreenMode = 3;

// The top row as a failure leaves it: the message, and the name from its column on.
std::string FailureLine(const Failure& failure) {
  std::string line = FailureTextOf(failure.kind).message;
  if (!failure.name.empty()) {
    if (line.size() < kNameColumn) line.resize(kNameColumn, ' ');
    line += failure.name;
  }
  return line;
}

// The screen keeps "Unable to open"; standard error gets the reason, and the way to the
// guide and the forms when the default document was looked for.
std::vector<std::string> OpenFailureNotes(const CommandLine& commandLine,
                                          const std::string& reason) {
  std::vector<std::string> notes = {PrintableFileName(commandLine.documentName) + ": " + reason};
  if (!commandLine.documentNamed) {
    notes.push_back(InstalledGuideNote(InstalledGuide()));
  }
  return notes;
}

}  // namespace

RunResult RunBrowser(Console& console, const CommandLine& commandLine, const ReaderOptions& options,
                     PlaceKeeper* places) {
  RunResult result;
  const uint8_t lastRow = console.GetLastRow();
  console.HideCursor();

  std::optional<WindowRows> rows = ChooseRows(commandLine, lastRow, &result.refusal);
  if (!rows) {
    result.exitCode = exit_status::kBandRefused;
    return result;
  }
  Window window;
  window.SetRows(rows->topRow, rows->bottomRow);
  window.followsScreen = commandLine.wholeScreen;

  int viewed = 0;
  try {
    viewed = ViewDocument(console, window, commandLine.documentName, commandLine.startNodeName,
                          options, places, !commandLine.nodeNamed);
  } catch (const Failure& failure) {
    result.exitCode = FailureTextOf(failure.kind).exitStatus;
    result.failureLine = FailureLine(failure);
    if (commandLine.wholeScreen && !failure.reason.empty()) {
      result.openFailureNotes = OpenFailureNotes(commandLine, failure.reason);
    }
    try {
      ShowFailure(failure, console, window);
    } catch (const ConsoleClosed& closed) {
      result.exitCode = closed.exitCode;
      result.failureCutShort = true;
    }
    return result;
  }

  console.SetCursorPos(0, console.GetLastRow());
  console.ShowCursor();
  if (commandLine.wholeScreen) console.SetVideoMode(kWholeScreenMode);
  result.exitCode = viewed != 0 ? exit_status::kNoStartNode : exit_status::kQuit;
  if (viewed != 0 && commandLine.wholeScreen) {
    result.missingNode = NoNodeNamed(commandLine.documentName, commandLine.startNodeName);
  }
  return result;
}

}  // namespace drusel
