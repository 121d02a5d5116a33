#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "document/utf8.h"

namespace drusel {

namespace {

constexpr uint8_t kEscByte = 0x1B;

// The US-layout scan code of each printable ASCII character (0x20-0x7E).
constexpr std::array<uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A-G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P-W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr uint8_t PrintableScan(uint8_t byte) { return kPrintableScan[byte - 0x20]; }
constexpr bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

constexpr uint16_t Code(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

// The key code of a byte that arrives on its own: a character, or a control key.
uint16_t PlainByteKey(uint8_t byte) {
  if (IsPrintable(byte)) return Code(PrintableScan(byte), byte);
  switch (byte) {
    case 0x00:
      return 0x0300;  // Ctrl-@ (Ctrl-2 on the PC)
    case 0x08:
      return 0x0E08;  // Backspace
    case 0x7F:
      return 0x0E08;  // Backspace, as most terminals send it
    case 0x09:
      return 0x0F09;  // Tab
    case 0x0A:
      return 0x1C0A;  // LF: Ctrl-Enter
    case 0x0D:
      return 0x1C0D;  // CR: Enter
    case 0x1C:
      return 0x2B1C;  // Ctrl-backslash
    case 0x1D:
      return 0x1B1D;  // Ctrl-]
    case 0x1E:
      return 0x071E;  // Ctrl-^
    case 0x1F:
      return 0x0C1F;  // Ctrl-_
    default:
      break;
  }
  if (byte >= 0x01 && byte <= 0x1A) {
    // Ctrl-A to Ctrl-Z: the letter's scan code with the control character.
    return Code(PrintableScan(static_cast<uint8_t>('a' + byte - 1)), byte);
  }
  return key::kOther;
}

// The keys that escape sequences name, and their PC codes plain, with Ctrl and with Alt.
enum class Named {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab,
  kNone
};

struct NamedCodes {
  uint16_t plain;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr std::array<NamedCodes, static_cast<size_t>(Named::kNone)> kNamedCodes = {{
    {0x4800, 0x8D00, 0x9800},            // Up
    {0x5000, 0x9100, 0xA000},            // Down
    {0x4D00, 0x7400, 0x9D00},            // Right
    {0x4B00, 0x7300, 0x9B00},            // Left
    {0x4700, 0x7700, 0x9700},            // Home
    {0x4F00, 0x7500, 0x9F00},            // End
    {0x4900, 0x8400, 0x9900},            // PgUp
    {0x5100, 0x7600, 0xA100},            // PgDn
    {0x5200, 0x9200, 0xA200},            // Insert
    {0x5300, 0x9300, 0xA300},            // Delete
    {0x3B00, 0x5E00, 0x6800},            // F1
    {0x3C00, 0x5F00, 0x6900},            // F2
    {0x3D00, 0x6000, 0x6A00},            // F3
    {0x3E00, 0x6100, 0x6B00},            // F4
    {0x3F00, 0x6200, 0x6C00},            // F5
    {0x4000, 0x6300, 0x6D00},            // F6
    {0x4100, 0x6400, 0x6E00},            // F7
    {0x4200, 0x6500, 0x6F00},            // F8
    {0x4300, 0x6600, 0x7000},            // F9
    {0x4400, 0x6700, 0x7100},            // F10
    {0x8500, 0x8900, 0x8B00},            // F11
    {0x8600, 0x8A00, 0x8C00},            // F12
    {0x0F00, key::kOther, key::kOther},  // Shift-Tab
}};

// The modifier keys of a sequence, as the terminal numbers them: 1 + (Shift 1, Alt 2,
// Ctrl 4, Meta 8). Shift changes nothing; Meta counts as Alt.
uint16_t WithModifier(Named named, int modifier, bool alt) {
  if (named == Named::kNone || modifier < 1 || modifier > 16) return key::kOther;
  int bits = modifier - 1;
  bool ctrl = (bits & 4) != 0;
  alt = alt || (bits & (2 | 8)) != 0;
  const NamedCodes& codes = kNamedCodes[static_cast<size_t>(named)];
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
      return 0x1C0D;  // keypad Enter
    case 'j':
      return 0x372A;  // *
    case 'k':
      return 0x4E2B;  // +
    case 'm':
      return 0x4A2D;  // -
    case 'n':
      return 0x532E;  // .
    case 'o':
      return 0x352F;  // /
    case 'p':
      return 0x5230;  // 0
    case 'q':
      return 0x4F31;  // 1
    case 'r':
      return 0x5032;  // 2
    case 's':
      return 0x5133;  // 3
    case 't':
      return 0x4B34;  // 4
    case 'u':
      return 0x4C35;  // 5
    case 'v':
      return 0x4D36;  // 6
    case 'w':
      return 0x4737;  // 7
    case 'x':
      return 0x4838;  // 8
    case 'y':
      return 0x4939;  // 9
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
  return input->isMouse ? key::kOther : input->keyCode;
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
      if (IsUtf8Continuation(byte)) {
        if (--utf8Remaining_ == 0) state_ = State::kGround;
      } else {
        state_ = State::kGround;
        TakeGround(byte);
      }
      break;
  }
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
  // taken alone.
  // Only the number of continuation bytes counts here: whatever follows is taken as long as
  // it is a continuation byte, well formed or not.
  Emit(key::kOther);
  utf8Remaining_ = Utf8LeadOf(byte).continuations;
  if (utf8Remaining_ > 0) state_ = State::kUtf8Tail;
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
