#pragma once
// The process's signal handlers while the program owns the terminal. The handlers only note
// what arrived and wake the key wait through a pipe; the console does the work in its own
// time. A crash (a fault, an abort, an uncaught exception) cannot wait for that: its handler
// writes a prebuilt restore string to the terminal, puts the terminal's settings back and
// dies of the same signal.

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace drusel {

struct SignalEvents {
  int ending = 0;        // a signal that ends the program (SIGINT, SIGTERM ...): the first
  bool suspend = false;  // SIGTSTP: the user asked to suspend
  bool resumed = false;  // SIGCONT: the process runs again after a stop
  bool resized = false;  // SIGWINCH: the terminal changed size

  // Takes in what arrived later; the first ending signal stays the one that counts.
  void Add(const SignalEvents& later) {
    if (ending == 0) ending = later.ending;
    suspend = suspend || later.suspend;
    resumed = resumed || later.resumed;
    resized = resized || later.resized;
  }
};

// Holds the signals that end the process (SIGINT, SIGTERM, SIGHUP ... as the watch below
// takes them) blocked while it lives: one that arrives meanwhile waits, and is delivered when
// the mask from before is put back. A write that must not be cut short (a file written whole
// and renamed) is done with them held.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Blocks the ending signals for the rest of the process: for a process that is ending
// already, so that a second signal neither cuts short what the ending still does nor changes
// its exit status.
void HoldEndingSignalsUntilExit();

class SignalWatch {
 public:
  // Installs the handlers (only one watch at a time); SIGPIPE is ignored meanwhile, so a
  // write to a terminal that went away fails instead of killing the process.
  SignalWatch();
  // Puts the handlers that were there before back.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable whenever a signal has arrived that Take() has not yet reported.
  int WakeFd() const;
  // What arrived since the last call.
  SignalEvents Take();
  // Stops the process as the suspend key would have without the program's handler; returns
  // once the process has been continued.
  void StopProcess();
  // What the crash handler writes to fd, and the settings it gives back to the terminal
  // (none when settings is null). The bytes are copied; at most 255 are kept.
  void SetCrashRestore(int fd, std::string_view bytes, int terminalFd, const termios* settings);
};

}  // namespace drusel
