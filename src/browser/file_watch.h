#pragma once
// Tells when the document's file has changed since it was last loaded: inotify on the file's
// folder, so that an editor that writes a new file and renames it over the old one is seen as
// well as one that writes in place, and a look at the file once a second where inotify is not
// to be had. What counts is the file itself (which file the name stands for, its size, its
// times, whether it is there at all), so an event that changed nothing loads nothing. A name
// that is a symbolic link is followed: the target's folder is watched too, and the target is
// found again whenever the document is loaded, so a link changed to lead elsewhere is
// followed as well.

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "terminal/console.h"

namespace drusel {

class FileWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // After the last event on the file, how long it must stay quiet before it is looked at: an
  // editor's save (or a shell's redirection) comes as several events in a burst.
  static constexpr std::chrono::milliseconds kQuiet{100};
  // How often the file is looked at without inotify.
  static constexpr std::chrono::milliseconds kLookEvery{1000};

  // Watches the file fileName names; without inotify (or when notify is false) it looks.
  explicit FileWatch(std::string fileName, bool notify = true);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // What the wait for input must also wake for.
  Wake NextWake() const;
  // Reads what has come in; true when the file is no longer the one last loaded and has been
  // quiet for kQuiet (or, without inotify, at the once-a-second look).
  bool Changed(Clock::time_point now);
  // The file, as it stands now, is what the load about to start reads: only a change after
  // this counts.
  void Loading();
  // Whether inotify tells of the changes (else the file is looked at once a second).
  bool Notified() const { return descriptor_ >= 0; }

 private:
  // What tells one state of the file from another.
  struct Look {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Look& other) const;
  };
  Look LookNow() const;
  void ReadEvents(Clock::time_point now);
  void StopNotifying();
  // Watches the folder of the file that the name leads to, when the name is a link.
  void WatchTarget();

  std::string fileName_;
  std::string baseName_;
  int descriptor_ = -1;
  // The watch of the name's folder, and of its target's when the name is a link (else -1).
  int folderWatch_ = -1;
  int targetWatch_ = -1;
  std::string targetBaseName_;
  Look loaded_;
  // An event on the file came; it is looked at once things are quiet.
  std::optional<Clock::time_point> quietFrom_;
  Clock::time_point nextLook_;
};

}  // namespace drusel
