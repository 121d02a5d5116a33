#include "shell/program.h"

#include "document/failure.h"
#include "shell/view_document.h"
#include "shell/window.h"

namespace drusel {

namespace {

constexpr int kWholeScreenMode = 3;

// The top row as a failure leaves it: the message, and the name from its column on.
std::string FailureLine(const Failure& failure) {
  std::string line = failure.message;
  if (!failure.name.empty()) {
    if (line.size() < kNameColumn) line.resize(kNameColumn, ' ');
    line += failure.name;
  }
  return line;
}

void ShowFailure(Console& console, const Failure& failure, uint8_t topRow) {
  PutMessage(console.Screen(), failure.message.c_str(), failure.attribute, 0, topRow);
  if (!failure.name.empty()) {
    PutMessage(console.Screen(), failure.name.c_str(), failure.attribute, kNameColumn, topRow);
  }
  if (!failure.waitForKey) {
    console.Present();
    return;
  }
  // A changed screen is no answer to the message; only a real key ends the wait.
  while (console.ReadKey() == key::kScreenChanged) {
  }
}

}  // namespace

RunResult RunBrowser(Console& console, const CommandLine& commandLine) {
  RunResult result;
  const uint8_t lastRow = console.GetLastRow();
  console.HideCursor();

  std::optional<WindowRows> rows = ChooseRows(commandLine, lastRow, &result.refusal);
  if (!rows) {
    result.exitCode = 1;
    return result;
  }
  Window window;
  window.SetRows(rows->topRow, rows->bottomRow);
  window.followsScreen = commandLine.wholeScreen;

  int viewed = 0;
  try {
    viewed = ViewDocument(console, window, commandLine.documentName, commandLine.startNodeName);
  } catch (const Failure& failure) {
    ShowFailure(console, failure, window.topRow);
    result.exitCode = failure.exitCode;
    result.failureLine = FailureLine(failure);
    return result;
  }

  console.SetCursorPos(0, console.GetLastRow());
  console.ShowCursor();
  if (commandLine.wholeScreen) console.SetVideoMode(kWholeScreenMode);
  result.exitCode = viewed != 0 ? 1 : 0;
  return result;
}

}  // namespace drusel
