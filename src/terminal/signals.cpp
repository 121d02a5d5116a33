#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "page/ending_signals.h"

namespace drusel {

namespace {

// Everything the handlers touch: plain values written before the handlers can run, or
// sig_atomic_t flags.
volatile sig_atomic_t gEnding = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gResumed = 0;
volatile sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};
bool gInstalled = false;

char gCrashBytes[256];
volatile sig_atomic_t gCrashLength = 0;
volatile sig_atomic_t gCrashFd = -1;
volatile sig_atomic_t gCrashTerminalFd = -1;
termios gCrashSettings;
volatile sig_atomic_t gCrashRestored = 0;
std::terminate_handler gPreviousTerminate = nullptr;

// What the terminal does with each kind of ending signal (page/ending_signals.h).
enum class Taken { kEnd, kCrash, kIgnore };

// A request to end (and a file-size limit) ends the program as Ctrl-C does: the terminal
// given back, exit status 128 + the signal. A fault cannot wait for the key loop: it is a
// crash. SIGPIPE is ignored, so that a write to a terminal that went away fails.
Taken TakenAs(EndingKind kind) {
  switch (kind) {
    case EndingKind::kRequest:
    case EndingKind::kFileSizeLimit:
      return Taken::kEnd;
    case EndingKind::kFault:
      return Taken::kCrash;
    case EndingKind::kBrokenPipe:
      return Taken::kIgnore;
  }
  return Taken::kEnd;
}

// The signals beside the ending ones that the terminal takes.
constexpr int kControlSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&set](int signal, EndingKind kind) {
    if (TakenAs(kind) == Taken::kEnd) sigaddset(&set, signal);
  });
  return set;
}

// The handlers that were there before, by signal number; gWatched marks the ones replaced.
struct sigaction gPrevious[NSIG];
bool gWatched[NSIG];

void Wake() {
  int saved = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t n = write(gWakePipe[1], &byte, 1);  // a full pipe already wakes
  errno = saved;
}

void OnEnding(int signal) {
  if (gEnding == 0) gEnding = signal;
  Wake();
}
void OnSuspend(int) {
  gSuspend = 1;
  Wake();
}
void OnContinue(int) {
  gResumed = 1;
  Wake();
}
void OnResize(int) {
  gResized = 1;
  Wake();
}

// Gives the terminal back with what async-signal-safe calls allow: one write, one tcsetattr.
void RestoreAfterCrash() {
  if (gCrashRestored) return;
  gCrashRestored = 1;
  const sig_atomic_t length = gCrashLength;
  const sig_atomic_t terminalFd = gCrashTerminalFd;
  // The bytes and the settings are read only after the values that say they are whole (see
  // SetCrashRestore).
  std::atomic_signal_fence(std::memory_order_acquire);
  if (gCrashFd >= 0 && length > 0) {
    [[maybe_unused]] ssize_t n = write(gCrashFd, gCrashBytes, static_cast<size_t>(length));
  }
  if (terminalFd >= 0) tcsetattr(terminalFd, TCSANOW, &gCrashSettings);
}

void OnCrash(int signal) {
  RestoreAfterCrash();
  // Die of the same signal: with the default action back, it is delivered again as soon as
  // this handler returns (a fault) or at once (raised).
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void OnTerminate() {
  RestoreAfterCrash();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

void (*ControlHandlerFor(int signal))(int) {
  switch (signal) {
    case SIGTSTP:
      return OnSuspend;
    case SIGCONT:
      return OnContinue;
    default:
      return OnResize;  // SIGWINCH
  }
}

void Install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t ending = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void HoldEndingSignalsUntilExit() {
  const sigset_t ending = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &ending, nullptr);
}

SignalWatch::SignalWatch() {
  if (gInstalled) throw std::logic_error("only one signal watch at a time");
  if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  gEnding = 0;
  gSuspend = 0;
  gResumed = 0;
  gResized = 0;
  gCrashLength = 0;
  gCrashFd = -1;
  gCrashTerminalFd = -1;
  gCrashRestored = 0;
  auto watch = [](int signal, void (*handler)(int)) {
    Install(signal, handler, &gPrevious[signal]);
    gWatched[signal] = true;
    // An ending signal that was ignored when the program started (nohup, a background job
    // of a shell without job control) stays ignored.
    if (handler == OnEnding && gPrevious[signal].sa_handler == SIG_IGN) {
      sigaction(signal, &gPrevious[signal], nullptr);
    }
  };
  ForEachEndingSignal([&watch](int signal, EndingKind kind) {
    switch (TakenAs(kind)) {
      case Taken::kEnd:
        return watch(signal, OnEnding);
      case Taken::kCrash:
        return watch(signal, OnCrash);
      case Taken::kIgnore:
        return watch(signal, SIG_IGN);
    }
  });
  for (int signal : kControlSignals) watch(signal, ControlHandlerFor(signal));
  gPreviousTerminate = std::set_terminate(OnTerminate);
  gInstalled = true;
}

SignalWatch::~SignalWatch() {
  std::set_terminate(gPreviousTerminate);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gWatched[signal]) continue;
    sigaction(signal, &gPrevious[signal], nullptr);
    gWatched[signal] = false;
  }
  gCrashLength = 0;
  gCrashFd = -1;
  gCrashTerminalFd = -1;
  close(gWakePipe[0]);
  close(gWakePipe[1]);
  gWakePipe[0] = gWakePipe[1] = -1;
  gInstalled = false;
}

int SignalWatch::WakeFd() const { return gWakePipe[0]; }

SignalEvents SignalWatch::Take() {
  char buffer[64];
  while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
  SignalEvents events;
  // Each flag is read and cleared on its own; one that comes in between stays for next time
  // and has written to the pipe again.
  events.ending = gEnding;
  if (gSuspend) {
    gSuspend = 0;
    events.suspend = true;
  }
  if (gResumed) {
    gResumed = 0;
    events.resumed = true;
  }
  if (gResized) {
    gResized = 0;
    events.resized = true;
  }
  return events;
}

void SignalWatch::StopProcess() {
  struct sigaction ours;
  struct sigaction standard;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  kill(getpid(), SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

void SignalWatch::SetCrashRestore(int fd, std::string_view bytes, int terminalFd,
                                  const termios* settings) {
  // Emptied first, so that a crash in between writes nothing rather than half a string and
  // gives back no half-written settings. The fences keep the compiler from moving the plain
  // writes of the bytes and the settings across the flags that the crash handler reads: the
  // flags say "none" before them and "whole" only after.
  gCrashLength = 0;
  gCrashTerminalFd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  size_t length = std::min(bytes.size(), sizeof gCrashBytes - 1);
  std::memcpy(gCrashBytes, bytes.data(), length);
  if (settings != nullptr) gCrashSettings = *settings;
  std::atomic_signal_fence(std::memory_order_release);
  gCrashFd = fd;
  if (settings != nullptr) gCrashTerminalFd = terminalFd;
  gCrashLength = static_cast<sig_atomic_t>(length);
}

}  // namespace drusel
