/*
 * Turns a key press or a mouse report into the commands it stands for by scanning constant tables
 * from the top. A lookup first picks the mouse or the key table by the kind of input, then gathers
 * the commands of the rows that match: only the first one, or all of them in table order when the
 * map says kEvery. The tables are constants and a lookup keeps nothing between calls, so the maps
 * are handed out by reference. An input that fits no row gives an empty list rather than an error.
 */
#include "browser/keymap.h"

namespace drusel {

namespace {

using enum KeyTest;

// This table is read with kEvery, and its rows look at different halves of the code, so one key
// can give two commands. A code with Down's scan code in the high byte and kIndexChar in the low
// byte yields kDown and then kIndex. Moving rows changes the order in which such commands run.
constexpr KeyBinding kPlainKeys[] = {
    // Each test runs on the same key value, in this order.
    {kScanCode, key::kDownScan, Command::kDown},
    {kScanCode, key::kUpScan, Command::kUp},
    {kScanCode, key::kEnterScan, Command::kFollow},
    {kScanCode, key::kRightScan, Command::kFollow},
    {kScanCode, key::kLeftScan, Command::kBack},
    {kScanCode, key::kHomeScan, Command::kHome},
    {kScanCode, key::kPageUpScan, Command::kPageUp},
    {kScanCode, key::kPageDownScan, Command::kPageDown},
    {kScanCode, key::kEndScan, Command::kEnd},
    {kCharacter, key::kIndexChar, Command::kIndex},
    {kCharacter, key::kContentsChar, Command::kContents},
    {kWholeCode, key::kEscape, Command::kQuit},
};

// Printable keys count by their character (as i and c do), the others by their whole code.
constexpr KeyBinding kReaderKeys[] = {
    {kWholeCode, key::kTab, Command::kNextLink},
    {kWholeCode, key::kShiftTab, Command::kPreviousLink},
    {kWholeCode, key::kBackspace, Command::kBack},
    {kWholeCode, key::kAltLeft, Command::kBack},
    {kWholeCode, key::kAltRight, Command::kForward},
    {kWholeCode, key::kF1, Command::kKeyHelp},
    {kCharacter, 'q', Command::kQuit},
    {kCharacter, 'Q', Command::kQuit},
    {kCharacter, '/', Command::kSearch},
    {kCharacter, 'n', Command::kNextMatch},
    {kCharacter, 'N', Command::kPreviousMatch},
    {kCharacter, ' ', Command::kPageDown},
    {kCharacter, 'b', Command::kPageUp},
    {kCharacter, 'j', Command::kLineDown},
    {kCharacter, 'k', Command::kLineUp},
    {kCharacter, 'g', Command::kGoToNode},
    {kCharacter, 'h', Command::kKeyHelp},
    {kCharacter, '?', Command::kSearchBackward},
    {kCharacter, 'r', Command::kReload},
    {kCharacter, ']', Command::kNextNode},
    {kCharacter, '[', Command::kPreviousNode},
    {kCharacter, '#', Command::kToggleNumbers},
    {kCharacter, 'L', Command::kLinkedFrom},
    {kCharacter, 'a', Command::kAllNodes},
    // The digits by their whole code: the keypad's digits with Num Lock on carry the cursor
    // keys' scan codes and stay the cursor keys.
    {kWholeCode, key::Typed('1'), Command::kFollowNumber},
    {kWholeCode, key::Typed('2'), Command::kFollowNumber},
    {kWholeCode, key::Typed('3'), Command::kFollowNumber},
    {kWholeCode, key::Typed('4'), Command::kFollowNumber},
    {kWholeCode, key::Typed('5'), Command::kFollowNumber},
    {kWholeCode, key::Typed('6'), Command::kFollowNumber},
    {kWholeCode, key::Typed('7'), Command::kFollowNumber},
    {kWholeCode, key::Typed('8'), Command::kFollowNumber},
    {kWholeCode, key::Typed('9'), Command::kFollowNumber},
};

// A report of kind kOther has no row here and gives an empty list, unlike in the mouse tables of
// the prompt, the key help and the list, which answer it with kRedraw.
constexpr MouseBinding kMouse[] = {
    {MouseEvent::Kind::kLeftPress, Command::kFollowClicked},
    {MouseEvent::Kind::kWheelDown, Command::kWheelDown},
    {MouseEvent::Kind::kWheelUp, Command::kWheelUp},
};

// The 0 is a filler: kAnyKey matches without looking at the value. The command does not carry the
// key, so whatever runs kEditPrompt has to take the code from the input itself.
constexpr KeyBinding kPromptKeys[] = {{kAnyKey, 0, Command::kEditPrompt}};
constexpr MouseBinding kPromptMouse[] = {
    {MouseEvent::Kind::kLeftPress, Command::kRedraw},
    {MouseEvent::Kind::kWheelDown, Command::kRedraw},
    {MouseEvent::Kind::kWheelUp, Command::kRedraw},
    {MouseEvent::Kind::kOther, Command::kRedraw},
};

// ESC, q and h close the page; the keys that scroll a node scroll it; every other key is
// ignored.
constexpr KeyBinding kKeyHelpKeys[] = {
    {kWholeCode, key::kEscape, Command::kCloseKeyHelp},
    {kCharacter, 'q', Command::kCloseKeyHelp},
    {kCharacter, 'Q', Command::kCloseKeyHelp},
    {kCharacter, 'h', Command::kCloseKeyHelp},
    {kScanCode, key::kDownScan, Command::kKeyHelpDown},
    {kScanCode, key::kUpScan, Command::kKeyHelpUp},
    {kScanCode, key::kPageDownScan, Command::kKeyHelpPageDown},
    {kScanCode, key::kPageUpScan, Command::kKeyHelpPageUp},
    {kScanCode, key::kHomeScan, Command::kKeyHelpHome},
    {kScanCode, key::kEndScan, Command::kKeyHelpEnd},
    {kCharacter, 'j', Command::kKeyHelpDown},
    {kCharacter, 'k', Command::kKeyHelpUp},
    {kCharacter, ' ', Command::kKeyHelpPageDown},
    {kCharacter, 'b', Command::kKeyHelpPageUp},
    {kAnyKey, 0, Command::kRedraw},
};
// The wheel rows give the same commands as kMouse, while the keys above have commands of their
// own. What a wheel command scrolls therefore depends on the mode, not on the command.
constexpr MouseBinding kKeyHelpMouse[] = {
    {MouseEvent::Kind::kLeftPress, Command::kCloseKeyHelp},
    {MouseEvent::Kind::kWheelDown, Command::kWheelDown},
    {MouseEvent::Kind::kWheelUp, Command::kWheelUp},
    {MouseEvent::Kind::kOther, Command::kRedraw},
};

// A list page's keys: the browsing keys move through the entries, Enter goes to one, and
// ESC, q and Left close the list instead of ending the run.
constexpr KeyBinding kListKeys[] = {
    {kWholeCode, key::kEscape, Command::kListClose},
    {kCharacter, 'q', Command::kListClose},
    {kCharacter, 'Q', Command::kListClose},
    {kCharacter, '/', Command::kListSearch},
    {kCharacter, 'n', Command::kListSearchAgain},
    {kCharacter, ' ', Command::kListPageDown},
    {kCharacter, 'b', Command::kListPageUp},
    {kCharacter, 'j', Command::kListDown},
    {kCharacter, 'k', Command::kListUp},
    {kScanCode, key::kDownScan, Command::kListDown},
    {kScanCode, key::kUpScan, Command::kListUp},
    {kScanCode, key::kPageDownScan, Command::kListPageDown},
    {kScanCode, key::kPageUpScan, Command::kListPageUp},
    {kScanCode, key::kHomeScan, Command::kListFirst},
    {kScanCode, key::kEndScan, Command::kListLast},
    {kScanCode, key::kEnterScan, Command::kListChoose},
    {kScanCode, key::kRightScan, Command::kListChoose},
    {kScanCode, key::kLeftScan, Command::kListClose},
};
constexpr MouseBinding kListMouse[] = {
    {MouseEvent::Kind::kLeftPress, Command::kListClicked},
    {MouseEvent::Kind::kWheelDown, Command::kListWheelDown},
    {MouseEvent::Kind::kWheelUp, Command::kListWheelUp},
    {MouseEvent::Kind::kOther, Command::kRedraw},
};

// Under kEvery a code could at worst match every row, so a table no longer than the list cannot
// lose a command in Add. The reader's table is longer than kCapacity but needs no such check:
// kFirst puts at most one command in the list.
static_assert(std::size(kPlainKeys) <= Commands::kCapacity);

// Shift-Tab, 0x0F00, shares its scan code with Tab, 0x0F09, and its character 0 with keys such as
// Alt-Left, 0x9B00. Only the whole code singles it out, which is why a row names the part it
// tests.
bool Matches(const KeyBinding& binding, uint16_t code) {
  switch (binding.test) {
    case kWholeCode:
      return code == binding.value;
    case kScanCode:
      return key::Scan(code) == binding.value;
    case kCharacter:
      return key::Char(code) == binding.value;
    case kAnyKey:
      return true;
  }
  // Reached only when test holds a value outside the enumeration; such a row matches nothing.
  return false;
}

// Appends in call order, which becomes the order of running. On a full list the command is dropped
// without notice.
void Add(Commands& commands, Command command) {
  if (commands.count < Commands::kCapacity) commands.list[commands.count++] = command;
}

}  // namespace

// The range loop goes through begin and end, so it sees the first count entries only; the unused
// slots hold a default value that must not pass for a command.
bool Commands::Holds(Command command) const {
  for (Command held : *this) {
    if (held == command) return true;
  }
  return false;
}

// The kind of input decides the table once: a mouse report is never tested against key rows, nor a
// key against mouse rows.
Commands Keymap::Lookup(const Input& input) const {
  Commands found;
  if (input.IsMouse()) {
    for (const MouseBinding& binding : mouse) {
      if (binding.kind == input.mouse.kind) {
        Add(found, binding.command);
        if (match == Match::kFirst) break;
      }
    }
    return found;
  }
  for (const KeyBinding& binding : keys) {
    if (Matches(binding, input.keyCode)) {
      Add(found, binding.command);
      if (match == Match::kFirst) break;
    }
  }
  return found;
}

const Keymap& PlainKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kEvery, kPlainKeys, {}};
  return kMap;
}

const Keymap& ReaderKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kReaderKeys, {}};
  return kMap;
}

// With no key rows, each key comes back with an empty list, so this map can lie over the key maps
// without taking a key from them.
const Keymap& MouseKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, {}, kMouse};
  return kMap;
}

const Keymap& PromptKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kPromptKeys, kPromptMouse};
  return kMap;
}

// The kAnyKey row has to stay last in the key table: under kFirst it ends the search for whatever
// code reaches it, so a row placed after it would never be found.
const Keymap& KeyHelpKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kKeyHelpKeys, kKeyHelpMouse};
  return kMap;
}

// Unlike the key help's table, the list's has no kAnyKey row, so a key it does not name gives an
// empty list.
const Keymap& ListKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kListKeys, kListMouse};
  return kMap;
}

// Emptiness is tested first because begin of an empty result points at a slot that was never
// filled. Taking one command is enough, since the reader's map stops at its first match.
Command ReaderCommandFor(uint16_t keyCode) {
  const Commands commands = ReaderKeymap().Lookup(Input::Key(keyCode));
  return commands.Empty() ? Command::kNone : *commands.begin();
}

}  // namespace drusel
