#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "document/utf8.h"
#include "document/utf8_conversion.h"

namespace drusel {

namespace {

constexpr uint8_t kEscByte = 0x1B;

using key::Code;
using key::IsPrintable;
using key::Named;
using key::NamedCodes;
using key::PrintableScan;

// The key code of a byte that arrives on its own: a character, or a control key.
uint16_t PlainByteKey(uint8_t byte) {
  if (IsPrintable(byte)) return Code(PrintableScan(byte), byte);
  switch (byte) {
    case 0x00:
      return key::kCtrlAt;
    case 0x08:
      return key::kBackspace;
    case 0x7F:
      return key::kBackspace;  // as most terminals send it
    case 0x09:
      return key::kTab;
    case 0x0A:
      return key::kCtrlEnter;  // LF
    case 0x0D:
      return key::kEnter;  // CR
    case 0x1C:
      return key::kCtrlBackslash;
    case 0x1D:
      return key::kCtrlRightBracket;
    case 0x1E:
      return key::kCtrlCaret;
    case 0x1F:
      return key::kCtrlUnderscore;
    default:
      break;
  }
  if (byte >= 0x01 && byte <= 0x1A) {
    // Ctrl-A to Ctrl-Z: the letter's scan code with the control character.
    return Code(PrintableScan(static_cast<uint8_t>('a' + byte - 1)), byte);
  }
  return key::kOther;
}

// The modifier keys of a sequence, as the terminal numbers them: 1 + (Shift 1, Alt 2,
// Ctrl 4, Meta 8). Shift changes nothing; Meta counts as Alt.
uint16_t WithModifier(Named named, int modifier, bool alt) {
  if (named == Named::kNone || modifier < 1 || modifier > 16) return key::kOther;
  int bits = modifier - 1;
  bool ctrl = (bits & 4) != 0;
  alt = alt || (bits & (2 | 8)) != 0;
  const NamedCodes& codes = key::CodesOf(named);
  if (ctrl && alt) return key::kOther;
  if (ctrl) return codes.ctrl;
  if (alt) return codes.alt;
  return codes.plain;
}

// The key of a final letter after CSI or SS3 (arrows, Home, End, F1-F4).
Named LetterKey(uint8_t finalByte) {
  switch (finalByte) {
    case 'A':
      return Named::kUp;
    case 'B':
      return Named::kDown;
    case 'C':
      return Named::kRight;
    case 'D':
      return Named::kLeft;
    case 'H':
      return Named::kHome;
    case 'F':
      return Named::kEnd;
    case 'P':
      return Named::kF1;
    case 'Q':
      return Named::kF2;
    case 'R':
      return Named::kF3;
    case 'S':
      return Named::kF4;
    default:
      return Named::kNone;
  }
}

// The key of CSI n ~: the editing keys and the function keys, with their aliases folded.
Named TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Named::kHome;
    case 4:
    case 8:
      return Named::kEnd;
    case 2:
      return Named::kInsert;
    case 3:
      return Named::kDelete;
    case 5:
      return Named::kPageUp;
    case 6:
      return Named::kPageDown;
    case 11:
      return Named::kF1;
    case 12:
      return Named::kF2;
    case 13:
      return Named::kF3;
    case 14:
      return Named::kF4;
    case 15:
      return Named::kF5;
    case 17:
      return Named::kF6;
    case 18:
      return Named::kF7;
    case 19:
      return Named::kF8;
    case 20:
      return Named::kF9;
    case 21:
      return Named::kF10;
    case 23:
      return Named::kF11;
    case 24:
      return Named::kF12;
    default:
      return Named::kNone;  // also the paste markers 200 and 201
  }
}

// The keypad in application mode (SS3 j to y, SS3 M), as the PC reports it with Num Lock on.
uint16_t KeypadKey(uint8_t finalByte) {
  switch (finalByte) {
    case 'M':
      return key::kKeypadEnter;
    case 'j':
      return key::kKeypadStar;
    case 'k':
      return key::kKeypadPlus;
    case 'm':
      return key::kKeypadMinus;
    case 'n':
      return key::kKeypadPoint;
    case 'o':
      return key::kKeypadSlash;
    case 'p':
      return key::kKeypadDigits[0];
    case 'q':
      return key::kKeypadDigits[1];
    case 'r':
      return key::kKeypadDigits[2];
    case 's':
      return key::kKeypadDigits[3];
    case 't':
      return key::kKeypadDigits[4];
    case 'u':
      return key::kKeypadDigits[5];
    case 'v':
      return key::kKeypadDigits[6];
    case 'w':
      return key::kKeypadDigits[7];
    case 'x':
      return key::kKeypadDigits[8];
    case 'y':
      return key::kKeypadDigits[9];
    default:
      return 0;
  }
}

