#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <stdexcept>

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

// The signals whose default action would end the process without giving the terminal back
// (with the real-time signals, see IsEndingSignal). The program ends for them as for Ctrl-C:
// the terminal given back, exit status 128 + the signal. The faults, which end a process too,
// cannot wait for the key loop: they are the crash signals below.
constexpr int kFixedEndingSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kControlSignals[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};

bool IsEndingSignal(int signal) {
  // The real-time signals all end the process by default.
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
  return std::find(std::begin(kFixedEndingSignals), std::end(kFixedEndingSignals), signal) !=
         std::end(kFixedEndingSignals);
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kFixedEndingSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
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
  if (gCrashFd >= 0 && gCrashLength > 0) {
    [[maybe_unused]] ssize_t n = write(gCrashFd, gCrashBytes, gCrashLength);
  }
  if (gCrashTerminalFd >= 0) tcsetattr(gCrashTerminalFd, TCSANOW, &gCrashSettings);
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

void (*HandlerFor(int signal))(int) {
  if (IsEndingSignal(signal)) return OnEnding;
  for (int s : kCrashSignals) {
    if (s == signal) return OnCrash;
  }
  switch (signal) {
    case SIGTSTP:
      return OnSuspend;
    case SIGCONT:
      return OnContinue;
    case SIGWINCH:
      return OnResize;
    default:
      return SIG_IGN;  // SIGPIPE
  }
}

void Install(int signal, struct sigaction* previous) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = HandlerFor(signal);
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
  auto watch = [](int signal) {
    Install(signal, &gPrevious[signal]);
    gWatched[signal] = true;
    // An ending signal that was ignored when the program started (nohup, a background job
    // of a shell without job control) stays ignored.
    if (IsEndingSignal(signal) && gPrevious[signal].sa_handler == SIG_IGN) {
      sigaction(signal, &gPrevious[signal], nullptr);
    }
  };
  for (int signal : kFixedEndingSignals) watch(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) watch(signal);
  for (int signal : kCrashSignals) watch(signal);
  for (int signal : kControlSignals) watch(signal);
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
  // Emptied first, so that a crash in between writes nothing rather than half a string.
  gCrashLength = 0;
  size_t length = std::min(bytes.size(), sizeof gCrashBytes - 1);
  std::memcpy(gCrashBytes, bytes.data(), length);
  gCrashFd = fd;
  gCrashTerminalFd = -1;
  if (settings != nullptr) {
    gCrashSettings = *settings;
    gCrashTerminalFd = terminalFd;
  }
  gCrashLength = static_cast<sig_atomic_t>(length);
}

}  // namespace drusel
