#pragma once
// A folder that files are written into whole: each file goes to a new temporary name in the
// folder and is renamed over its own name only once every byte is written, so a failed or
// interrupted write never leaves a half-written file and a reader sees the old file or the
// new one. Only the files it is asked to write are touched; an existing one is replaced.
//
// While the folder is open, a signal that would end the process first removes the temporary
// file that exists at that moment and then ends it as it would have, and a file-size limit
// (SIGXFSZ) is a write that fails with "File too large" instead of the end of the process.
// Files may be begun, written, committed and dropped by several threads at once, each file
// by one thread at a time; the threads beside the one that opened the folder must hold every
// signal, so that the handlers run in that one.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "author/html_sink.h"

namespace drusel {

class OutputFolder {
 public:
  // The most files that may be open at a time, in all threads together.
  static constexpr int kMostOpenFiles = 96;

  // Makes the folder when it is missing (its parent must exist) and opens it; a folder that
  // can be written but not read (mode 0333) will do. On failure returns nothing and says why
  // in why (the path and the system's reason). One folder is open at a time.
  static std::optional<OutputFolder> Open(const char* path, std::string* why);

  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&&) = delete;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // What a file's sink throws when a write to its temporary file fails: the system's error
  // and the sink, so that a file written inside another's making is told apart.
  struct WriteFailed {
    int error;
    const HtmlSink* sink;
  };

  // A file being written: a temporary file in the folder that its sink hands the bytes to as
  // they are made, renamed over the file's name by Commit and removed when it goes away
  // otherwise. One may be written inside another's making.
  class File {
   public:
    File(File&& other) noexcept;
    File& operator=(File&&) = delete;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    HtmlSink& Sink() { return *sink_; }
    // Writes bytes after what the sink holds, at once; a failure throws WriteFailed as the
    // sink's own writes do.
    void Append(std::string_view bytes);
    // Hands on what is left and closes the temporary file, so that a thread that makes the
    // file can leave only the renaming to another: false, with the temporary file removed,
    // when that fails, and why.
    bool Close(std::string* why);
    // Closes, when Close has not, and renames: false, with the temporary file removed and
    // the old file as it was, when that fails, and why.
    bool Commit(std::string* why);
    // The message for a write of this file that failed with error.
    std::string Why(int error) const;

   private:
    friend class OutputFolder;
    File(OutputFolder& folder, std::string name, std::string temporary, int descriptor, int slot);
    void Remove();

    OutputFolder* folder_;
    std::string name_;
    std::string temporary_;
    int descriptor_;
    int slot_;
    std::unique_ptr<HtmlSink> sink_;
  };

  // Opens a temporary file for name (a plain name, no '/'); nothing, with why, when none can
  // be made.
  std::optional<File> Begin(std::string_view name, std::string* why);

  // Writes the file name with what fill puts into the sink, which hands its buffer to the
  // temporary file as it fills. Returns false, with the temporary file removed and the old
  // file as it was, and says why. An exception from fill (memory that runs out, or the
  // failed write of another file made inside it) goes on to the caller, with the temporary
  // file removed.
  bool Write(std::string_view name, const std::function<void(HtmlSink&)>& fill, std::string* why);
  bool Write(std::string_view name, std::string_view bytes, std::string* why);

  // "DIR/name" as messages show it.
  std::string PathOf(std::string_view name) const;

 private:
  OutputFolder(int descriptor, std::string printablePath);

  std::string Why(const char* what, std::string_view name, int error) const;

  int descriptor_;
  std::string printablePath_;
  // Temporary files begin with a '.', which no page name does, and hold the process id.
  std::string temporaryPrefix_;
  std::atomic<unsigned> temporaryCount_{0};  // counted by every thread that begins a file
};

}  // namespace drusel