// The numbers of a parameter string "n;m"; false when it holds anything else (private
// markers, sub-parameters).
struct Parameters {
  int values[2] = {0, 0};
  int count = 0;
};

bool ParseParameters(std::string_view text, Parameters& parameters) {
  constexpr int kCap = 100000;
  if (text.empty()) return true;
  int value = 0;
  int index = 0;
  for (char c : text) {
    if (c == ';') {
      if (index < 2) parameters.values[index] = value;
      ++index;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kCap) value = kCap;
    } else {
      return false;
    }
  }
  if (index < 2) parameters.values[index] = value;
  parameters.count = index + 1;
  return parameters.count <= 2;
}

// Cells further out than this are not on any terminal the program draws on.
constexpr int kMaxReportedCell = 0xFFFF;

// The event of a report: the button number as the terminal codes it (0 left, 64 and 65 the
// wheel; 4, 8 and 16 add Shift, Alt and Ctrl, 32 motion) and the cell counted from 1.
MouseEvent MouseEventOf(int button, int column, int row, bool pressed) {
  MouseEvent event;
  if (column < 1 || row < 1 || column > kMaxReportedCell || row > kMaxReportedCell) return event;
  event.column = static_cast<uint16_t>(column - 1);
  event.row = static_cast<uint16_t>(row - 1);
  if (pressed && button == 0) event.kind = MouseEvent::Kind::kLeftPress;
  if (pressed && button == 64) event.kind = MouseEvent::Kind::kWheelUp;
  if (pressed && button == 65) event.kind = MouseEvent::Kind::kWheelDown;
  return event;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  for (char c : bytes) {
    State before = state_;
    bool altBefore = alt_;
    Take(static_cast<uint8_t>(c));
    // A wait starts afresh whenever the pending part changes shape.
    if (state_ != before || alt_ != altBefore) {
      if (state_ == State::kEscape) {
        deadline_ = now + kEscapeWait;
      } else if (state_ != State::kGround && state_ != State::kUtf8Tail) {
        deadline_ = now + kSequenceWait;
      }
    }
    if (olderReports_ && InMouseReport() && !overflow_) deadline_ = now + kMouseReportWait;
  }
}

void KeyDecoder::Expire(Clock::time_point now) {
  auto deadline = Deadline();
  if (!deadline || now < *deadline) return;
  switch (state_) {
    case State::kEscape:
      if (alt_) Emit(key::kEscape);  // ESC ESC with nothing after it: two presses
      Emit(key::kEscape);
      break;
    case State::kCsi:
    case State::kSs3:
      // ESC [ or ESC O with nothing after it is Alt-[ or Alt-O.
      if (InMouseReport()) {
        EmitUnfinished(true);
      } else if (parameterLength_ == 0 && !overflow_ && !intermediate_ && !alt_) {
        Emit(Code(PrintableScan(state_ == State::kCsi ? '[' : 'O'), 0));
      } else {
        Emit(key::kOther);
      }
      break;
    case State::kX10Mouse:
      EmitUnfinished(true);
      break;
    default:
      Emit(key::kOther);
      break;
  }
  state_ = State::kGround;
  alt_ = false;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (state_ == State::kGround || state_ == State::kUtf8Tail) return std::nullopt;
  return deadline_;
}

std::optional<uint16_t> KeyDecoder::Next() {
  std::optional<Input> input = NextInput();
  if (!input) return std::nullopt;
  return input->IsKey() ? input->keyCode : key::kOther;
}

std::optional<Input> KeyDecoder::NextInput() {
  if (inputs_.empty()) return std::nullopt;
  Input input = inputs_.front();
  inputs_.pop_front();
  return input;
}

void KeyDecoder::Take(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      TakeGround(byte);
      break;
    case State::kEscape:
      TakeEscape(byte);
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFunction:
      TakeSequence(byte);
      break;
    case State::kX10Mouse:
      TakeX10Mouse(byte);
      break;
    case State::kUtf8Tail:
      TakeUtf8Tail(byte);
      break;
  }
}

