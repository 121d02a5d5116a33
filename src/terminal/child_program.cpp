/*
 * Spawns a program, blocks until it ends and turns the outcome into a ProgramRun, with a scoped
 * guard ignoring the keyboard's signals from before the spawn until the function returns.
 */
#include "terminal/child_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace drusel {

namespace {

// Puts the disposition of SIGINT and SIGQUIT back when the wait ends.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignalsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  // A copy would restore the saved dispositions a second time.
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

}  // namespace

ProgramRun RunChildProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return {false, 0, "no program named"};
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // The null ends the list for posix_spawnp; the other pointers borrow argv's strings.
  args.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (int error = posix_spawnattr_init(&attributes); error != 0) {
    return {false, 0, std::strerror(error)};
  }
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  // Ignored signals stay ignored across exec, so without this the child would inherit the guard's
  // SIG_IGN.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  KeyboardSignalsIgnored keyboard;
  pid_t child = 0;
  const int error = posix_spawnp(&child, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns its error number instead of setting errno.
  if (error != 0) return {false, 0, std::strerror(error)};

  int status = 0;
  // A signal handler can interrupt the wait while the child still runs, so EINTR waits again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return {true, 1, std::strerror(errno)};
  }
  // Ended by SIGINT (2), the child gives 130.
  if (WIFSIGNALED(status)) return {true, 128 + WTERMSIG(status), {}};
  return {true, WEXITSTATUS(status), {}};
}

}  // namespace drusel
