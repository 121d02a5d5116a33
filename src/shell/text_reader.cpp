/*
 * Cuts a document, from a file or from memory, into pieces that end after a newline or at
 * kPieceLimit bytes. Next() copies from the chunk between begin_ and end_ and calls Fill() when
 * that is used up; Fill() gets raw bytes from ReadSome(), cuts them at Ctrl-Z and drops the
 * carriage returns. Once finished_ is set, nothing more is read.
 */
#include "shell/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace drusel {

namespace {

constexpr size_t kChunkSize = 128 * 1024;
constexpr char kEndOfFile = 26;  // Ctrl-Z

// Drops every carriage return of the bytes in place; returns the bytes left.
size_t DropCarriageReturns(char* bytes, size_t length) {
  char* out = static_cast<char*>(std::memchr(bytes, '\r', length));
  if (out == nullptr) return length;
  // out never gets ahead of in, so no byte is overwritten before it is read.
  for (const char* in = out; in < bytes + length; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  return static_cast<size_t>(out - bytes);
}

}  // namespace

int OpenDocumentFile(const char* name) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, which the S_ISREG test then
  // refuses.
  int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

TextReader::TextReader(int descriptor) : descriptor_(descriptor), chunk_(new char[kChunkSize]) {}

TextReader::TextReader(std::string_view bytes) : bytes_(bytes), chunk_(new char[kChunkSize]) {}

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

// Refills the empty chunk with the next bytes that are not carriage returns, up to the first
// Ctrl-Z. False when nothing is left (or the read failed).
bool TextReader::Fill() {
  begin_ = 0;
  end_ = 0;
  // A chunk of nothing but carriage returns leaves end_ at 0 and must not pass for the end, so
  // another is read.
  while (end_ == 0 && !finished_) {
    size_t got = ReadSome(chunk_.get(), kChunkSize);
    if (got == 0) {
      finished_ = true;
      break;
    }
    if (const void* stop = std::memchr(chunk_.get(), kEndOfFile, got); stop != nullptr) {
      got = static_cast<size_t>(static_cast<const char*>(stop) - chunk_.get());
      finished_ = true;
    }
    end_ = DropCarriageReturns(chunk_.get(), got);
  }
  return end_ > 0;
}

TextReader::Result TextReader::Next(char* piece, size_t& length) {
  length = 0;
  while (length < kPieceLimit) {
    if (begin_ == end_ && !Fill()) break;
    size_t available = end_ - begin_;
    size_t wanted = kPieceLimit - length;
    size_t look = available < wanted ? available : wanted;
    const char* from = chunk_.get() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', look));
    size_t take = newline != nullptr ? static_cast<size_t>(newline - from) + 1 : look;
    std::memcpy(piece + length, from, take);
    length += take;
    begin_ += take;
    if (newline != nullptr) break;
  }
  // A failed read wins over bytes already gathered in piece: the caller gets the error, not a
  // short piece.
  if (failed_) return Result::kError;
  if (length == 0) return Result::kEnd;
  // A line cut into three pieces raises line_ once, at the first; the other two set continues_.
  continues_ = !atLineStart_;
  if (atLineStart_) ++line_;
  atLineStart_ = piece[length - 1] == '\n';
  return Result::kPiece;
}

}  // namespace drusel
