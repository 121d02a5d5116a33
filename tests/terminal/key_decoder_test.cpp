/*
 * Feeds byte strings with made-up arrival times to a KeyDecoder and compares the 16-bit key codes
 * that come out. No clock is read: time enters only through Feed and Expire, so a wait of an hour
 * costs nothing. Decode plays the console's part, and one table of cases serves two tests, as
 * written and cut into pieces. The remaining tests drive decoders directly, for pending waits,
 * random streams and code page 437. In plain key codes the high byte is the PC scan code and the
 * low byte the character, as in 0x1769 for i.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace drusel {
namespace {

using std::chrono::milliseconds;
using Clock = KeyDecoder::Clock;

// A piece of input and the time it arrives, counted from the first piece.
struct Piece {
  std::string bytes;
  int atMs = 0;
};

// Feeds the pieces as the terminal console does: when a wait runs out before the next piece
// arrives, the decoder is told so first; after the last piece all waits run out.
std::vector<uint16_t> Decode(const std::vector<Piece>& pieces) {
  KeyDecoder decoder;
  const Clock::time_point start{};
  for (const Piece& piece : pieces) {
    Clock::time_point at = start + milliseconds(piece.atMs);
    // A deadline equal to the arrival time counts as run out. With ESC at 0 and "[A" at 26 ms the
    // wait is over, so Expire releases the ESC key and the two bytes are then typed characters,
    // 0x1A5B and 0x1E41; at 24 ms the deadline is still ahead and the three bytes join into cursor
    // up, 0x4800.
    if (auto deadline = decoder.Deadline(); deadline && *deadline <= at) decoder.Expire(at);
    decoder.Feed(piece.bytes, at);
  }
  // Settles a trailing ESC or unfinished sequence, which would otherwise stay inside the decoder
  // and be missing from the result.
  decoder.Expire(start + std::chrono::hours(1));
  std::vector<uint16_t> keys;
  while (auto code = decoder.Next()) keys.push_back(*code);
  return keys;
}

std::vector<uint16_t> DecodeAtOnce(const std::string& bytes) { return Decode({{bytes, 0}}); }

struct Case {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<uint16_t> keys;
};

const std::string kCsi = "\x1b[";
const std::string kSs3 = "\x1bO";

// Where a literal is broken after an escape, as in "\x1b" "C", the next character is a hex digit
// that would be taken into the escape. The second parameter of a CSI sequence is 1 plus the
// modifier bits (Shift 1, Alt 2, Ctrl 4): "1;5A" is Ctrl with cursor up, "1;3A" is Alt with it,
// and "1;7A" is both.
const std::vector<Case>& Cases() {
  // Built at the first call, when the tests already run and the prefix strings above have been
  // initialised.
  static const std::vector<Case> cases = {
      {"lone ESC", {{"\x1b", 0}}, {key::kEscape}},
      {"ESC then a sequence just inside the wait", {{"\x1b", 0}, {"[A", 24}}, {0x4800}},
      {"ESC then a sequence just past the wait",
       {{"\x1b", 0}, {"[A", 26}},
       {key::kEscape, 0x1A5B, 0x1E41}},
      {"two lone ESC", {{"\x1b", 0}, {"\x1b", 100}}, {key::kEscape, key::kEscape}},
      {"CR and LF", {{"\r\n", 0}}, {0x1C0D, 0x1C0A}},
      {"cursor keys",
       {{kCsi + "A" + kCsi + "B" + kCsi + "C" + kCsi + "D", 0}},
       {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"cursor keys in application mode",
       {{kSs3 + "A" + kSs3 + "B" + kSs3 + "C" + kSs3 + "D", 0}},
       {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"Home aliases",
       {{kCsi + "H" + kSs3 + "H" + kCsi + "1~" + kCsi + "7~", 0}},
       {0x4700, 0x4700, 0x4700, 0x4700}},
      {"End aliases",
       {{kCsi + "F" + kSs3 + "F" + kCsi + "4~" + kCsi + "8~", 0}},
       {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
      {"PgUp PgDn Insert Delete",
       {{kCsi + "5~" + kCsi + "6~" + kCsi + "2~" + kCsi + "3~", 0}},
       {0x4900, 0x5100, 0x5200, 0x5300}},
      {"F1-F4 by SS3",
       {{kSs3 + "P" + kSs3 + "Q" + kSs3 + "R" + kSs3 + "S", 0}},
       {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"F1-F12 by number",
       {{kCsi + "11~" + kCsi + "12~" + kCsi + "13~" + kCsi + "14~" + kCsi + "15~" + kCsi + "17~" +
             kCsi + "18~" + kCsi + "19~" + kCsi + "20~" + kCsi + "21~" + kCsi + "23~" + kCsi +
             "24~",
         0}},
       {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500,
        0x8600}},
      {"F1-F5 on the Linux console",
       {{kCsi + "[A" + kCsi + "[B" + kCsi + "[C" + kCsi + "[D" + kCsi + "[E", 0}},
       {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
      {"Shift changes nothing",
       {{kCsi + "1;2A" + kCsi + "6;2~" + kCsi + "1;2P" + kCsi + "1;2H", 0}},
       {0x4800, 0x5100, 0x3B00, 0x4700}},
      {"Ctrl variants",
       {{kCsi + "1;5D" + kCsi + "1;5C" + kCsi + "1;5H" + kCsi + "1;5F" + kCsi + "5;5~" + kCsi +
             "6;5~" + kCsi + "1;5A" + kCsi + "1;5B",
         0}},
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600, 0x8D00, 0x9100}},
      {"Alt variants",
       {{kCsi + "1;3H" + kCsi + "1;3A" + kCsi + "5;3~" + kCsi + "1;3D" + kCsi + "1;3C" + kCsi +
             "1;3F" + kCsi + "1;3B" + kCsi + "6;3~",
         0}},
       {0x9700, 0x9800, 0x9900, 0x9B00, 0x9D00, 0x9F00, 0xA000, 0xA100}},
      {"Ctrl-Alt has no PC code", {{kCsi + "1;7A", 0}}, {key::kOther}},
      {"application keypad digits",
       {{kSs3 + "x" + kSs3 + "r" + kSs3 + "t" + kSs3 + "v" + kSs3 + "w" + kSs3 + "y" + kSs3 + "q" +
             kSs3 + "s",
         0}},
       {0x4838, 0x5032, 0x4B34, 0x4D36, 0x4737, 0x4939, 0x4F31, 0x5133}},
      {"printable characters", {{"icI8 ", 0}}, {0x1769, 0x2E63, 0x1749, 0x0938, 0x3920}},
      {"control keys", {{"\x01\x1a\t\x08\x7f", 0}}, {0x1E01, 0x2C1A, 0x0F09, 0x0E08, 0x0E08}},
      {"ESC then a character is Alt",
       {{"\x1bi\x1b"
         "C",
         0}},
       {0x1700, 0x2E00}},
      {"ESC ESC then a sequence is Alt with that key", {{"\x1b\x1b[A", 0}}, {0x9800}},
      {"ESC ESC in one read is two ESC keys", {{"\x1b\x1b", 0}}, {key::kEscape, key::kEscape}},
      {"three ESC in one read", {{"\x1b\x1b\x1b", 0}}, {key::kEscape, key::kEscape, key::kEscape}},
      {"ESC ESC then a character is ESC, then Alt with it",
       {{"\x1b\x1bi", 0}},
       {key::kEscape, 0x1700}},
      {"ESC ESC then a control byte is ESC, then Alt with it",
       {{"\x1b\x1b\r", 0}},
       {key::kEscape, key::kOther}},
      {"ESC [ alone is Alt-[", {{"\x1b[", 0}}, {0x1A00}},
      {"ESC O alone is Alt-O", {{"\x1bO", 0}}, {0x1800}},
      {"a sequence split with a long gap", {{"\x1b[", 0}, {"A", 300}}, {0x4800}},
      {"a sequence that never ends is given up",
       {{"\x1b[1;", 0}, {"A", 600}},
       {key::kOther, 0x1E41}},
      {"unknown numbered key", {{kCsi + "9999~", 0}}, {key::kOther}},
      {"bracketed paste markers",
       {{kCsi + "200~x" + kCsi + "201~", 0}},
       {key::kOther, 0x2D78, key::kOther}},
      {"private and sub-parameter sequences",
       {{kCsi + "?1;2c" + kCsi + "1:2A", 0}},
       {key::kOther, key::kOther}},
      {"ESC inside a sequence starts the next", {{"\x1b[1\x1b[B", 0}}, {key::kOther, 0x5000}},
      {"8-bit CSI",
       {{"\x9b"
         "A",
         0}},
       {key::kOther, 0x1E41}},
      {"a UTF-8 character is one key", {{"\xc3\xa9i", 0}}, {key::kOther, 0x1769}},
      {"broken UTF-8", {{"\xe2\x82i\xff\x80", 0}}, {key::kOther, 0x1769, key::kOther, key::kOther}},
  };
  return cases;
}

TEST(KeyDecoder, DecodesTheKeyTable) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Decode(c.pieces), c.keys) << c.name;
  }
}

// Sequences arriving in pieces, at any split point and byte by byte 5 ms apart, give the same
// keys as when they arrive in one read (for the cases that do not hinge on timing).
TEST(KeyDecoder, SplitInputGivesTheSameKeys) {
  for (const Case& c : Cases()) {
    // A case of several pieces states its own gaps, which cutting it again would change.
    if (c.pieces.size() != 1) continue;
    const std::string& bytes = c.pieces[0].bytes;
    for (size_t split = 1; split < bytes.size(); ++split) {
      // Both halves arrive at time 0, so no wait can run out between them. Neither half is ever
      // empty; a one-byte case has no split point and goes through the trickle alone.
      EXPECT_EQ(Decode({{bytes.substr(0, split), 0}, {bytes.substr(split), 0}}), c.keys)
          << c.name << " split at " << split;
    }
    std::vector<Piece> trickle;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Only the gap between bytes may count, not the total: the 60 bytes of the F1-F12 case take
      // 295 ms, far longer than the wait after an ESC, yet each byte comes 5 ms after the last.
      trickle.push_back({bytes.substr(i, 1), static_cast<int>(i) * 5});
    }
    EXPECT_EQ(Decode(trickle), c.keys) << c.name << " byte by byte";
  }
}

TEST(KeyDecoder, HugeSequenceIsSwallowedWhole) {
  // The digits form one number too large for an integer type. The sequence must still run to its
  // final byte A and give one key, with the i after it typed as usual.
  std::string bytes = kCsi + std::string(10000, '1') + "A" + "i";
  EXPECT_EQ(DecodeAtOnce(bytes), (std::vector<uint16_t>{key::kOther, 0x1769}));

  // Also when it trickles in across many reads, and with intermediates among its bytes.
  std::vector<Piece> pieces = {{kCsi, 0}};
  // Runs of 100 bytes alternate between the intermediate $ and the parameter separator. Parameters
  // after an intermediate are out of order, but the sequence goes on to its final ~, so only the c
  // behind that is typed.
  for (int i = 0; i < 100; ++i) pieces.push_back({std::string(100, i % 2 ? ';' : '$'), 0});
  pieces.push_back({"~c", 0});
  EXPECT_EQ(Decode(pieces), (std::vector<uint16_t>{key::kOther, 0x2E63}));
}

TEST(KeyDecoder, ReportsTheWaitThatIsPending) {
  KeyDecoder decoder;
  Clock::time_point t0{};
  EXPECT_FALSE(decoder.Deadline());
  decoder.Feed("\x1b", t0);
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), t0 + KeyDecoder::kEscapeWait);
  // One millisecond before the deadline the ESC must still be held back.
  decoder.Expire(t0 + KeyDecoder::kEscapeWait - milliseconds(1));
  EXPECT_FALSE(decoder.HasKey());
  // The bracket turns the ESC into the start of a sequence, so the longer wait applies, counted
  // from this byte and not from the ESC.
  decoder.Feed("[", t0 + milliseconds(10));
  EXPECT_EQ(*decoder.Deadline(), t0 + milliseconds(10) + KeyDecoder::kSequenceWait);
  decoder.Feed("B", t0 + milliseconds(11));
  EXPECT_FALSE(decoder.Deadline());
  // One key and then nothing: the ESC and the bracket were used up by the sequence.
  EXPECT_EQ(decoder.Next(), 0x5000);
  EXPECT_FALSE(decoder.Next());
}

// Only the wait after a lone ESC, or two ESC bytes together, yield the ESC key: no other
// byte stream fed without a pause can end the program, whatever it holds; and how it is
// split does not change its keys.
TEST(KeyDecoder, RandomStreamsNeverYieldEscapeAndSplitAlike) {
  // The fixed seed gives the same streams in each run, so a failing round can be repeated.
  std::mt19937 random(7);
  // ESC and [ stand in it twice and are drawn more often, which makes sequences and broken
  // sequences common.
  const std::string alphabet = "\x1b\x1b[O;0123456789~ABCDHFPZ[\x9b\xc3\xa9\x80\x01\x18\r";
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    int length = static_cast<int>(random() % 40) + 1;
    for (int i = 0; i < length; ++i) {
      // About one byte in four is drawn from all 256 values, zero included; the rest come from the
      // alphabet.
      bytes.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                        : alphabet[random() % alphabet.size()]);
    }
    KeyDecoder whole;
    KeyDecoder split;
    // Time stands still and Expire is not called, so an ESC at the very end of a stream stays
    // pending in both decoders and yields no key.
    whole.Feed(bytes, Clock::time_point{});
    for (size_t i = 0; i < bytes.size();) {
      size_t n = std::min(bytes.size() - i, static_cast<size_t>(random() % 5 + 1));
      split.Feed(bytes.substr(i, n), Clock::time_point{});
      i += n;
    }
    std::vector<uint16_t> a;
    std::vector<uint16_t> b;
    while (auto code = whole.Next()) a.push_back(*code);
    while (auto code = split.Next()) b.push_back(*code);
    EXPECT_EQ(a, b) << "round " << round;
    // Two ESC bytes in a row may yield ESC keys, so such a stream is compared above but left out
    // of the check below.
    if (bytes.find("\x1b\x1b") != std::string::npos) continue;
    for (uint16_t code : a) EXPECT_NE(code, key::kEscape) << "round " << round;
  }
}

// Asked for them, the characters typed beyond ASCII come as the code page 437 character
// each is, or as untypable when code page 437 lacks it; a broken one is untypable and the
// byte after it is read afresh.
TEST(KeyDecoder, CharactersBeyondAsciiAsCodePage437WhenAskedFor) {
  const struct Typed {
    const char* bytes;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"\xc3\xa9", {key::CodePageCharacter(0x82)}},                                        // é
      {"\xc3\x9c\xc3\x9f", {key::CodePageCharacter(0x9A), key::CodePageCharacter(0xE1)}},  // Ü ß
      {"\xe2\x94\x80", {key::CodePageCharacter(0xC4)}},                                    // ─
      {"\xe2\x82\xac", {key::kUntypable}},  // € is no code page 437 character
      {"\xe2\x98\xba", {key::kUntypable}},  // ☺ is 0x01, a control byte
      {"\xc3i", {key::kUntypable, key::Typed('i')}},
      {"\x80"
       "a",
       {key::kUntypable, key::Typed('a')}},
  };
  for (const Typed& c : cases) {
    // Byte by byte, then whole: the longest entry has 4 bytes, so a piece of 8 takes in all of it.
    for (size_t piece : {size_t{1}, size_t{8}}) {
      KeyDecoder decoder;
      // Without this call the same é comes out as key::kOther, as the table of cases shows.
      decoder.ReadCodePage437(true);
      const std::string bytes = c.bytes;
      for (size_t i = 0; i < bytes.size(); i += piece) {
        // Expire is not called afterwards, so each key has to follow from the bytes alone, the
        // broken characters included.
        decoder.Feed(std::string_view(bytes).substr(i, piece), Clock::time_point{});
      }
      std::vector<uint16_t> keys;
      while (auto code = decoder.Next()) keys.push_back(*code);
      EXPECT_EQ(keys, c.keys) << c.bytes << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace drusel
