/*
 * Carries one browsing run from hiding the cursor to an exit code, then turns its outcome into
 * lines for standard error. RunBrowser settles the rows, lets ViewDocument do the browsing, and
 * records in a RunResult either a normal quit or the Failure that stopped the run. EndNotes reads
 * that result beside the same command line, because the lines due depend on the form used as well
 * as on the kind of failure.
 */
#include "program/program.h"

#include "document/failure.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/failure_wording.h"
#include "page/window.h"
#include "program/installed_guide.h"
#include "program/screen_load.h"
#include "program/view_document.h"

namespace drusel {

namespace {

constexpr int kWholeScreenMode = 3;

}  // namespace

RunResult RunBrowser(Console& console, const CommandLine& commandLine, const ReaderOptions& options,
                     PlaceKeeper* places) {
  RunResult result;
  const uint8_t lastRow = console.GetLastRow();
  console.HideCursor();

  Failure refusal{FailureKind::kBandRefused};
  std::optional<WindowRows> rows = ChooseRows(commandLine, lastRow, &refusal);
  if (!rows) {
    result.exitCode = ExitStatusOf(refusal);
    result.failure = std::move(refusal);
    return result;
  }
  Window window;
  window.SetRows(rows->topRow, rows->bottomRow);
  window.followsScreen = commandLine.wholeScreen;

  MaybeFailure viewed;
  try {
    viewed = ViewDocument(console, window, commandLine.documentName, commandLine.startNodeName,
                          options, places, !commandLine.nodeNamed);
  } catch (const Failure& failure) {
    result.exitCode = ExitStatusOf(failure);
    result.failure = failure;
    try {
      // The wait for a key can itself end in ConsoleClosed; the exit code is then replaced, while
      // result.failure stays set for the caller to print.
      ShowFailure(failure, console, window);
    } catch (const ConsoleClosed& closed) {
      result.exitCode = ExitStatusOf(closed.why);
      result.failureCutShort = true;
    }
    return result;
  }

  console.SetCursorPos(0, console.GetLastRow());
  console.ShowCursor();
  if (commandLine.wholeScreen) console.SetVideoMode(kWholeScreenMode);
  // A missing start node is returned, not thrown, so it has passed through the end steps above.
  // Its status is read before the next line moves the failure out.
  result.exitCode = viewed ? ExitStatusOf(*viewed) : exit_status::kQuit;
  result.failure = std::move(viewed);
  return result;
}

std::vector<std::string> EndNotes(const RunResult& result, const CommandLine& commandLine) {
  std::vector<std::string> notes;
  if (!result.failure) return notes;
  const Failure& failure = *result.failure;
  switch (failure.kind) {
    case FailureKind::kBandRefused:
      notes.push_back(FailureNote(failure));
      break;
    case FailureKind::kOpen:
      // The screen kept "Unable to open"; standard error gets the reason, and the way to the
      // guide and the forms when the default document was looked for.
      if (!commandLine.wholeScreen || failure.reason.empty()) break;
      notes.push_back(ScreenEndNote(failure));
      // An empty reason has already left this case, so the guide's note never stands without the
      // reason before it.
      if (!commandLine.documentNamed) {
        notes.push_back(InstalledGuideNote(InstalledGuide()));
      }
      break;
    case FailureKind::kNodeMissing:
      if (commandLine.wholeScreen) notes.push_back(ScreenEndNote(failure));
      break;
    default:
      break;
  }
  return notes;
}

}  // namespace drusel
