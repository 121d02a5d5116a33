#pragma once
// Turns the bytes a terminal sends into PC key codes (scan code high, character low). A pure
// object: bytes and the time they arrived go in, key codes come out; the only clock it knows
// is the one its caller passes.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "display/console.h"

namespace drusel {

namespace key {
// A key or sequence that has no PC code here (an unknown escape sequence, a non-ASCII
// character, a bracketed-paste marker). Its scan code and character match no command.
inline constexpr uint16_t kOther = 0xFFFF;
}  // namespace key

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // A lone ESC is the ESC key once this long has passed with nothing after it.
  static constexpr std::chrono::milliseconds kEscapeWait{25};
  // A sequence that has begun (ESC [ or ESC O) but not ended is given up after this long.
  // It is far longer than the escape wait: the terminal sends a sequence in one burst, but a
  // slow link may split it.
  static constexpr std::chrono::milliseconds kSequenceWait{500};
  // Parameter bytes kept of one sequence; the rest is read and dropped, and the sequence is
  // then unknown.
  static constexpr int kMaxParameterBytes = 16;

  // Takes bytes that arrived at `now`. They count as following whatever is pending, however
  // late they come: only Expire() decides that a wait has run out.
  void Feed(std::string_view bytes, Clock::time_point now);
  // Called when nothing arrived up to `now`: a pending ESC or sequence whose wait has run out
  // becomes its key.
  void Expire(Clock::time_point now);
  // When the pending bytes will be decided by time alone; nothing when none are pending.
  std::optional<Clock::time_point> Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  // The next decoded key, oldest first.
  std::optional<uint16_t> Next();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8Tail };

  void Take(uint8_t byte);
  void TakeGround(uint8_t byte);
  void TakeEscape(uint8_t byte);
  void TakeSequence(uint8_t byte);
  void BeginSequence(State state);
  void FinishSequence(uint8_t finalByte);
  void Emit(uint16_t code) { keys_.push_back(code); }

  std::deque<uint16_t> keys_;
  State state_ = State::kGround;
  // ESC came after an ESC: a sequence that follows is pressed with Alt; anything else makes
  // the first ESC the ESC key.
  bool alt_ = false;
  Clock::time_point deadline_{};
  char parameters_[kMaxParameterBytes] = {};
  int parameterLength_ = 0;
  bool overflow_ = false;
  bool intermediate_ = false;
  int utf8Remaining_ = 0;
};

}  // namespace drusel
