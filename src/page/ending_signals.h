#pragma once
// The signals whose default action ends the process, which the program takes while it holds
// something it must give back first: the browser's terminal (terminal/signals.cpp), the
// export's temporary files (author/output_folder.cpp). SIGKILL and SIGSTOP cannot be taken.
// Each is named with its kind, by which the two differ:
//
//   kind            the browser                          the export
//   kRequest        ends the key loop, terminal given    removes the temporary files, then
//                   back, exit status 128 + the signal   ends as the signal would have
//   kFault          crash: gives the terminal back in    as kRequest
//                   the handler and dies of the signal
//   kBrokenPipe     ignored: a write to a terminal that  as kRequest
//                   went away fails instead
//   kFileSizeLimit  as kRequest                          ignored: the write past the limit
//                                                        fails with "File too large"
//
// The page layer holds the list, beside the exit statuses, as the lowest layer that both the
// terminal and the author's modes build on.

#include <csignal>
#include <cstdint>

namespace drusel {

enum class EndingKind : uint8_t {
  kRequest,        // sent to end the process (SIGINT, SIGTERM ...); the real-time signals too
  kFault,          // the process's own fault or abort, which cannot wait for the key loop
  kBrokenPipe,     // SIGPIPE: a write to a pipe or terminal that nobody reads any more
  kFileSizeLimit,  // SIGXFSZ: a write past the file-size limit
};

struct EndingSignal {
  int number;
  EndingKind kind;
};

// Every one but the real-time signals, whose numbers are known only when the program runs:
// ForEachEndingSignal names them all.
inline constexpr EndingSignal kFixedEndingSignals[] = {
    {SIGHUP, EndingKind::kRequest},        {SIGINT, EndingKind::kRequest},
    {SIGQUIT, EndingKind::kRequest},       {SIGTERM, EndingKind::kRequest},
    {SIGUSR1, EndingKind::kRequest},       {SIGUSR2, EndingKind::kRequest},
    {SIGALRM, EndingKind::kRequest},       {SIGVTALRM, EndingKind::kRequest},
    {SIGPROF, EndingKind::kRequest},       {SIGXCPU, EndingKind::kRequest},
    {SIGSYS, EndingKind::kRequest},        {SIGTRAP, EndingKind::kRequest},
    {SIGIO, EndingKind::kRequest},
#ifdef SIGSTKFLT
    {SIGSTKFLT, EndingKind::kRequest},
#endif
#ifdef SIGPWR
    {SIGPWR, EndingKind::kRequest},
#endif
    {SIGSEGV, EndingKind::kFault},         {SIGBUS, EndingKind::kFault},
    {SIGFPE, EndingKind::kFault},          {SIGILL, EndingKind::kFault},
    {SIGABRT, EndingKind::kFault},         {SIGPIPE, EndingKind::kBrokenPipe},
    {SIGXFSZ, EndingKind::kFileSizeLimit},
};

// Calls take(signal, kind) for each ending signal, the real-time ones (kRequest) last.
template <typename Take>
void ForEachEndingSignal(Take take) {
  for (const EndingSignal& ending : kFixedEndingSignals) take(ending.number, ending.kind);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal, EndingKind::kRequest);
}

}  // namespace drusel