void KeyDecoder::TakeUtf8Tail(uint8_t byte) {
  switch (utf8_.Take(byte)) {
    case Utf8Decoder::Step::kMore:
      return;
    case Utf8Decoder::Step::kCharacter:
      state_ = State::kGround;
      if (codePage_) EmitCharacter(utf8_.CodePoint());
      return;
    case Utf8Decoder::Step::kInvalid:
      state_ = State::kGround;
      if (codePage_) Emit(key::kUntypable);
      return;
    case Utf8Decoder::Step::kCutShort:
      // The character is broken, and the byte is read afresh.
      if (codePage_) Emit(key::kUntypable);
      state_ = State::kGround;
      TakeGround(byte);
      return;
  }
}

// A character read whole: the code page 437 character it is, beyond ASCII, or kUntypable.
void KeyDecoder::EmitCharacter(char32_t codePoint) {
  const Cp437Conversion conversion = ConvertToCp437(codePoint);
  if (conversion.kind == Cp437Conversion::Kind::kSame &&
      static_cast<uint8_t>(conversion.text[0]) >= 0x80) {
    Emit(key::CodePageCharacter(static_cast<uint8_t>(conversion.text[0])));
    return;
  }
  Emit(key::kUntypable);
}

void KeyDecoder::TakeGround(uint8_t byte) {
  if (byte == kEscByte) {
    state_ = State::kEscape;
    alt_ = false;
    return;
  }
  if (byte < 0x80) {
    Emit(PlainByteKey(byte));
    return;
  }
  // Anything beyond ASCII is one other key: a UTF-8 character is taken with its continuation
  // bytes; a byte that cannot start one (a stray continuation, 8-bit C1 such as 0x9B) is
  // taken alone. As many continuation bytes as the lead says are taken, well formed or not:
  // a sequence that is not comes as one key::kUntypable.
  const bool begun = utf8_.Take(byte) == Utf8Decoder::Step::kMore;
  if (!codePage_) {
    Emit(key::kOther);
  } else if (!begun) {
    Emit(key::kUntypable);
  }
  if (begun) state_ = State::kUtf8Tail;
}

void KeyDecoder::TakeEscape(uint8_t byte) {
  if (byte == kEscByte) {
    // ESC ESC is a quick double press, key repeat or a slow link, and its first ESC is the
    // ESC key; only a sequence right after it makes it Alt with that key (as some terminals
    // send Alt-Up). A third ESC settles that the first was the key.
    if (alt_) Emit(key::kEscape);
    alt_ = true;
    return;
  }
  if (byte == '[') {
    BeginSequence(State::kCsi);
    return;
  }
  if (byte == 'O') {
    BeginSequence(State::kSs3);
    return;
  }
  if (alt_) {
    // ESC ESC and no sequence: the first was the ESC key, the second goes with this byte.
    Emit(key::kEscape);
    alt_ = false;
    TakeEscape(byte);
    return;
  }
  state_ = State::kGround;
  if (IsPrintable(byte)) {
    Emit(Code(PrintableScan(byte), 0));  // Alt-character
  } else if (byte < 0x80) {
    Emit(key::kOther);  // Alt with a control key
  } else {
    TakeGround(byte);
  }
}

void KeyDecoder::BeginSequence(State state) {
  state_ = state;
  parameterLength_ = 0;
  overflow_ = false;
  intermediate_ = false;
}

void KeyDecoder::TakeSequence(uint8_t byte) {
  if (byte < 0x20 || byte > 0x7E) {
    // Not part of a sequence: the sequence so far is given up, and the byte read afresh
    // (an ESC starts the next sequence). CAN and SUB cancel it and are taken with it.
    EmitUnfinished(InMouseReport());
    state_ = State::kGround;
    alt_ = false;
    if (byte != 0x18 && byte != 0x1A) TakeGround(byte);
    return;
  }
  if (state_ == State::kLinuxFunction) {
    // The Linux console's F1-F5: CSI [ A to CSI [ E.
    Emit(
        byte >= 'A' && byte <= 'E'
            ? WithModifier(static_cast<Named>(static_cast<int>(Named::kF1) + (byte - 'A')), 1, alt_)
            : key::kOther);
    state_ = State::kGround;
    alt_ = false;
    return;
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    if (intermediate_ || parameterLength_ == kMaxParameterBytes) {
      overflow_ = true;
    } else {
      parameters_[parameterLength_++] = static_cast<char>(byte);
    }
    return;
  }
  if (byte <= 0x2F) {
    intermediate_ = true;
    return;
  }
  if (byte == '[' && state_ == State::kCsi && parameterLength_ == 0 && !overflow_ &&
      !intermediate_) {
    state_ = State::kLinuxFunction;
    return;
  }
  FinishSequence(byte);
}

