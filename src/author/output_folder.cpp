#include "author/output_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "author/stale_temporaries.h"
#include "page/ending_signals.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

constexpr int kTemporaryTries = 100;

// The temporary files that exist at this moment, for the handlers: a table of slots, each
// free, taken by a thread that makes, renames or removes the file it names, naming a file
// that exists, or emptied by a handler for good. Files are made, renamed and removed by the
// thread that writes the export and by the threads that write its pages beside it, each in
// its own slot; a thread takes a slot only with every signal held, so a handler never waits
// for its own thread, and it waits for another thread's one system call at most: a slot is
// taken only for the call that makes, renames or removes its file, with the name made before.
enum SlotState : uint8_t { kFree, kTaken, kNamed, kEmptied };
constexpr int kOpenFiles = OutputFolder::kMostOpenFiles;
volatile sig_atomic_t gFolder = -1;
std::atomic<uint8_t> gSlots[kOpenFiles];
char gTemporaryName[kOpenFiles][64];  // the file of a slot that is taken or names one
static_assert(std::atomic<uint8_t>::is_always_lock_free);
bool gWatching = false;

struct sigaction gPrevious[NSIG];
bool gReplaced[NSIG];

// Takes the slot when it is in the state `from`; false when it is not.
bool TakeSlot(int slot, SlotState from) {
  uint8_t expected = from;
  return gSlots[slot].compare_exchange_strong(expected, kTaken, std::memory_order_acquire);
}

void LeaveSlot(int slot, SlotState to) { gSlots[slot].store(to, std::memory_order_release); }

// Removes the temporary files, then lets the signal do what it would have done without this
// handler: the action from before is put back and the signal raised again, to be delivered
// as soon as the handler returns (at once for a fault, which comes back on the same
// instruction). Every slot is emptied for good, so that no other thread makes a file in the
// moment before the process ends. Only async-signal-safe calls: lock-free atomics, poll,
// unlinkat, sigaction and raise. Every other signal waits while it runs.
void OnEndingSignal(int signal) {
  for (int slot = 0; slot < kOpenFiles; ++slot) {
    for (;;) {
      uint8_t state = gSlots[slot].load(std::memory_order_acquire);
      if (state == kTaken) {
        poll(nullptr, 0, 1);  // another thread's system call, which ends soon
        continue;
      }
      if (!gSlots[slot].compare_exchange_strong(state, kEmptied, std::memory_order_acquire)) {
        continue;
      }
      if (state == kNamed) unlinkat(gFolder, gTemporaryName[slot], 0);
      break;
    }
  }
  sigaction(signal, &gPrevious[signal], nullptr);
  raise(signal);
}

void Replace(int signal, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // A second ending signal waits for the handler of the first, which removes the files.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(signal, &action, &gPrevious[signal]) != 0) return;
  gReplaced[signal] = true;
  // A signal that was ignored when the program started (nohup) stays ignored: it ends
  // nothing, so there is nothing to remove.
  if (handler != SIG_IGN && gPrevious[signal].sa_handler == SIG_IGN) {
    sigaction(signal, &gPrevious[signal], nullptr);
    gReplaced[signal] = false;
  }
}

void WatchSignals(int folder) {
  gFolder = folder;
  for (std::atomic<uint8_t>& slot : gSlots) slot.store(kFree);
  // Every signal that ends the process, the faults and SIGPIPE included, removes the files
  // first; SIGKILL cannot be caught. SIGXFSZ is ignored instead, so that a file-size limit
  // fails the write.
  ForEachEndingSignal([](int signal, EndingKind kind) {
    Replace(signal, kind == EndingKind::kFileSizeLimit ? SIG_IGN : OnEndingSignal);
  });
  gWatching = true;
}

void StopWatchingSignals() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gReplaced[signal]) continue;
    sigaction(signal, &gPrevious[signal], nullptr);
    gReplaced[signal] = false;
  }
  gFolder = -1;
  gWatching = false;
}

// Every signal waits while the thread holds a slot of the table of temporary files, for the
// file's making, renaming or removal; these take no time, so nothing waits for long.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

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

// Hands each spill of the buffer to the temporary file; a write that fails stops the maker.
class FileSink final : public HtmlSink {
 public:
  explicit FileSink(int descriptor) : descriptor_(descriptor) {
    text.reserve(kDefaultBound + kDefaultBound / 8);
  }

 protected:
  void Take(std::string_view bytes) override {
    if (!WriteAll(descriptor_, bytes)) throw OutputFolder::WriteFailed{errno, this};
  }

 private:
  int descriptor_;
};

}  // namespace

std::optional<OutputFolder> OutputFolder::Open(const char* path, std::string* why) {
  const std::string printable = PrintableFileName(path);
  if (mkdir(path, 0777) != 0 && errno != EEXIST) {
    const int error = errno;
    *why = "cannot make the folder " + printable + ": " + std::strerror(error);
    return std::nullopt;
  }
  // A descriptor that only names the folder: files are made and renamed in it through this,
  // which needs the right to write and search the folder but not to read it.
#ifdef O_PATH
  constexpr int kFolderOnly = O_PATH;
#else
  constexpr int kFolderOnly = O_RDONLY;
#endif
  const int descriptor = open(path, kFolderOnly | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    *why = "cannot open the folder " + printable + ": " + std::strerror(error);
    return std::nullopt;
  }
  if (gWatching) {
    close(descriptor);
    *why = "cannot open the folder " + printable + ": another folder is open";
    return std::nullopt;
  }
  WatchSignals(descriptor);
  return OutputFolder(descriptor, printable);
}

