#include "author/output_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "page/printable_text.h"

namespace drusel {

namespace {

constexpr int kTemporaryTries = 100;

// While a temporary file exists the signals that end a run wait, so that an export that is
// interrupted leaves no temporary file behind; they take effect between two files.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<OutputFolder> OutputFolder::Open(const char* path, std::string* why) {
  const std::string printable = PrintableFileName(path);
  if (mkdir(path, 0777) != 0 && errno != EEXIST) {
    const int error = errno;
    *why = "cannot make the folder " + printable + ": " + std::strerror(error);
    return std::nullopt;
  }
  const int descriptor = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    *why = "cannot open the folder " + printable + ": " + std::strerror(error);
    return std::nullopt;
  }
  return OutputFolder(descriptor, printable);
}

OutputFolder::OutputFolder(int descriptor, std::string printablePath)
    : descriptor_(descriptor),
      printablePath_(std::move(printablePath)),
      temporaryPrefix_(".drusel-" + std::to_string(getpid()) + "-") {}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      printablePath_(std::move(other.printablePath_)),
      temporaryPrefix_(std::move(other.temporaryPrefix_)),
      temporaryCount_(other.temporaryCount_) {}

OutputFolder::~OutputFolder() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::string OutputFolder::Why(const char* what, std::string_view name, int error) const {
  std::string why = what;
  why += ' ';
  why += printablePath_;
  why += '/';
  why += name;
  why += ": ";
  why += std::strerror(error);
  return why;
}

bool OutputFolder::Write(std::string_view name, std::string_view bytes, std::string* why) {
  const std::string finalName(name);
  EndingSignalsHeld held;

  // A name that nothing in the folder bears; O_EXCL never opens a file that is there.
  std::string temporary;
  int descriptor = -1;
  for (int tries = 0; descriptor < 0 && tries < kTemporaryTries; ++tries) {
    temporary = temporaryPrefix_ + std::to_string(temporaryCount_++) + ".tmp";
    descriptor = openat(descriptor_, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    *why = Why("cannot write", finalName, errno);
    return false;
  }

  int error = 0;
  if (!WriteAll(descriptor, bytes)) error = errno;
  if (close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && renameat(descriptor_, temporary.c_str(), descriptor_, finalName.c_str()) != 0) {
    error = errno;
  }
  if (error == 0) return true;
  unlinkat(descriptor_, temporary.c_str(), 0);
  *why = Why("cannot write", finalName, error);
  return false;
}

}  // namespace drusel
