#include "document/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drusel {

namespace {

constexpr size_t kChunkSize = 128 * 1024;
// A chunk behind what is left of the one before (less than a piece), and the NUL behind the
// last piece.
constexpr size_t kBufferSize = kChunkSize + kPieceLimit + 1;
// What a chunk of a UTF-8 document may become, and the NUL behind the last piece.
constexpr size_t kUtf8Room = kConversionGrowth * (kChunkSize + 4) + 1;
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

// Sets bit i of bits (words of 64) for every newline at bytes[i], and clears the others:
// sixteen bytes at a time where the processor has SSE2, with one search for each line end
// elsewhere. bits gets length / 64 + 1 words.
void MarkLineEnds(const char* bytes, size_t length, std::vector<uint64_t>& bits) {
  const size_t words = length / 64 + 1;
  if (bits.size() < words) bits.resize(words);
#if defined(__SSE2__)
  size_t word = 0;
  const __m128i newline = _mm_set1_epi8('\n');
  for (; word + 1 < words; ++word) {
    const char* from = bytes + word * 64;
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + part * 16));
      const auto found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline)));
      mask |= uint64_t{found} << (part * 16);
    }
    bits[word] = mask;
  }
  bits[word] = 0;
  for (size_t at = word * 64; at < length; ++at) {
    if (bytes[at] == '\n') bits[word] |= uint64_t{1} << (at % 64);
  }
#else
  std::fill(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(words), uint64_t{0});
  for (const char* at = bytes;
       const void* found = std::memchr(at, '\n', static_cast<size_t>(bytes + length - at));) {
    const auto index = static_cast<size_t>(static_cast<const char*>(found) - bytes);
    bits[index / 64] |= uint64_t{1} << (index % 64);
    at = static_cast<const char*>(found) + 1;
  }
#endif
}

}  // namespace

int OpenDocumentFile(const char* name, Failure* failure) {
  auto failed = [&](const char* reason) {
    if (failure != nullptr) *failure = Failure{FailureKind::kOpen, name, reason};
    return -1;
  };
  int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return failed(std::strerror(errno));
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    const int error = errno;
    close(descriptor);
    return failed(std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) {
    close(descriptor);
    return failed(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
  }
  return descriptor;
}

std::string TextReader::ReadError() const { return std::strerror(readError_); }

TextReader::TextReader(int descriptor) : descriptor_(descriptor), buffer_(new char[kBufferSize]) {}

TextReader::TextReader(std::string_view bytes) : bytes_(bytes), buffer_(new char[kBufferSize]) {}

TextReader::TextReader(int descriptor, TextRegion& region)
    : descriptor_(descriptor), region_(&region) {
  struct stat status;
  if (fstat(descriptor, &status) == 0 && status.st_size > 0) {
    region.Expect(static_cast<size_t>(status.st_size));
  }
}

TextReader::TextReader(std::string_view bytes, TextRegion& region)
    : bytes_(bytes), region_(&region) {
  region.Expect(bytes.size());
}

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
    readError_ = errno;
    return 0;
  }
}

size_t TextReader::ReadChunk(char* into, size_t room) {
  size_t got = ReadSome(into, room);
  if (got == 0) {
    finished_ = true;
    return 0;
  }
  if (const void* stop = std::memchr(into, kEndOfFile, got); stop != nullptr) {
    const size_t kept = static_cast<size_t>(static_cast<const char*>(stop) - into);
    finished_ = true;
    if (watching_) {
      endByteSeen_ = true;
      CountUnread(into + kept + 1, got - kept - 1);
      // The rest of the source is read only to be counted.
      std::unique_ptr<char[]> rest(new char[kChunkSize]);
      while (const size_t more = ReadSome(rest.get(), kChunkSize)) CountUnread(rest.get(), more);
      failed_ = false;  // what is never read cannot fail the load
    }
    got = kept;
  }
  return DropCarriageReturns(into, got);
}

void TextReader::CountUnread(const char* rest, size_t length) {
  for (const char* p = rest; p < rest + length; ++p) {
    const char c = *p;
    if (c == '\r') continue;
    if (c != '\n') unreadText_ = true;
    if (!unreadNewline_) {
      if (c == '\n') {
        unreadNewline_ = true;
      } else {
        restOfLine_ = true;
      }
      continue;
    }
    if (c == '\n') {
      ++unreadLines_;
      unreadLineOpen_ = false;
    } else {
      unreadLineOpen_ = true;
    }
  }
}

std::optional<TextReader::EndByte> TextReader::EndByteFound() const {
  // Line ends alone after it (the old end-of-file mark, empty lines) leave nothing unread.
  if (!endByteSeen_ || !unreadText_) return std::nullopt;
  const int32_t linesAfter = unreadLines_ + (unreadLineOpen_ ? 1 : 0);
  // The Ctrl-Z stands on the last piece's line, or on the next when that piece ended its line.
  return EndByte{atLineStart_ ? line_ + 1 : line_, restOfLine_, linesAfter};
}

