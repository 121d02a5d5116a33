#pragma once
// A folder that files are written into whole: each file goes to a new temporary name in the
// folder and is renamed over its own name only once every byte is written, so a failed or
// interrupted write never leaves a half-written file and a reader sees the old file or the
// new one. Only the files it is asked to write are touched; an existing one is replaced.

#include <optional>
#include <string>
#include <string_view>

namespace drusel {

class OutputFolder {
 public:
  // Makes the folder when it is missing (its parent must exist) and opens it. On failure
  // returns nothing and says why in why (the path and the system's reason).
  static std::optional<OutputFolder> Open(const char* path, std::string* why);

  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&&) = delete;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // Writes the file name (a plain name, no '/') in the folder with the given bytes. Returns
  // false, with the temporary file removed and the old file as it was, and says why.
  bool Write(std::string_view name, std::string_view bytes, std::string* why);

 private:
  OutputFolder(int descriptor, std::string printablePath);

  std::string Why(const char* what, std::string_view name, int error) const;

  int descriptor_;
  std::string printablePath_;
  // Temporary files begin with a '.', which no page name does, and hold the process id.
  std::string temporaryPrefix_;
  unsigned temporaryCount_ = 0;
};

}  // namespace drusel
