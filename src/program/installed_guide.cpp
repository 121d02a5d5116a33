/*
 * Finds the guide by reading the running executable's path, joining a relative path to its folder
 * and accepting the result only if a regular file stands there; the outcome is then worded as a
 * note.
 */
#include "program/installed_guide.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "page/printable_text.h"

namespace drusel {

std::string GuideBesideProgram(const std::string& programPath) {
  if (programPath.empty()) return {};
  const std::filesystem::path program(programPath);
  // Normalizing works on the text alone: any ".." is folded without asking the file system.
  return (program.parent_path() / DRUSEL_GUIDE_FROM_PROGRAM).lexically_normal().string();
}

std::string RunningProgramPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // A path that fills the buffer may have been cut: nothing is better than a wrong folder.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  // readlink writes no terminating null, so its count sets the string's length.
  path.resize(static_cast<size_t>(length));
  return path;
}

std::optional<std::string> InstalledGuide() {
  const std::string guide = GuideBesideProgram(RunningProgramPath());
  struct stat status;
  // stat follows links, so a link to a regular file counts.
  if (guide.empty() || stat(guide.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return guide;
}

std::string InstalledGuideNote(const std::optional<std::string>& guide) {
  const std::string forms = "; drusel --help lists the forms of the command line";
  if (!guide) return "no guide is installed beside this program" + forms;
  return "the installed guide is " + PrintableFileName(guide->c_str()) + forms;
}

}  // namespace drusel
