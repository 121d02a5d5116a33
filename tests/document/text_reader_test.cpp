// The reading layer: the pieces it hands on, whatever the file holds.

#include "document/text_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace drusel {
namespace {

// Reads byte strings and files through TextReader and compares the pieces it hands out with
// hand-written lists or with ReferencePieces, a second implementation of the same rules. The
// Pieces helpers drain a reader through Next into vectors, while one test drives NextInPlace
// directly and overwrites each piece it gets. The remaining tests cover line counting,
// descriptors, the files that OpenDocumentFile refuses and a read that fails.
std::vector<std::string> Pieces(TextReader& reader) {
  std::vector<std::string> pieces;
  char piece[kPieceLimit];
  size_t length = 0;
  while (reader.Next(piece, length) == TextReader::Result::kPiece) {
    pieces.emplace_back(piece, length);
  }
  return pieces;
}

std::vector<std::string> Pieces(std::string_view bytes) {
  TextReader reader(bytes);
  return Pieces(reader);
}

TEST(TextReader, Pieces) {
  using Strings = std::vector<std::string>;
  const std::string x298(298, 'x');
  struct Case {
    std::string bytes;
    Strings pieces;
  };
  // The limit counts kept bytes, newline included: 297 x's and a newline fill one piece of 298,
  // even with a carriage return between them, while 298 x's push the newline into a piece of its
  // own. Literals are split after \x1a where a following a or b would be read as another hex
  // digit.
  const std::vector<Case> cases = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\rb\r\r\n\r", {"ab\n"}},
      {"a\nb", {"a\n", "b"}},
      {"\n\n", {"\n", "\n"}},
      {"a\n\x1a"
       "b\n",
       {"a\n"}},
      {"\x1a"
       "a\n",
       {}},
      {"a\x1a\n", {"a"}},
      {std::string(300, 'x') + "\n", {x298, "xx\n"}},
      {x298 + "\n", {x298, "\n"}},
      {std::string(297, 'x') + "\n", {std::string(297, 'x') + "\n"}},
      {std::string(297, 'x') + "\r\n", {std::string(297, 'x') + "\n"}},
      {std::string("a\0b\nc\n", 6), {std::string("a\0b\n", 4), "c\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 20)));
    EXPECT_EQ(Pieces(c.bytes), c.pieces);
  }
}

TEST(TextReader, CountsFileLinesAndContinuations) {
  const std::string bytes = "a\n" + std::string(600, 'x') + "\nb";
  TextReader reader(bytes);
  struct Expected {
    size_t length;
    int32_t line;
    bool continues;
  };
  const std::vector<Expected> expected = {
      {2, 1, false}, {298, 2, false}, {298, 2, true}, {5, 2, true}, {1, 3, false}};
  char piece[kPieceLimit];
  size_t length = 0;
  for (const Expected& e : expected) {
    ASSERT_EQ(reader.Next(piece, length), TextReader::Result::kPiece);
    EXPECT_EQ(length, e.length);
    EXPECT_EQ(reader.Line(), e.line);
    EXPECT_EQ(reader.Continues(), e.continues);
  }
  EXPECT_EQ(reader.Next(piece, length), TextReader::Result::kEnd);
  // Asking again after the end must give the end again.
  EXPECT_EQ(reader.Next(piece, length), TextReader::Result::kEnd);
}

// The reading rules written the plain way, over the whole file at once.
std::vector<std::string> ReferencePieces(const std::string& bytes) {
  // Carriage returns go before the cutting, so they never count towards a piece's length.
  std::string clean;
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') clean += c;
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : clean) {
    piece += c;
    if (c == '\n' || piece.size() == kPieceLimit) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Files of several chunks, with lines and carriage returns across the chunk boundaries.
TEST(TextReader, LargeFilesReadAsTheRulesSay) {
  // The fixed seed gives the same files on every run, so a failing round can be repeated.
  std::mt19937 random(20240601);
  for (int round = 0; round < 4; ++round) {
    std::string bytes;
    while (bytes.size() < 600 * 1024) {
      // Lengths run from 0 to 699, so a line may be empty, fit one piece or need up to three.
      size_t length = random() % 700;
      for (size_t i = 0; i < length; ++i) {
        const auto pick = static_cast<unsigned>(random() % 40);
        bytes += pick == 0 ? '\r' : static_cast<char>('a' + pick % 26);
      }
      bytes += random() % 3 == 0 ? "\r\n" : "\n";
    }
    // The pieces must stop at this byte, dropping the last 5000 bytes of the file.
    if (round == 3) bytes[bytes.size() - 5000] = '\x1a';
    SCOPED_TRACE(round);
    EXPECT_EQ(Pieces(bytes), ReferencePieces(bytes));
  }
}

// In place, over several chunks: each piece as the rules say and NUL-terminated, whatever the
// caller wrote over the piece before; what the reader says a piece holds is what it holds.
TEST(TextReader, PiecesInPlaceSayWhatTheyHold) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 3; ++round) {
    std::string bytes;
    while (bytes.size() < 400 * 1024) {
      // Lines of the first round stay under 80 bytes and are never cut; later rounds reach 399 and
      // pass the limit.
      size_t length = random() % (round == 0 ? 80 : 400);
      for (size_t i = 0; i < length; ++i) {
        const auto pick = static_cast<unsigned>(random() % 300);
        // Markup on a line now and then; NUL bytes only in the second half of a round.
        bytes += pick == 0                                ? '\r'
                 : pick == 1                              ? '@'
                 : pick == 2 && bytes.size() > 200 * 1024 ? '\0'
                                                          : static_cast<char>('a' + pick % 26);
      }
      bytes += "\n";
    }
    SCOPED_TRACE(round);
    const std::vector<std::string> expected = ReferencePieces(bytes);
    TextReader reader(bytes);
    char* piece = nullptr;
    size_t length = 0;
    size_t count = 0;
    while (reader.NextInPlace(piece, length) == TextReader::Result::kPiece) {
      // Stops before expected is indexed past its end if the reader hands on too many pieces.
      ASSERT_LT(count, expected.size());
      const std::string& want = expected[count++];
      ASSERT_EQ(std::string(piece, length), want);
      ASSERT_EQ(piece[length], '\0');
      const size_t at = want.find('@');
      ASSERT_EQ(reader.FirstAt(), at != std::string::npos ? piece + at : nullptr);
      // Checked one way only: the reader may answer true for a piece without a NUL, but must not
      // miss one.
      if (want.find('\0') != std::string::npos) {
        ASSERT_TRUE(reader.MayHoldNul());
      }
      // Leftover '@' bytes would show up in the next FirstAt if the reader looked at old text.
      std::fill(piece, piece + length, '@');
    }
    // Catches a reader that stops early, which the loop alone would accept.
    EXPECT_EQ(count, expected.size());
    EXPECT_TRUE(reader.MayHoldNul());
  }
}

TEST(TextReader, ReadsADescriptorLikeBytes) {
  // A writable array, because mkstemp replaces the X's in place.
  char path[] = "/tmp/drusel_reader_XXXXXX";
  int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  std::string bytes = "one\r\ntwo\n" + std::string(400, 'z') +
                      "\x1a"
                      "gone\n";
  ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(descriptor);

  int file = OpenDocumentFile(path);
  ASSERT_GE(file, 0);
  TextReader reader(file);
  EXPECT_EQ(Pieces(reader), Pieces(bytes));
  close(file);
  unlink(path);
}

TEST(TextReader, OnlyRegularFilesOpen) {
  // Each refusal is the open failure of the name, with the system's reason.
  Failure failure{FailureKind::kLineRecord};
  // The failure starts as another kind, so kOpen here shows that the call filled it in.
  EXPECT_EQ(OpenDocumentFile("/nonexistent/drusel/DRUSEL.DOC", &failure), -1);
  EXPECT_EQ(failure.kind, FailureKind::kOpen);
  EXPECT_EQ(failure.name, "/nonexistent/drusel/DRUSEL.DOC");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));
  EXPECT_EQ(OpenDocumentFile("/tmp", &failure), -1);
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));
  char fifo[] = "/tmp/drusel_fifo_XXXXXX";
  int placeholder = mkstemp(fifo);
  ASSERT_GE(placeholder, 0);
  close(placeholder);
  // mkstemp only supplies an unused name; its file must go, since mkfifo refuses an existing path.
  unlink(fifo);
  ASSERT_EQ(mkfifo(fifo, 0600), 0);
  EXPECT_EQ(OpenDocumentFile(fifo, &failure), -1);  // and returns at once: nobody writes to it
  EXPECT_EQ(failure.reason, "Not a regular file");
  unlink(fifo);
}

TEST(TextReader, ReadErrorIsReported) {
  // A directory opens read-only but read() on it fails, which gives a read error without a damaged
  // file.
  int folder = open("/tmp", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  TextReader reader(folder);
  char piece[kPieceLimit];
  size_t length = 0;
  EXPECT_EQ(reader.Next(piece, length), TextReader::Result::kError);
  close(folder);
}

}  // namespace
}  // namespace drusel
