/*
 * Clears a folder of temporary files whose writing process has ended. The sweep puts each
 * directory entry through the name check, which yields the process number, and asks the system
 * about that process before unlinking.
 */
#include "author/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace drusel {

namespace {

constexpr std::string_view kStart = kExportTemporaryStart;
constexpr std::string_view kEnd = kExportTemporaryEnd;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNamePart(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

}  // namespace

// ".drusel-", the process number, '-', a count (letters, digits and hyphens), ".tmp".
bool IsExportTemporary(std::string_view name, long* process) {
  if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return false;
  // The start ends in '-', which the end lacks, so the two cannot overlap and the length cannot
  // wrap: ".drusel-412-7.tmp" leaves "412-7".
  std::string_view rest = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  size_t digits = 0;
  long number = 0;
  while (digits < rest.size() && IsDigit(rest[digits]) && digits < 10) {
    number = number * 10 + (rest[digits] - '0');
    ++digits;
  }
  // An eleventh digit fails here, not being '-'. Zero is refused because kill would take it as the
  // caller's process group.
  if (digits == 0 || digits >= rest.size() || rest[digits] != '-' || number <= 0) return false;
  rest.remove_prefix(digits + 1);
  if (rest.empty()) return false;
  for (char c : rest) {
    if (!IsNamePart(c)) return false;
  }
  *process = number;
  return true;
}

int RemoveStaleTemporaries(const char* path) {
  DIR* folder = opendir(path);
  if (folder == nullptr) return 0;
  const long self = static_cast<long>(getpid());
  int removed = 0;
  while (const dirent* entry = readdir(folder)) {
    long process = 0;
    if (!IsExportTemporary(entry->d_name, &process) || process == self) continue;
    // A process that runs, or that runs as another user (EPERM), keeps its files.
    if (kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH) continue;
    // Goes through the open folder, not path; a file that cannot be removed is just not counted.
    if (unlinkat(dirfd(folder), entry->d_name, 0) == 0) ++removed;
  }
  closedir(folder);
  return removed;
}

}  // namespace drusel
