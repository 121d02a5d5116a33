#include "document/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace drusel {

namespace {

constexpr size_t kChunkSize = 128 * 1024;
// A chunk behind what is left of the one before (less than a piece), and the NUL behind the
// last piece.
constexpr size_t kBufferSize = kChunkSize + kPieceLimit + 1;
constexpr char kEndOfFile = 26;  // Ctrl-Z

// Drops every carriage return of the bytes in place; returns the bytes left.
size_t DropCarriageReturns(char* bytes, size_t length) {
  char* out = static_cast<char*>(std::memchr(bytes, '\r', length));
  if (out == nullptr) return length;
  for (const char* in = out; in < bytes + length; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  return static_cast<size_t>(out - bytes);
}

}  // namespace

int OpenDocumentFile(const char* name) {
  int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

TextReader::TextReader(int descriptor) : descriptor_(descriptor), buffer_(new char[kBufferSize]) {}

TextReader::TextReader(std::string_view bytes) : bytes_(bytes), buffer_(new char[kBufferSize]) {}

size_t TextReader::ReadSome(char* into, size_t room) {
  if (descriptor_ < 0) {
    size_t length = bytes_.size() < room ? bytes_.size() : room;
    std::memcpy(into, bytes_.data(), length);
    bytes_.remove_prefix(length);
    return length;
  }
  for (;;) {
    ssize_t got = read(descriptor_, into, room);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR) continue;
    failed_ = true;
    return 0;
  }
}

// Moves the unread bytes to the buffer's front and reads one chunk behind them, keeping the
// bytes that are not carriage returns, up to the first Ctrl-Z. A chunk of nothing but
// carriage returns adds nothing; the end of the source (or a failed read) sets finished_.
void TextReader::Refill() {
  size_t kept = end_ - begin_;
  if (begin_ > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
  begin_ = 0;
  end_ = kept;
  nextAtKnown_ = false;
  char* chunk = buffer_.get() + kept;
  size_t got = ReadSome(chunk, kChunkSize);
  if (got == 0) {
    finished_ = true;
    return;
  }
  if (const void* stop = std::memchr(chunk, kEndOfFile, got); stop != nullptr) {
    got = static_cast<size_t>(static_cast<const char*>(stop) - chunk);
    finished_ = true;
  }
  got = DropCarriageReturns(chunk, got);
  if (!sawNul_ && std::memchr(chunk, '\0', got) != nullptr) sawNul_ = true;
  end_ += got;
}

// The members are read into locals before the piece's NUL is written and set again after
// it: a store through a char pointer could change any of them, as far as the compiler knows.
TextReader::Result TextReader::NextInPlace(char*& piece, size_t& length) {
  char* buffer = buffer_.get();
  if (holding_) buffer[begin_] = held_;
  holding_ = false;
  size_t begin = begin_;
  size_t found = 0;
  for (;;) {
    size_t available = end_ - begin;
    size_t look = available < kPieceLimit ? available : kPieceLimit;
    const char* from = buffer + begin;
    if (const void* newline = std::memchr(from, '\n', look); newline != nullptr) {
      found = static_cast<size_t>(static_cast<const char*>(newline) - from) + 1;
      break;
    }
    if (available >= kPieceLimit || finished_) {
      found = look;
      break;
    }
    Refill();
    begin = begin_;
  }
  length = found;
  if (failed_) return Result::kError;
  if (found == 0) return Result::kEnd;

  char* start = buffer + begin;
  size_t nextAt = nextAt_;
  if (!nextAtKnown_ || nextAt < begin) {
    const void* at = std::memchr(start, '@', end_ - begin);
    nextAt = at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - buffer) : end_;
    nextAt_ = nextAt;
    nextAtKnown_ = true;
  }
  const bool atLineStart = atLineStart_;
  const bool endsLine = start[found - 1] == '\n';
  held_ = start[found];
  start[found] = '\0';
  holding_ = true;
  begin_ = begin + found;
  firstAt_ = nextAt < begin + found ? buffer + nextAt : nullptr;
  continues_ = !atLineStart;
  if (atLineStart) ++line_;
  atLineStart_ = endsLine;
  piece = start;
  return Result::kPiece;
}

TextReader::Result TextReader::Next(char* piece, size_t& length) {
  char* inPlace = nullptr;
  Result result = NextInPlace(inPlace, length);
  if (result == Result::kPiece) std::memcpy(piece, inPlace, length);
  return result;
}

}  // namespace drusel