size_t TextReader::StartUtf8(size_t got) {
  utf8_ = true;
  raw_.reset(new char[kChunkSize]);
  std::string_view bytes(Buffer() + end_, got);
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::memcpy(raw_.get(), bytes.data(), bytes.size());
  if (region_ != nullptr) {
    region_->MakeRoom(end_, kUtf8Room);
  } else {
    buffer_.reset(new char[kPieceLimit + kUtf8Room]);
  }
  return converter_.Convert(std::string_view(raw_.get(), bytes.size()), Buffer() + end_, finished_,
                            watching_ ? &events_ : nullptr);
}

// Moves the unread bytes to the buffer's front and reads one chunk behind them, keeping the
// bytes that are not carriage returns, up to the first Ctrl-Z; a UTF-8 document's chunk is
// converted on the way. A chunk of nothing but carriage returns adds nothing; the end of the
// source (or a failed read) sets finished_.
void TextReader::Refill() {
  size_t room = kChunkSize;
  if (region_ != nullptr) {
    // What was handed over stays where it is; the rest may move down when the region drops
    // what it does not keep.
    const size_t kept = end_ - begin_;
    const size_t begin = region_->Compact(begin_, end_);
    bufferBase_ += begin_ - begin;
    begin_ = begin;
    end_ = begin + kept;
    // A piece (or a converted chunk), and the NUL behind it.
    const size_t needed = utf8_ ? kUtf8Room : kPieceLimit + 2;
    if (region_->Room(end_) < needed) region_->MakeRoom(end_, needed);
    if (!utf8_ && region_->Room(end_) - 1 < room) room = region_->Room(end_) - 1;
  } else {
    size_t kept = end_ - begin_;
    if (begin_ > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    bufferBase_ += begin_;
    begin_ = 0;
    end_ = kept;
  }
  nextAtKnown_ = false;
  if (eventsDone_ > 0) {
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(eventsDone_));
    pieceEvents_ = eventsDone_ = 0;
  }
  char* chunk = Buffer() + end_;
  size_t got = 0;
  if (utf8_) {
    const size_t raw = ReadChunk(raw_.get(), kChunkSize);
    got = converter_.Convert(std::string_view(raw_.get(), raw), chunk, finished_,
                             watching_ ? &events_ : nullptr);
  } else {
    got = ReadChunk(chunk, room);
    if (!started_) {
      started_ = true;
      // The first chunk is read before anything was cut from the buffer: it stands where the
      // conversion puts its characters.
      if (DeclaresUtf8(std::string_view(chunk, got))) got = StartUtf8(got);
      chunk = Buffer() + end_;
    }
  }
  if (!sawNul_ && std::memchr(chunk, '\0', got) != nullptr) sawNul_ = true;
  end_ += got;
  if (region_ != nullptr) region_->Filled(end_);
  lineEndsFrom_ = begin_;
  MarkLineEnds(Buffer() + begin_, end_ - begin_, lineEnds_);
}

size_t TextReader::NextLineEnd(size_t from, size_t limit) const {
  const size_t first = from - lineEndsFrom_;
  const size_t stop = limit - lineEndsFrom_;
  size_t word = first / 64;
  uint64_t bits = lineEnds_[word] & (~uint64_t{0} << (first % 64));
  for (;;) {
    if (bits != 0) {
      const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      return at < stop ? lineEndsFrom_ + at : limit;
    }
    if (++word * 64 >= stop) return limit;
    bits = lineEnds_[word];
  }
}

// The members are read into locals before the piece's NUL is written and set again after
// it: a store through a char pointer could change any of them, as far as the compiler knows.
//
// The line end is looked up in the refill's marks, not searched for; the search for the next
// "@" starts behind the byte that held the last piece's NUL: a search that read it back at
// once would wait for the store that put it back.
TextReader::Result TextReader::NextInPlace(char*& piece, size_t& length) {
  char* buffer = Buffer();
  size_t begin = begin_;
  if (holding_) buffer[begin] = held_;
  holding_ = false;
  size_t found = 0;
  for (;;) {
    size_t available = end_ - begin;
    size_t look = available < kPieceLimit ? available : kPieceLimit;
    if (const size_t newline = look > 0 ? NextLineEnd(begin, begin + look) : begin + look;
        newline < begin + look) {
      found = newline - begin + 1;
      break;
    }
    if (available >= kPieceLimit || finished_) {
      found = look;
      break;
    }
    Refill();
    begin = begin_;
    buffer = Buffer();  // a UTF-8 document's first chunk (or a region that grows) moves it
  }
  length = found;
  if (failed_) return Result::kError;
  if (found == 0) return Result::kEnd;

  char* start = buffer + begin;
  size_t nextAt = nextAt_;
  if (!nextAtKnown_ || nextAt < begin) {
    const void* at = start[0] == '@' ? start : std::memchr(start + 1, '@', end_ - begin - 1);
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
  if (watching_) {
    pieceEvents_ = eventsDone_;
    const uint64_t pieceEnd = bufferBase_ + begin + found;
    while (eventsDone_ < events_.size() && events_[eventsDone_].offset < pieceEnd) ++eventsDone_;
  }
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
