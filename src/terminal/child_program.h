#pragma once
// Running another program (the reader's editor) in the foreground and waiting for its end.
// The program starts with every signal at its default action and none blocked, whatever the
// browser's handlers are; while it runs, the keyboard's interrupt and quit signals are
// ignored here, as system() does, so that a Ctrl-C meant for it does not end the browser.

#include <string>
#include <vector>

namespace drusel {

struct ProgramRun {
  // False when the program could not be started at all; reason then says why.
  bool started = false;
  // Its exit status, or 128 + the signal that ended it.
  int status = 0;
  std::string reason;
};

// argv[0] is looked up on PATH; nothing of argv passes through a shell.
ProgramRun RunChildProgram(const std::vector<std::string>& argv);

}  // namespace drusel
