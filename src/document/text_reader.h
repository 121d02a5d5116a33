#pragma once
// The reading layer under the loader: turns the bytes of a document file into the pieces the
// parser is handed. Carriage returns are dropped wherever they stand, the first Ctrl-Z ends
// the file, and a piece is the characters up to and including the next newline, but never
// more than 298 of them. The bytes come from one untranslated read after another, in large
// chunks, from a descriptor or from memory. A piece is handed over where it stands in the
// reader's buffer: what is left of a chunk when it runs out (less than a piece) moves to the
// buffer's front before the next chunk is read behind it, so no piece is ever copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace drusel {

inline constexpr size_t kPieceLimit = 298;

// Opens a document for reading without blocking; -1 when it cannot be opened or is not a
// regular file (a folder, a FIFO or a device would hang or fail the load).
int OpenDocumentFile(const char* name);

class TextReader {
 public:
  enum class Result { kPiece, kEnd, kError };

  // Reads the descriptor from where it stands; the descriptor stays the caller's.
  explicit TextReader(int descriptor);
  // Reads the bytes, which must outlive the reader.
  explicit TextReader(std::string_view bytes);

  // The next piece, copied into piece (room for kPieceLimit characters; no terminator is
  // added) with its length. kEnd when the file has ended, kError when it cannot be read.
  Result Next(char* piece, size_t& length);

  // The same piece in place: piece points into the reader's buffer and piece[length] is a
  // NUL the reader put there. The caller may change the piece's characters until the next
  // call.
  Result NextInPlace(char*& piece, size_t& length);

  // False while no NUL byte has been read: then no piece holds one, and its length is also
  // the length of its NUL-terminated text.
  bool MayHoldNul() const { return sawNul_; }

  // The first "@" of the last piece, or null when it holds none. Most pieces hold none: one
  // search runs on past them to the next "@", instead of one search in every piece.
  const char* FirstAt() const { return firstAt_; }

  // The file line of the last piece, counted from 1.
  int32_t Line() const { return line_; }
  // Whether the last piece goes on with a line that an earlier piece began.
  bool Continues() const { return continues_; }

 private:
  void Refill();
  size_t ReadSome(char* into, size_t room);

  int descriptor_ = -1;
  std::string_view bytes_;
  // The unread bytes are [begin_, end_) of buffer_; the byte at begin_ was saved in held_
  // when the last piece's NUL was written over it.
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  char held_ = 0;
  bool holding_ = false;
  bool finished_ = false;  // the source has ended or a Ctrl-Z was met
  bool failed_ = false;
  bool sawNul_ = false;
  // Where the next "@" at or after the last piece's start stands in the buffer (end_ when
  // there is none); found anew after a refill.
  size_t nextAt_ = 0;
  bool nextAtKnown_ = false;
  const char* firstAt_ = nullptr;
  int32_t line_ = 0;
  bool atLineStart_ = true;
  bool continues_ = false;
};

}  // namespace drusel
