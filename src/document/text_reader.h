#pragma once
// The reading layer under the loader: turns the bytes of a document file into the pieces the
// parser is handed. Carriage returns are dropped wherever they stand, the first Ctrl-Z ends
// the file, and a piece is the characters up to and including the next newline, but never
// more than 298 of them. The bytes come from one untranslated read after another, in large
// chunks, from a descriptor or from memory. A piece is handed over where it stands in the
// reader's buffer: what is left of a chunk when it runs out (less than a piece) moves to the
// buffer's front before the next chunk is read behind it, so no piece is ever copied.
//
// A document whose first lines declare UTF-8 (see document/utf8_conversion.h) is turned into
// code page 437 as it is read: the carriage returns and the Ctrl-Z are found in its bytes,
// the pieces are cut from the characters it becomes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/failure.h"
#include "document/utf8_conversion.h"

namespace drusel {

inline constexpr size_t kPieceLimit = 298;

// Opens a document for reading without blocking; -1 when it cannot be opened or is not a
// regular file (a folder, a FIFO or a device would hang or fail the load), with the open
// failure (FailureKind::kOpen, the name and the system's reason) in *failure when it is given.
int OpenDocumentFile(const char* name, Failure* failure = nullptr);

// Where a reader can keep what it reads instead of its own buffer: one region that grows and
// never drops what was read, so every piece stays where it was read.
class TextRegion {
 public:
  virtual ~TextRegion() = default;
  // Read once for every piece, so it is no virtual call.
  char* Bytes() const { return bytes_; }
  // The bytes free behind the first end bytes.
  virtual size_t Room(size_t end) const = 0;
  // At least room bytes free behind the first end bytes; Bytes() may move. Throws when the
  // region cannot grow.
  virtual void MakeRoom(size_t end, size_t room) = 0;
  // The first end bytes now hold what was read.
  virtual void Filled(size_t end) = 0;
  // What the reader expects to read in all, as far as it knows before it starts.
  virtual void Expect(size_t /*bytes*/) {}
  // Before more is read: the bytes up to begin have been handed over, [begin, end) not yet.
  // The region may move the bytes not handed over further down; returns where they begin.
  virtual size_t Compact(size_t begin, size_t /*end*/) { return begin; }

 protected:
  // Where the bytes stand: the region sets it whenever they move.
  char* bytes_ = nullptr;
};

class TextReader {
 public:
  enum class Result { kPiece, kEnd, kError };

  // Reads the descriptor from where it stands; the descriptor stays the caller's.
  explicit TextReader(int descriptor);
  // Reads the bytes, which must outlive the reader.
  explicit TextReader(std::string_view bytes);
  // The same, keeping what is read in region rather than in a buffer of the reader's.
  TextReader(int descriptor, TextRegion& region);
  TextReader(std::string_view bytes, TextRegion& region);

  // The next piece, copied into piece (room for kPieceLimit characters; no terminator is
  // added) with its length. kEnd when the file has ended, kError when it cannot be read.
  Result Next(char* piece, size_t& length);

  // The same piece in place: piece points into the reader's buffer (or its region) and
  // piece[length] is a NUL the reader put there. The caller may change the piece's
  // characters until the next call, and in a region for good.
  Result NextInPlace(char*& piece, size_t& length);

  // After kError: the system's reason.
  std::string ReadError() const;

  // False while no NUL byte has been read: then no piece holds one, and its length is also
  // the length of its NUL-terminated text.
  bool MayHoldNul() const { return sawNul_; }

  // The first "@" of the last piece, or null when it holds none. Most pieces hold none: one
  // search runs on past them to the next "@", instead of one search in every piece.
  const char* FirstAt() const { return firstAt_; }

  // Whether the document declares UTF-8; known once the first piece has been read.
  bool DeclaredUtf8() const { return utf8_; }

  // Asks for what the author's check reports: what the conversion did to the characters of
  // each piece, and what a Ctrl-Z leaves unread. Called before the first piece.
  void WatchForFindings() { watching_ = true; }