OutputFolder::OutputFolder(int descriptor, std::string printablePath)
    : descriptor_(descriptor),
      printablePath_(std::move(printablePath)),
      temporaryPrefix_(std::string(kExportTemporaryStart) + std::to_string(getpid()) + "-") {}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      printablePath_(std::move(other.printablePath_)),
      temporaryPrefix_(std::move(other.temporaryPrefix_)),
      temporaryCount_(other.temporaryCount_.load()) {}

OutputFolder::~OutputFolder() {
  if (descriptor_ < 0) return;
  StopWatchingSignals();
  close(descriptor_);
}

std::string OutputFolder::PathOf(std::string_view name) const {
  std::string path = printablePath_;
  path += '/';
  path += name;
  return path;
}

std::string OutputFolder::Why(const char* what, std::string_view name, int error) const {
  std::string why = what;
  why += ' ';
  why += PathOf(name);
  why += ": ";
  why += std::strerror(error);
  return why;
}

OutputFolder::File::File(OutputFolder& folder, std::string name, std::string temporary,
                         int descriptor, int slot)
    : folder_(&folder),
      name_(std::move(name)),
      temporary_(std::move(temporary)),
      descriptor_(descriptor),
      slot_(slot),
      sink_(std::make_unique<FileSink>(descriptor)) {}

OutputFolder::File::File(File&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      sink_(std::move(other.sink_)) {}

OutputFolder::File::~File() { Remove(); }

void OutputFolder::File::Append(std::string_view bytes) {
  sink_->Finish();
  if (!WriteAll(descriptor_, bytes)) throw WriteFailed{errno, sink_.get()};
}

std::string OutputFolder::File::Why(int error) const {
  return folder_->Why("cannot write", name_, error);
}

void OutputFolder::File::Remove() {
  if (slot_ < 0) return;
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  SignalsHeld held;
  // Not named when a handler has removed the file already.
  if (TakeSlot(slot_, kNamed)) {
    unlinkat(folder_->descriptor_, temporary_.c_str(), 0);
    LeaveSlot(slot_, kFree);
  }
  slot_ = -1;
}

bool OutputFolder::File::Close(std::string* why) {
  int error = 0;
  try {
    sink_->Finish();
  } catch (const WriteFailed& failed) {
    if (failed.sink != sink_.get()) throw;
    error = failed.error;
  }
  const int descriptor = std::exchange(descriptor_, -1);
  if (close(descriptor) != 0 && error == 0) error = errno;
  // A closed file that waits to be renamed keeps no buffer.
  std::string().swap(sink_->text);
  if (error == 0) return true;
  Remove();
  *why = Why(error);
  return false;
}

bool OutputFolder::File::Commit(std::string* why) {
  if (descriptor_ >= 0 && !Close(why)) return false;
  if (slot_ < 0) {  // a Close that failed has removed it
    *why = Why(ENOENT);
    return false;
  }
  int error = ENOENT;  // gone when a handler has removed it, in a process that lives on
  {
    SignalsHeld held;
    if (TakeSlot(slot_, kNamed)) {
      if (renameat(folder_->descriptor_, temporary_.c_str(), folder_->descriptor_, name_.c_str()) ==
          0) {
        LeaveSlot(slot_, kFree);
        slot_ = -1;
        return true;
      }
      error = errno;
      LeaveSlot(slot_, kNamed);
    }
  }
  Remove();
  *why = Why(error);
  return false;
}

std::optional<OutputFolder::File> OutputFolder::Begin(std::string_view name, std::string* why) {
  // A name that nothing in the folder bears; O_EXCL never opens a file that is there.
  int error = EEXIST;
  for (int tries = 0; tries < kTemporaryTries; ++tries) {
    // Made before the slot is taken, as a handler may wait for a taken slot.
    std::string temporary =
        temporaryPrefix_ + std::to_string(temporaryCount_++) + std::string(kExportTemporaryEnd);
    int descriptor = -1;
    int slot = 0;
    {
      SignalsHeld held;
      bool ending = false;  // a signal has ended the export, in a process that lives on
      for (; slot < kOpenFiles && !TakeSlot(slot, kFree); ++slot) {
        if (gSlots[slot].load(std::memory_order_relaxed) == kEmptied) ending = true;
      }
      if (slot == kOpenFiles) {
        error = ending ? EINTR : EMFILE;
        break;
      }
      std::memcpy(gTemporaryName[slot], temporary.c_str(),
                  std::min(temporary.size() + 1, sizeof gTemporaryName[slot]));
      gTemporaryName[slot][sizeof gTemporaryName[slot] - 1] = '\0';
      descriptor = openat(descriptor_, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      error = errno;
      LeaveSlot(slot, descriptor >= 0 ? kNamed : kFree);
    }
    if (descriptor >= 0) {
      try {
        return File(*this, std::string(name), std::move(temporary), descriptor, slot);
      } catch (...) {  // memory that ran out: the file goes again
        close(descriptor);
        SignalsHeld held;
        if (TakeSlot(slot, kNamed)) {
          unlinkat(descriptor_, gTemporaryName[slot], 0);
          LeaveSlot(slot, kFree);
        }
        throw;
      }
    }
    if (error != EEXIST) break;
  }
  *why = Why("cannot write", name, error);
  return std::nullopt;
}

bool OutputFolder::Write(std::string_view name, std::string_view bytes, std::string* why) {
  return Write(
      name, [bytes](HtmlSink& sink) { sink.text.append(bytes); }, why);
}

bool OutputFolder::Write(std::string_view name, const std::function<void(HtmlSink&)>& fill,
                         std::string* why) {
  std::optional<File> file = Begin(name, why);
  if (!file) return false;
  try {
    fill(file->Sink());
  } catch (const WriteFailed& failed) {
    if (failed.sink != &file->Sink()) throw;
    *why = file->Why(failed.error);
    return false;  // the file goes, and its temporary file with it
  }
  return file->Commit(why);
}

}  // namespace drusel
