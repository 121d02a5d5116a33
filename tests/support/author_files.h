#pragma once
// For tests of the modes that print (--check, --dump, --help): a stream whose output can be
// read back, and a document written into a temporary file that goes away with the test.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace drusel::testing {

// A FILE* that writes into memory; Text() is everything written so far.
class CapturedFile {
 public:
  CapturedFile() : file_(open_memstream(&buffer_, &size_)) {}
  ~CapturedFile() {
    std::fclose(file_);
    std::free(buffer_);
  }
  CapturedFile(const CapturedFile&) = delete;
  CapturedFile& operator=(const CapturedFile&) = delete;

  std::FILE* Get() { return file_; }
  std::string Text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

// A file with the given bytes in a folder of its own; both are removed afterwards.
class TempDocument {
 public:
  explicit TempDocument(std::string_view bytes, const std::string& name = "TEST.DOC") {
    char folder[] = "/tmp/drusel-doc-XXXXXX";
    folder_ = mkdtemp(folder);
    path_ = (folder_ / name).string();
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempDocument() { std::filesystem::remove_all(folder_); }
  TempDocument(const TempDocument&) = delete;
  TempDocument& operator=(const TempDocument&) = delete;

  const char* Path() const { return path_.c_str(); }
  // A name in the same folder that no file bears.
  std::string Missing() const { return (folder_ / "MISSING.DOC").string(); }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace drusel::testing
