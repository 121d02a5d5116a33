#include "browser/file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

namespace drusel {

namespace {

// The events that can change what the name stands for or what it holds: written, closed
// after writing, made, renamed onto or away, deleted, its mode or owner changed.
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
// The folder itself went away or moved: its name no longer leads to the file's folder.
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A path's folder and its last part ("." for a name without a slash).
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

bool FileWatch::Look::operator==(const Look& other) const {
  if (present != other.present) return false;
  if (!present) return true;
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

FileWatch::FileWatch(std::string fileName, bool notify) : fileName_(std::move(fileName)) {
  const auto [folder, baseName] = SplitPath(fileName_);
  baseName_ = baseName;
  if (notify) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ >= 0)
      folderWatch_ = inotify_add_watch(descriptor_, folder.c_str(), kFileEvents);
    if (folderWatch_ < 0) StopNotifying();
  }
  WatchTarget();
  loaded_ = LookNow();
  nextLook_ = Clock::now() + kLookEvery;
}

void FileWatch::WatchTarget() {
  if (descriptor_ < 0) return;
  // The name is a symbolic link: the file it leads to (through every link) is written in its
  // own folder, whose events name the target. Its folder is watched beside the link's, and
  // again whenever the link may have changed.
  struct stat status;
  char target[PATH_MAX];
  std::string folder;
  std::string baseName;
  if (lstat(fileName_.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
      realpath(fileName_.c_str(), target) != nullptr) {
    std::tie(folder, baseName) = SplitPath(target);
  }
  const int watch =
      folder.empty() ? -1 : inotify_add_watch(descriptor_, folder.c_str(), kFileEvents);
  // The link's own folder keeps its watch, also when the target's is the same folder.
  if (targetWatch_ >= 0 && targetWatch_ != folderWatch_ && targetWatch_ != watch) {
    inotify_rm_watch(descriptor_, targetWatch_);
  }
  targetWatch_ = watch;
  targetBaseName_ = watch >= 0 ? baseName : std::string();
}

FileWatch::~FileWatch() { StopNotifying(); }

void FileWatch::StopNotifying() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  folderWatch_ = -1;
  targetWatch_ = -1;
}

Wake FileWatch::NextWake() const {
  Wake wake;
  wake.descriptor = descriptor_;
  if (quietFrom_) {
    wake.at = *quietFrom_;
  } else if (descriptor_ < 0) {
    wake.at = nextLook_;
  }
  return wake;
}

FileWatch::Look FileWatch::LookNow() const {
  Look look;
  struct stat status;
  if (stat(fileName_.c_str(), &status) != 0) return look;
  look.present = true;
  look.device = status.st_dev;
  look.inode = status.st_ino;
  look.size = status.st_size;
  look.modified = status.st_mtim;
  look.changed = status.st_ctim;
  return look;
}

void FileWatch::ReadEvents(Clock::time_point now) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(descriptor_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN) {
        // The descriptor is of no more use: the file is looked at from now on.
        StopNotifying();
        quietFrom_ = now;
      }
      return;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const bool named = event->len > 0;
      const bool ours = named && ((event->wd == folderWatch_ && baseName_ == event->name) ||
                                  (event->wd == targetWatch_ && targetBaseName_ == event->name));
      if (ours || (event->mask & IN_Q_OVERFLOW) != 0) quietFrom_ = now + kQuiet;
      // A watch given up for a link's old target tells that it is gone: that is no loss.
      const bool watched = event->wd == folderWatch_ || event->wd == targetWatch_;
      if (watched && (event->mask & kFolderGone) != 0) {
        // What stands at the name is looked at now and once a second from then on.
        StopNotifying();
        quietFrom_ = now;
        return;
      }
    }
  }
}

bool FileWatch::Changed(Clock::time_point now) {
  if (descriptor_ >= 0) ReadEvents(now);
  if (quietFrom_) {
    if (now < *quietFrom_) return false;
    quietFrom_.reset();
  } else if (descriptor_ < 0 && now >= nextLook_) {
    nextLook_ = now + kLookEvery;
  } else {
    return false;
  }
  return !(LookNow() == loaded_);
}

void FileWatch::Loading() {
  WatchTarget();
  loaded_ = LookNow();
}

}  // namespace drusel
