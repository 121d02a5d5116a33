#include "author/mode_output.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "page/failure_texts.h"
#include "page/failure_wording.h"

namespace drusel {

namespace {

// Whether fd is a pipe or socket that nobody reads any more. Asked of the descriptor rather
// than of errno, which the failed write may have set long before the end.
bool ReaderGone(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
    return false;
  }
  pollfd ready{fd, 0, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & (POLLERR | POLLHUP)) != 0;
}

// The first write that failed: its stream and its errno. The program writes one stream of
// output at a time.
std::FILE* failedStream = nullptr;
int failedError = 0;

}  // namespace

void WriteModeOutput(std::FILE* out, std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()) return;
  if (failedStream != out || failedError == 0) {
    failedStream = out;
    failedError = errno;
  }
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int FinishModeOutput(std::FILE* out, int status, std::FILE* err) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  int error = errno;
  if (error == 0 && failedStream == out) error = failedError;
  failedStream = nullptr;
  failedError = 0;
  if (flushed && !std::ferror(out)) return status;
  if (error == EPIPE || ReaderGone(fileno(out))) {
    return ExitStatusOf(Failure{FailureKind::kReaderGone});
  }
  const Failure failed{FailureKind::kOutputWrite, {}, error != 0 ? std::strerror(error) : ""};
  PrintFailure(failed, err);
  return ExitStatusOf(failed);
}

}  // namespace drusel