  // With WatchForFindings: the characters of the last piece that code page 437 lacks and
  // the invalid bytes that became '?', in the order they stand.
  std::span<const Utf8Event> PieceEvents() const {
    return std::span<const Utf8Event>(events_).subspan(pieceEvents_, eventsDone_ - pieceEvents_);
  }

  // A Ctrl-Z that ended the file before its end, with WatchForFindings, once every piece has
  // been read: its file line, whether its line goes on after it, and how many lines of the
  // file follow its line. Nothing when only line ends (or nothing) followed it: lines that
  // hold nothing, or only carriage returns, are no text left unread.
  struct EndByte {
    int32_t line;
    bool restOfLine;
    int32_t linesAfter;
  };
  std::optional<EndByte> EndByteFound() const;

  // The file line of the last piece, counted from 1.
  int32_t Line() const { return line_; }
  // Whether the last piece goes on with a line that an earlier piece began.
  bool Continues() const { return continues_; }

 private:
  void Refill();
  // Where the first newline in [from, limit) stands, or limit; both within what the last
  // refill marked.
  size_t NextLineEnd(size_t from, size_t limit) const;
  size_t ReadSome(char* into, size_t room);
  char* Buffer() { return region_ != nullptr ? region_->Bytes() : buffer_.get(); }
  // Reads one chunk into room bytes at into, cut at the first Ctrl-Z, carriage returns
  // dropped; returns the bytes kept.
  size_t ReadChunk(char* into, size_t room);
  // Counts the lines that a Ctrl-Z leaves unread: the rest of the chunk, then the rest of
  // the source.
  void CountUnread(const char* rest, size_t length);
  // Turns the reader to UTF-8 for a document that declares it; chunk holds the first chunk's
  // got bytes, which are converted in its place.
  size_t StartUtf8(size_t got);

  int descriptor_ = -1;
  std::string_view bytes_;
  TextRegion* region_ = nullptr;
  // The unread bytes are [begin_, end_) of buffer_ (or the region); the byte at begin_ was
  // saved in held_ when the last piece's NUL was written over it.
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  char held_ = 0;
  bool holding_ = false;
  bool finished_ = false;  // the source has ended or a Ctrl-Z was met
  bool failed_ = false;
  int readError_ = 0;
  bool sawNul_ = false;
  // Where the next "@" at or after the last piece's start stands in the buffer (end_ when
  // there is none); found anew after a refill.
  size_t nextAt_ = 0;
  bool nextAtKnown_ = false;
  // The newlines of the unread bytes: bit i of lineEnds_ stands for the byte at
  // lineEndsFrom_ + i, up to end_. Marked anew by each refill, which the bytes do not move
  // between.
  std::vector<uint64_t> lineEnds_;
  size_t lineEndsFrom_ = 0;
  const char* firstAt_ = nullptr;
  int32_t line_ = 0;
  bool atLineStart_ = true;
  bool continues_ = false;

  // The document's coding, decided by its first chunk. A UTF-8 document's bytes are read
  // into raw_ and converted into buffer_, which then has room for the longer conversion.
  bool started_ = false;
  bool utf8_ = false;
  std::unique_ptr<char[]> raw_;
  Utf8Converter converter_;
  // The offset in the converted text of buffer_[0].
  uint64_t bufferBase_ = 0;

  bool watching_ = false;
  std::vector<Utf8Event> events_;
  size_t pieceEvents_ = 0;  // the first event of the last piece
  size_t eventsDone_ = 0;   // the first event after it
  // What a Ctrl-Z left unread, counted while watching.
  bool endByteSeen_ = false;
  bool unreadNewline_ = false;  // the Ctrl-Z's line has ended
  bool restOfLine_ = false;
  bool unreadLineOpen_ = false;  // a line after it has begun and not ended
  bool unreadText_ = false;      // a byte after it is neither a line end nor a carriage return
  int32_t unreadLines_ = 0;
};

}  // namespace drusel
