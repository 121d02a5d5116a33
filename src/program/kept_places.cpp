#include "program/kept_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "document/file_descriptor.h"
#include "page/printable_text.h"
#include "terminal/signals.h"

namespace drusel {

namespace {

constexpr std::string_view kHeading = "drusel places 1";
constexpr const char* kLockFileName = "places.lock";
constexpr std::string_view kTemporaryPrefix = "places.";
constexpr std::string_view kTemporarySuffix = ".tmp";
// A temporary file this old was left by a run that died while writing it.
constexpr auto kStaleTemporary = std::chrono::hours(1);
// How long a run waits for another that is writing the file; then it writes all the same
// (the rename still keeps the file whole).
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);
constexpr size_t kPathLimit = 4096;

// A name or a path in a field: every byte that is no printable ASCII, and the blank, '%' and
// ':' that separate fields, as %XX.
std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && c != '%' && c != ':') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte <= 0x20 || byte >= 0x7F || field[i] == ':') return std::nullopt;
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexValue(field[i + 1]);
    const int low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = static_cast<char>(high << 4 | low);
    if (decoded == '\0') return std::nullopt;
    text += decoded;
    i += 2;
  }
  return text;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view field, Number least, Number most) {
  Number value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    fields.push_back(line.substr(start, blank - start));
    if (blank == std::string_view::npos) return fields;
    start = blank + 1;
  }
}

std::string FormatView(const KeptView& view) {
  return Escape(view.node) + ":" + std::to_string(view.topOffset) + ":" +
         std::to_string(view.selectedLink);
}

std::optional<KeptView> ParseView(std::string_view field) {
  const size_t first = field.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = field.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::optional<std::string> node = Unescape(field.substr(0, first));
  const auto top = ParseNumber<int32_t>(field.substr(first + 1, second - first - 1), 0, INT32_MAX);
  const auto link = ParseNumber<int32_t>(field.substr(second + 1), 0, kLinkTableLimit - 1);
  if (!node || node->empty() || node->size() >= kNodeNameSize || !top || !link) {
    return std::nullopt;
  }
  return KeptView{std::move(*node), *top, *link};
}

std::optional<PlaceRecord> ParseRecord(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  constexpr size_t kFixed = 7;  // path, size, seconds, nanoseconds, two counts, the current view
  if (fields.size() < kFixed) return std::nullopt;
  PlaceRecord record;
  std::optional<std::string> path = Unescape(fields[0]);
  const auto size = ParseNumber<int64_t>(fields[1], 0, INT64_MAX);
  const auto seconds = ParseNumber<int64_t>(fields[2], INT64_MIN, INT64_MAX);
  const auto nanoseconds = ParseNumber<int64_t>(fields[3], 0, 999'999'999);
  const auto backs = ParseNumber<size_t>(fields[4], 0, kHistorySize);
  const auto forwards = ParseNumber<size_t>(fields[5], 0, kHistorySize);
  if (!path || path->empty() || path->front() != '/' || path->size() > kPathLimit || !size ||
      !seconds || !nanoseconds || !backs || !forwards ||
      fields.size() < kFixed + *backs + *forwards ||
      fields.size() > kFixed + *backs + *forwards + Marks::kLetters) {
    return std::nullopt;
  }
  record.document = {std::move(*path), *size, *seconds, *nanoseconds};
  std::optional<KeptView> current = ParseView(fields[6]);
  if (!current) return std::nullopt;
  record.place.current = std::move(*current);
  for (size_t i = 0; i < *backs + *forwards; ++i) {
    std::optional<KeptView> view = ParseView(fields[kFixed + i]);
    if (!view) return std::nullopt;
    (i < *backs ? record.place.back : record.place.forward).push_back(std::move(*view));
  }
  // The reader's marks after the views, each "LETTER=VIEW".
  for (size_t i = kFixed + *backs + *forwards; i < fields.size(); ++i) {
    const std::string_view field = fields[i];
    if (field.size() < 3 || field[1] != '=' || Marks::IndexOf(field[0]) < 0) return std::nullopt;
    std::optional<KeptView> view = ParseView(field.substr(2));
    if (!view) return std::nullopt;
    record.place.marks.push_back({field[0], std::move(*view)});
  }
  return record;
}

// The whole content of a descriptor open for reading; nothing when it is no regular file,
// is too large or cannot be read.
std::optional<std::string> ReadAll(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<uint64_t>(status.st_size) > kPlacesFileLimit) {
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > kPlacesFileLimit) return std::nullopt;
  }
}

