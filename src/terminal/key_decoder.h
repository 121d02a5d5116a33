#pragma once
// Turns the bytes a terminal sends into PC key codes (scan code high, character low), and
// mouse reports into mouse events. A pure object: bytes and the time they arrived go in, key
// codes and events come out; the only clock it knows is the one its caller passes.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "document/utf8.h"
#include "terminal/console.h"

namespace drusel {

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
  // While mouse reports are asked for, a report that has begun (CSI <, or CSI M) waits this
  // long for each of its next bytes, up to its longest form: the terminal sent it whole, so
  // its tail is never the user's typing, however late a slow link brings it.
  static constexpr std::chrono::milliseconds kMouseReportWait{10000};

  // Takes bytes that arrived at `now`. They count as following whatever is pending, however
  // late they come: only Expire() decides that a wait has run out.
  void Feed(std::string_view bytes, Clock::time_point now);
  // Called when nothing arrived up to `now`: a pending ESC or sequence whose wait has run out
  // becomes its key.
  void Expire(Clock::time_point now);
  // When the pending bytes will be decided by time alone; nothing when none are pending.
  std::optional<Clock::time_point> Deadline() const;

  bool HasKey() const { return !inputs_.empty(); }
  // The next decoded key, oldest first; a mouse report comes as key::kOther, which no
  // command uses.
  std::optional<uint16_t> Next();
  // The next decoded key or mouse report, oldest first.
  std::optional<Input> NextInput();

  // While the terminal was asked for mouse reports, CSI M starts a report of the older form
  // (three bytes follow), which a terminal without the SGR form sends; otherwise CSI M is an
  // unknown key, as some terminals send it for F1.
  void ExpectMouseReports(bool on) { olderReports_ = on; }

  // On: a UTF-8 character comes as the code page 437 character it is
  // (key::CodePageCharacter), or as key::kUntypable when code page 437 lacks it. Off, as
  // the browsing keys want it, every character beyond ASCII is one key::kOther.
  void ReadCodePage437(bool on) { codePage_ = on; }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8Tail, kX10Mouse };

  void Take(uint8_t byte);
  void TakeGround(uint8_t byte);
  void TakeEscape(uint8_t byte);
  void TakeSequence(uint8_t byte);
  void BeginSequence(State state);
  void FinishSequence(uint8_t finalByte);
  void Emit(uint16_t code) { inputs_.push_back(Input::Key(code)); }
  void EmitMouse(MouseEvent event) { inputs_.push_back(Input::Mouse(event)); }
  // A sequence given up before its end: a mouse report's bytes stay a mouse report.
  void EmitUnfinished(bool mouse);
  bool InMouseReport() const;
  void FinishMouseReport(uint8_t finalByte);
  void TakeX10Mouse(uint8_t byte);
  void TakeUtf8Tail(uint8_t byte);
  void EmitCharacter(char32_t codePoint);

  std::deque<Input> inputs_;
  State state_ = State::kGround;
  // ESC came after an ESC: a sequence that follows is pressed with Alt; anything else makes
  // the first ESC the ESC key.
  bool alt_ = false;
  Clock::time_point deadline_{};
  char parameters_[kMaxParameterBytes] = {};
  int parameterLength_ = 0;
  bool overflow_ = false;
  bool intermediate_ = false;
  bool codePage_ = false;
  // The UTF-8 character being read (in kUtf8Tail).
  Utf8Decoder utf8_;
  bool olderReports_ = false;
  // The button and cell bytes of a report of the older form (CSI M and three bytes).
  uint8_t x10Bytes_[3] = {};
  int x10Length_ = 0;
};

}  // namespace drusel
