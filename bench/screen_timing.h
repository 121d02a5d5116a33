#pragma once
// Timing a program's first screen from outside, as a user meets it: the program started on a
// new 80x25 pseudo-terminal, and the time until a marker has come out of it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace drusel::bench {

using Clock = std::chrono::steady_clock;

inline constexpr auto kPageTimeout = std::chrono::seconds(10);
// The last line each program shows on its first screen: the page's last text row (three
// rows above it hold the header, the title and the separator) and less's last line.
inline constexpr char kDruselPageEnd[] = "lastrowofthefirstpage";
inline constexpr char kLessScreenEnd[] = "lastlineofthefirstscreen";

// In a forked child: becomes argv[0], or ends with status 127.
[[noreturn]] inline void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

struct ScreenRun {
  double seconds = -1;  // negative when the marker never came
  std::string output;   // every byte written up to and with the marker, when asked for
};

// Starts argv on a new 80x25 pseudo-terminal and measures the seconds until marker has come
// out of it, keeping what came out when asked to. The program is then killed.
inline ScreenRun RunToScreen(const std::vector<std::string>& argv, const char* marker,
                             bool keepOutput = false) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  const std::string slaveName = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;

  const Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LESS");
    unsetenv("LESSOPEN");
    unsetenv("LESSCLOSE");
    Exec(argv);
  }

  // The marker may arrive split over reads: keep a tail as long as the marker.
  std::string seen;
  const size_t keep = std::strlen(marker);
  ScreenRun run;
  char buffer[65536];
  while (Clock::now() - start < kPageTimeout) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
    if (keepOutput) run.output.append(buffer, static_cast<size_t>(got));
    if (seen.find(marker) != std::string::npos) {
      run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    if (seen.size() > keep) seen.erase(0, seen.size() - keep);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(master);
  return run;
}

// A program from the PATH, or empty.
inline std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= folders.size()) {
    size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    std::string candidate = folders.substr(from, to - from) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
}

inline double SecondsToScreen(const std::vector<std::string>& argv, const char* marker) {
  return RunToScreen(argv, marker).seconds;
}

}  // namespace drusel::bench