std::vector<PlaceRecord> ReadPlacesAt(int folderFd) {
  // A symlink in the file's place is not followed, and a FIFO does not hold the run.
  const int fd = openat(folderFd, kPlacesFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  FileDescriptor file(fd);
  const std::optional<std::string> text = ReadAll(fd);
  return text ? ParsePlaces(*text) : std::vector<PlaceRecord>{};
}

Failure Failed(std::string_view what, const std::string& path, int error) {
  return Failure{FailureKind::kPlaceNotKept,
                 {},
                 "the place was not kept: " + std::string(what) + " " + PrintableFileName(path) +
                     " (" + std::strerror(error) + ")"};
}

// Makes the folder and the folders above it that are missing, each with mode 0700.
MaybeFailure MakeFolder(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return Failed("cannot make the folder", prefix, errno);
    }
    if (slash == std::string::npos) break;
  }
  return std::nullopt;
}

// Takes the lock, waiting a little for a run that is writing the file now. Nothing once it is
// held; else the line that says the place is kept without it (a folder or a link in its
// place, a run that holds it too long), since the run's own place is still written.
// lock is the lock file as opened, openError the reason when it could not be.
MaybeFailure TakeLock(const FileDescriptor& lock, int openError, const std::string& folder) {
  int error = openError;
  if (lock.Get() >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
      if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) return std::nullopt;
      error = errno;
      if (error != EWOULDBLOCK && error != EINTR) break;
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(kLockRetry);
    }
  }
  const std::string why = error == EWOULDBLOCK ? "another run holds it" : std::strerror(error);
  return Failure{FailureKind::kPlaceNotKept,
                 {},
                 "the place was kept without its lock, " +
                     PrintableFileName(folder + "/" + kLockFileName) + " (" + why +
                     "): a run that ended at the same time may have lost its place"};
}

// Removes the temporary files that runs which died while writing left behind.
void RemoveStaleTemporaries(int folderFd) {
  const int fd = dup(folderFd);
  if (fd < 0) return;
  DIR* folder = fdopendir(fd);
  if (folder == nullptr) {
    close(fd);
    return;
  }
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) continue;
    struct stat status;
    if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const auto modified = std::chrono::system_clock::from_time_t(status.st_mtime);
    if (now - modified > kStaleTemporary) unlinkat(folderFd, entry->d_name, 0);
  }
  closedir(folder);
}

