#pragma once
// The browser's run on a console, from the first screen call to the exit code.

#include <string>
#include <vector>

#include "browser/reader_options.h"
#include "document/failure.h"
#include "program/command_line.h"
#include "program/kept_places.h"
#include "terminal/console.h"

namespace drusel {

struct RunResult {
  int exitCode = 0;
  // Why the run did not end as the user asked (nothing after a normal end): the load's failure,
  // whose row the window's top row shows (FailureRow), the window refused before anything was
  // drawn (kBandRefused), the start node that does not exist (kNodeMissing).
  MaybeFailure failure;
  // The run was ended (Ctrl-C, a signal) while the failure waited for its key: the terminal is
  // given back already, without the row, so the caller prints it on standard error; the exit
  // code is the ending's.
  bool failureCutShort = false;
};

// The lines for standard error, without "drusel: ", once the terminal is given back: the
// refusal of the window; in the whole-screen forms, where the screen given back shows nothing
// of the run, the reason the document cannot be opened (and, when no document was named,
// where the guide is), and the start node that does not exist, named with its document.
std::vector<std::string> EndNotes(const RunResult& result, const CommandLine& commandLine);

// Runs the browser as the command line asks: reads the screen's last row, hides the cursor,
// views the document, then puts the cursor at column 0 of the last row, shows it, and resets
// the screen in the whole-screen forms. A hard failure writes its message on the window's top
// row, waits for a key where it says so, and skips the end steps; a run ended while it waits
// returns the ending's exit code.
// The reader's options (all off by default) change only how the keys are read. With places
// the run's place is kept (DRUSEL_OPTIONS=resume), and a run started without a node opens
// where the kept place says; the caller saves it once the terminal is given back.
RunResult RunBrowser(Console& console, const CommandLine& commandLine,
                     const ReaderOptions& options = {}, PlaceKeeper* places = nullptr);

}  // namespace drusel