void KeyDecoder::FinishSequence(uint8_t finalByte) {
  bool ss3 = state_ == State::kSs3;
  bool alt = alt_;
  state_ = State::kGround;
  alt_ = false;

  if (!ss3 && (finalByte == 'M' || finalByte == 'm') && parameterLength_ > 0 &&
      parameters_[0] == '<') {
    FinishMouseReport(finalByte);
    return;
  }
  if (olderReports_ && !ss3 && finalByte == 'M' && parameterLength_ == 0 && !overflow_ &&
      !intermediate_) {
    // CSI M: a report of the older form; three bytes follow, whatever they are.
    state_ = State::kX10Mouse;
    x10Length_ = 0;
    return;
  }

  Parameters parameters;
  if (overflow_ || intermediate_ ||
      !ParseParameters(std::string_view(parameters_, parameterLength_), parameters)) {
    Emit(key::kOther);
    return;
  }
  // The modifier is the second number (CSI 1;5 A); a lone number also counts as one after
  // SS3 and before a letter (ESC O 5 A, as older terminals send it).
  int modifier = 1;
  if (parameters.count == 2) {
    modifier = parameters.values[1];
  } else if (parameters.count == 1 && finalByte != '~' && finalByte != '^' && finalByte != '@') {
    modifier = parameters.values[0];
  }

  if (ss3) {
    if (uint16_t keypad = KeypadKey(finalByte); keypad != 0) {
      Emit(alt || modifier != 1 ? key::kOther : keypad);
      return;
    }
    if (finalByte >= 'a' && finalByte <= 'd') {
      // rxvt's Ctrl-arrows: SS3 a to d.
      Emit(WithModifier(LetterKey(static_cast<uint8_t>(finalByte - 'a' + 'A')), 5, alt));
      return;
    }
    Emit(WithModifier(LetterKey(finalByte), modifier, alt));
    return;
  }

  switch (finalByte) {
    case '~':
      Emit(WithModifier(TildeKey(parameters.count == 0 ? 0 : parameters.values[0]), modifier, alt));
      return;
    case '^':  // rxvt: Ctrl with an editing or function key
    case '@':  // rxvt: Ctrl-Shift
      Emit(parameters.count == 1 ? WithModifier(TildeKey(parameters.values[0]), 5, alt)
                                 : key::kOther);
      return;
    case 'Z':
      Emit(WithModifier(Named::kBackTab, modifier, alt));
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt's Shift-arrows
      Emit(WithModifier(LetterKey(static_cast<uint8_t>(finalByte - 'a' + 'A')), 2, alt));
      return;
    default:
      Emit(WithModifier(LetterKey(finalByte), modifier, alt));
      return;
  }
}

bool KeyDecoder::InMouseReport() const {
  return (state_ == State::kCsi && parameterLength_ > 0 && parameters_[0] == '<') ||
         state_ == State::kX10Mouse;
}

void KeyDecoder::EmitUnfinished(bool mouse) {
  if (mouse) {
    EmitMouse({});
  } else {
    Emit(key::kOther);
  }
}

void KeyDecoder::FinishMouseReport(uint8_t finalByte) {
  // CSI < button ; column ; row M (pressed) or m (released), cells counted from 1.
  int values[3] = {0, 0, 0};
  int count = 0;
  bool valid = !overflow_ && !intermediate_;
  for (int i = 1; i < parameterLength_ && valid; ++i) {
    const char c = parameters_[i];
    if (c == ';') {
      valid = ++count < 3;
    } else if (c >= '0' && c <= '9') {
      values[count] = std::min(values[count] * 10 + (c - '0'), kMaxReportedCell + 1);
    } else {
      valid = false;
    }
  }
  valid = valid && count == 2;
  EmitMouse(valid ? MouseEventOf(values[0], values[1], values[2], finalByte == 'M') : MouseEvent{});
}

void KeyDecoder::TakeX10Mouse(uint8_t byte) {
  x10Bytes_[x10Length_++] = byte;
  if (x10Length_ < 3) return;
  state_ = State::kGround;
  alt_ = false;
  // Each byte is its number plus 32; button 3 is a release.
  const int button = x10Bytes_[0] - 32;
  EmitMouse(MouseEventOf(button, x10Bytes_[1] - 32, x10Bytes_[2] - 32, (button & 3) != 3));
}

}  // namespace drusel