#ifdef DRUSEL_TEST_HOOKS
// Tests only: with DRUSEL_TEST_HOLD_PLACE_WRITE naming a file, the write stops halfway
// through the temporary file, makes that file and waits until the test removes it (at most
// 30 seconds), so that a test can end the run there or send it signals meanwhile.
void HoldWriteForTest() {
  const char* marker = std::getenv("DRUSEL_TEST_HOLD_PLACE_WRITE");
  if (marker == nullptr || marker[0] == '\0') return;
  const int fd = open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (access(marker, F_OK) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
#else
void HoldWriteForTest() {}
#endif

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

// Writes text to a new temporary file in the folder and renames it over the file.
MaybeFailure WriteReplacing(int folderFd, const std::string& folder, std::string_view text) {
  // A signal that ends the process waits until the temporary file is renamed or removed, so
  // that no run leaves one behind; its action (the process's end) follows at once.
  const EndingSignalsHeld held;
  std::string name;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    name = std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
           std::to_string(attempt) + std::string(kTemporarySuffix);
    fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  const std::string path = folder + "/" + name;
  if (fd < 0) return Failed("cannot write in", folder, errno);
  FileDescriptor file(fd);
  const size_t half = text.size() / 2;
  bool written = WriteAll(fd, text.substr(0, half));
  if (written) {
    HoldWriteForTest();
    written = WriteAll(fd, text.substr(half)) && fsync(fd) == 0;
  }
  if (!written || !file.Close()) {
    const int error = errno;
    unlinkat(folderFd, name.c_str(), 0);
    return Failed("cannot write", path, error);
  }
  if (renameat(folderFd, name.c_str(), folderFd, kPlacesFileName) != 0) {
    const int error = errno;
    unlinkat(folderFd, name.c_str(), 0);
    return Failed("cannot replace", folder + "/" + kPlacesFileName, error);
  }
  return std::nullopt;
}

}  // namespace

std::optional<DocumentKey> KeyOfDocument(const char* name) {
  char* resolved = realpath(name, nullptr);
  if (resolved == nullptr) return std::nullopt;
  DocumentKey key;
  key.path = resolved;
  std::free(resolved);
  struct stat status;
  if (stat(key.path.c_str(), &status) != 0) return std::nullopt;
  key.size = status.st_size;
  key.modifiedSeconds = status.st_mtim.tv_sec;
  key.modifiedNanoseconds = status.st_mtim.tv_nsec;
  return key;
}

std::optional<std::string> StateFolder(const char* stateHome, const char* home) {
  // A relative XDG_STATE_HOME is no valid one, and is passed over.
  if (stateHome != nullptr && stateHome[0] == '/') return std::string(stateHome) + "/drusel";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/drusel";
  return std::nullopt;
}

std::string FormatPlaces(const std::vector<PlaceRecord>& records) {
  std::string text(kHeading);
  text += '\n';
  for (const PlaceRecord& record : records) {
    const DocumentKey& key = record.document;
    const KeptPlace& place = record.place;
    text += Escape(key.path) + " " + std::to_string(key.size) + " " +
            std::to_string(key.modifiedSeconds) + " " + std::to_string(key.modifiedNanoseconds) +
            " " + std::to_string(place.back.size()) + " " + std::to_string(place.forward.size()) +
            " " + FormatView(place.current);
    for (const KeptView& view : place.back) text += " " + FormatView(view);
    for (const KeptView& view : place.forward) text += " " + FormatView(view);
    for (const KeptMark& mark : place.marks) {
      text += std::string(" ") + mark.letter + "=" + FormatView(mark.view);
    }
    text += '\n';
  }
  return text;
}

std::vector<PlaceRecord> ParsePlaces(std::string_view text) {
  std::vector<PlaceRecord> records;
  size_t end = text.find('\n');
  if (end == std::string_view::npos || text.substr(0, end) != kHeading) return records;
  text.remove_prefix(end + 1);
  // Only whole lines count: a line without its newline is dropped.
  while ((end = text.find('\n')) != std::string_view::npos && records.size() < kKeptDocuments) {
    std::optional<PlaceRecord> record = ParseRecord(text.substr(0, end));
    text.remove_prefix(end + 1);
    if (!record) continue;
    bool seen = false;
    for (const PlaceRecord& kept : records)
      seen = seen || kept.document.path == record->document.path;
    if (!seen) records.push_back(std::move(*record));
  }
  return records;
}

std::vector<PlaceRecord> ReadPlaces(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  FileDescriptor folderFd(fd);
  return ReadPlacesAt(fd);
}

MaybeFailure SavePlace(const std::string& folder, const PlaceRecord& record) {
  if (MaybeFailure failed = MakeFolder(folder)) return failed;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failed("cannot open the folder", folder, errno);
  FileDescriptor folderFd(fd);
  struct stat status;
  if (fstat(fd, &status) != 0) return Failed("cannot open the folder", folder, errno);
  if (status.st_uid != geteuid()) return Failed("will not write in", folder, EPERM);

  // The lock is held from reading the file to renaming the new one, so that two runs that
  // end together both keep their places. A lock that cannot be had leaves only that, and
  // is told once the place is written.
  FileDescriptor lock(openat(fd, kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  const MaybeFailure withoutLock = TakeLock(lock, errno, folder);

  std::vector<PlaceRecord> records = {record};
  for (PlaceRecord& kept : ReadPlacesAt(fd)) {
    if (records.size() == kKeptDocuments) break;
    if (kept.document.path != record.document.path) records.push_back(std::move(kept));
  }
  RemoveStaleTemporaries(fd);
  if (MaybeFailure failed = WriteReplacing(fd, folder, FormatPlaces(records))) return failed;
  return withoutLock;
}

void PlaceKeeper::Opening(const char* documentName, bool look) {
  documentName_ = documentName;
  if (!look || !folder_) return;
  const std::optional<DocumentKey> key = KeyOfDocument(documentName);
  if (!key) return;
  for (PlaceRecord& record : ReadPlaces(*folder_)) {
    if (record.document == *key) {
      found_ = std::move(record.place);
      return;
    }
  }
}

MaybeFailure PlaceKeeper::Save() const {
  if (!ended_) return std::nullopt;
  if (!folder_) {
    return Failure{FailureKind::kPlaceNotKept,
                   {},
                   "the place was not kept: neither XDG_STATE_HOME nor HOME names a folder"};
  }
  // A document that is gone by now has no place to keep.
  const std::optional<DocumentKey> key = KeyOfDocument(documentName_.c_str());
  if (!key) return std::nullopt;
  return SavePlace(*folder_, PlaceRecord{*key, *ended_});
}

}  // namespace drusel
