// Mouse reports through the key decoder: each is one event of its own, whole or split over
// reads, and its bytes never come out as keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace drusel {
namespace {

using Clock = KeyDecoder::Clock;
using Kind = MouseEvent::Kind;

// What came out: a key as its code, an event as "kind@column,row".
std::vector<std::string> Inputs(KeyDecoder& decoder) {
  std::vector<std::string> out;
  while (auto input = decoder.NextInput()) {
    if (!input->IsMouse()) {
      out.push_back("key " + std::to_string(input->keyCode));
      continue;
    }
    const char* kinds[] = {"left", "up", "down", "other"};
    out.push_back(std::string(kinds[static_cast<int>(input->mouse.kind)]) + "@" +
                  std::to_string(input->mouse.column) + "," + std::to_string(input->mouse.row));
  }
  return out;
}

std::vector<std::string> DecodeInPieces(const std::string& bytes, size_t pieceSize,
                                        bool expectingReports = true) {
  KeyDecoder decoder;
  decoder.ExpectMouseReports(expectingReports);
  Clock::time_point t{};
  for (size_t i = 0; i < bytes.size(); i += pieceSize) {
    decoder.Feed(std::string_view(bytes).substr(i, pieceSize), t);
    t += std::chrono::milliseconds(5);
  }
  decoder.Expire(t + std::chrono::hours(1));
  return Inputs(decoder);
}

TEST(MouseReport, EachReportIsOneEventWholeOrSplit) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> inputs;
  } cases[] = {
      {"left press, cells counted from 1", "\x1b[<0;5;3M", {"left@4,2"}},
      {"its release", "\x1b[<0;5;3m", {"other@4,2"}},
      {"wheel up and down", "\x1b[<64;1;1M\x1b[<65;80;25M", {"up@0,0", "down@79,24"}},
      {"right button, Ctrl-click, motion",
       "\x1b[<2;1;1M\x1b[<16;1;1M\x1b[<32;1;1M",
       {"other@0,0", "other@0,0", "other@0,0"}},
      {"a key on each side", "q\x1b[<0;10;10Mq", {"key 4209", "left@9,9", "key 4209"}},
      {"the older form: CSI M and three bytes", "\x1b[M !!\x1b[Majk", {"left@0,0", "down@73,74"}},
      {"an older release", "\x1b[M#qq", {"other@80,80"}},
      {"malformed parameters",
       "\x1b[<0;5M\x1b[<0;5;3;4M\x1b[<0:1;1;1M",
       {"other@0,0", "other@0,0", "other@0,0"}},
      {"huge cells", "\x1b[<0;99999999999;1M", {"other@0,0"}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {c.bytes.size(), size_t{1}, size_t{2}, size_t{3}}) {
      EXPECT_EQ(DecodeInPieces(c.bytes, piece), c.inputs) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(MouseReport, AReportCutShortStaysAMouseEventNotKeys) {
  // A report that stops (its wait runs out) or is broken by a control byte gives one
  // event of nothing, never its digits as keys.
  EXPECT_EQ(DecodeInPieces("\x1b[<0;12", 3), (std::vector<std::string>{"other@0,0"}));
  EXPECT_EQ(DecodeInPieces("\x1b[Mq", 1), (std::vector<std::string>{"other@0,0"}));
  EXPECT_EQ(DecodeInPieces("\x1b[<0;1\rj", 2),
            (std::vector<std::string>{"other@0,0", "key 7181", "key 9322"}));
}

TEST(MouseReport, WithoutReportsAskedForCsiMIsAKeyAndWhatFollowsIsTyped) {
  // Some terminals send CSI M for F1: the keys after it are the user's.
  EXPECT_EQ(DecodeInPieces("\x1b[Mjkq", 1, false),
            (std::vector<std::string>{"key 65535", "key 9322", "key 9579", "key 4209"}));
}

TEST(MouseReport, TheKeyPathSeesAReportAsOneOtherKey) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[<0;5;3M\x1b[<64;5;3M", Clock::time_point{});
  EXPECT_EQ(decoder.Next(), key::kOther);
  EXPECT_EQ(decoder.Next(), key::kOther);
  EXPECT_FALSE(decoder.Next());
}

// While reports are asked for, a report that has begun is read to its end however late its
// tail comes: a slow link that splits it never turns its digits into keys. Without reports
// the old wait stays.
TEST(MouseReport, ASlowTailIsStillTheReport) {
  for (const std::string& head : {std::string("\x1b[<0;5"), std::string("\x1b[M ")}) {
    KeyDecoder decoder;
    decoder.ExpectMouseReports(true);
    Clock::time_point t{};
    decoder.Feed(head, t);
    t += std::chrono::milliseconds(700);
    decoder.Expire(t);
    decoder.Feed(head[2] == '<' ? ";3M" : "%#", t);
    t += std::chrono::seconds(2);
    decoder.Feed("q", t);
    decoder.Expire(t + std::chrono::hours(1));
    EXPECT_EQ(Inputs(decoder), (std::vector<std::string>{"left@4,2", "key 4209"})) << head;
  }
  KeyDecoder plain;
  plain.Feed("\x1b[<0;5", Clock::time_point{});
  EXPECT_EQ(*plain.Deadline(), Clock::time_point{} + KeyDecoder::kSequenceWait);
}

}  // namespace
}  // namespace drusel
