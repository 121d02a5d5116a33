/*
 * Translates keys and mouse events into commands through constant tables for the node page,
 * prompts, the key help and lists. Lookup tests the input against the rows in table order: a
 * kFirst map stops at the first that fits, a kEvery map collects all that fit. Under kFirst,
 * catch-all rows such as kAnyKey or kIgnoredPress must therefore come after the special ones they
 * overlap. The tables also hold the key names and help row ids from which the help lists are made.
 */
#include "browser/keymap.h"

namespace drusel {

namespace {

using enum KeyTest;
using H = HelpRow;
using Kind = MouseEvent::Kind;

// Looked up with kEvery: a key whose scan code fits one row and whose character fits another gives
// both commands, in the order of the rows. The page help is kNoHelp throughout, as the key help
// page takes its browsing keys from kReaderPlainKeys; only the last column, the --help row, is
// used from here.
constexpr KeyBinding kPlainKeys[] = {
    // Each test runs on the same key value, in this order.
    {kScanCode, key::kDownScan, Command::kDown, "Down", H::kNoHelp, H::kPlainDownUp},
    {kScanCode, key::kUpScan, Command::kUp, "Up", H::kNoHelp, H::kPlainDownUp},
    {kScanCode, key::kEnterScan, Command::kFollow, "Enter", H::kNoHelp, H::kPlainFollow},
    {kScanCode, key::kRightScan, Command::kFollow, "Right", H::kNoHelp, H::kPlainFollow},
    {kScanCode, key::kLeftScan, Command::kBack, "Left", H::kNoHelp, H::kPlainBack},
    {kScanCode, key::kHomeScan, Command::kHome, "Home", H::kNoHelp, H::kHomeEnd},
    {kScanCode, key::kPageUpScan, Command::kPageUp, "PgUp", H::kNoHelp, H::kPages},
    {kScanCode, key::kPageDownScan, Command::kPageDown, "PgDn", H::kNoHelp, H::kPages},
    {kScanCode, key::kEndScan, Command::kEnd, "End", H::kNoHelp, H::kHomeEnd},
    {kCharacter, key::kIndexChar, Command::kIndex, "i", H::kNoHelp, H::kIndexContents},
    {kCharacter, key::kContentsChar, Command::kContents, "c", H::kNoHelp, H::kIndexContents},
    {kWholeCode, key::kEscape, Command::kQuit, "ESC", H::kNoHelp, H::kPlainQuit},
};

// The same tests in the same order, with the reader's meanings: a link is followed only on
// the page, and going back or paging at an end tells why nothing moved.
constexpr KeyBinding kReaderPlainKeys[] = {
    {kScanCode, key::kDownScan, Command::kDown, "Down", H::kDownUp},
    {kScanCode, key::kUpScan, Command::kUp, "Up", H::kDownUp},
    {kScanCode, key::kEnterScan, Command::kReaderFollow, "Enter", H::kFollow},
    {kScanCode, key::kRightScan, Command::kReaderFollow, "Right", H::kFollow},
    {kScanCode, key::kLeftScan, Command::kReaderBack, "Left", H::kBack},
    {kScanCode, key::kHomeScan, Command::kHome, "Home", H::kHomeEnd},
    {kScanCode, key::kPageUpScan, Command::kReaderPageUp, "PgUp", H::kReaderPages},
    {kScanCode, key::kPageDownScan, Command::kReaderPageDown, "PgDn", H::kReaderPages},
    {kScanCode, key::kEndScan, Command::kEnd, "End", H::kHomeEnd},
    {kCharacter, key::kIndexChar, Command::kIndex, "i", H::kIndexContents},
    {kCharacter, key::kContentsChar, Command::kContents, "c", H::kIndexContents},
    {kWholeCode, key::kEscape, Command::kQuit, "ESC", H::kQuit},
};

// Printable keys count by their character (as i and c do), the others by their whole code.
// No two bindings match the same key, so their order is the order the help names them in.
constexpr KeyBinding kReaderKeys[] = {
    {kWholeCode, key::kTab, Command::kNextLink, "Tab", H::kTabs, H::kUsageTabs},
    {kWholeCode, key::kShiftTab, Command::kPreviousLink, "Shift-Tab", H::kTabs, H::kUsageTabs},
    {kWholeCode, key::kBackspace, Command::kReaderBack, "Backspace", H::kBackspace, H::kUsageBack},
    {kWholeCode, key::kAltLeft, Command::kReaderBack, "Alt-Left", H::kAltLeft, H::kUsageBack},
    {kWholeCode, key::kAltRight, Command::kForward, "Alt-Right", H::kAltRight},
    {kCharacter, 'q', Command::kQuit, "q", H::kQuit, H::kUsageQuit},
    {kCharacter, 'Q', Command::kQuit, "Q", H::kQuit, H::kUsageQuit},
    {kCharacter, '/', Command::kSearch, "/", H::kSearch, H::kUsageSearch},
    {kCharacter, 'n', Command::kNextMatch, "n", H::kMatches, H::kUsageMatches},
    {kCharacter, 'N', Command::kPreviousMatch, "N", H::kMatches, H::kUsageMatches},
    {kCharacter, ' ', Command::kReaderPageDown, "Space", H::kSpacePages, H::kUsageSpacePages},
    {kCharacter, 'b', Command::kReaderPageUp, "b", H::kSpacePages, H::kUsageSpacePages},
    {kCharacter, 'j', Command::kLineDown, "j", H::kLines, H::kUsageLines},
    {kCharacter, 'k', Command::kLineUp, "k", H::kLines, H::kUsageLines},
    {kCharacter, 'g', Command::kGoToNode, "g", H::kGoTo, H::kUsageGoTo},
    {kCharacter, 'h', Command::kKeyHelp, "h", H::kKeyHelp, H::kUsageKeyHelp},
    {kWholeCode, key::kF1, Command::kKeyHelp, "F1", H::kKeyHelp, H::kUsageKeyHelp},
    {kCharacter, '?', Command::kSearchBackward, "?", H::kSearchBackward, H::kUsageSearch},
    {kCharacter, 'r', Command::kReload, "r", H::kReload, H::kUsageReload},
    {kCharacter, 'v', Command::kEdit, "v", H::kEdit, H::kUsageEdit},
    {kCharacter, ']', Command::kNextNode, "]", H::kNodes, H::kNodes},
    {kCharacter, '[', Command::kPreviousNode, "[", H::kNodes, H::kNodes},
    // The digits by their whole code: the keypad's digits with Num Lock on carry the cursor
    // keys' scan codes and stay the cursor keys.
    {kWholeCode, key::Typed('1'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('2'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('3'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('4'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('5'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('6'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('7'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('8'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kWholeCode, key::Typed('9'), Command::kFollowNumber, "1-9", H::kNumbers, H::kNumbers},
    {kCharacter, '#', Command::kToggleNumbers, "#", H::kNumbers, H::kNumbers},
    {kCharacter, 'L', Command::kLinkedFrom, "L", H::kLists, H::kLists},
    {kCharacter, 'a', Command::kAllNodes, "a", H::kLists, H::kLists},
    {kCharacter, 'H', Command::kHistoryList, "H", H::kPlaceLists, H::kPlaceLists},
    {kCharacter, '&', Command::kMatchList, "&", H::kPlaceLists, H::kPlaceLists},
    {kCharacter, 'm', Command::kMark, "m", H::kMarks, H::kMarks},
    {kCharacter, '\'', Command::kGoToMark, "'", H::kMarks, H::kMarks},
    {kCharacter, '=', Command::kWhere, "=", H::kWhere, H::kWhere},
    {kCharacter, 'u', Command::kToggleMatches, "u", H::kLighting, H::kLighting},
    // Alt-u by its whole code, as less's ESC u.
    {kWholeCode, key::Alt('u'), Command::kToggleMatches, "Alt-u", H::kLighting, H::kLighting},
};

// The header's labels do what their keys do: on the node page the plain keys' commands.
#define DRUSEL_HEADER_LABELS(back, follow, up, down, index, contents, quit)       \
  {Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kBack, back},               \
      {Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kFollow, follow},       \
      {Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kUp, up},               \
      {Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kDown, down},           \
      {Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kIndex, index},         \
      {Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kContents, contents}, { \
    Kind::kLeftPress, MouseArea::kHeader, HeaderLabel::kQuit, quit                \
  }

// A press on nothing it acts on is no act of the user's: the message and the match stay.
constexpr MouseBinding kIgnoredPress = {Kind::kLeftPress, MouseArea::kAnywhere, HeaderLabel::kNone,
                                        Command::kRedraw};
// Shared by the node page, the key help and the lists, so a change of its command reaches all of
// them. With kAnywhere the wheel works wherever the pointer is.
constexpr MouseBinding kWheelDown = {
    Kind::kWheelDown, MouseArea::kAnywhere, HeaderLabel::kNone, Command::kWheelDown,
    "mouse",          H::kUsageMouse};
constexpr MouseBinding kWheelUp = {
    Kind::kWheelUp, MouseArea::kAnywhere, HeaderLabel::kNone, Command::kWheelUp,
    "mouse",        H::kUsageMouse};

// The order matters under kFirst: a press on the index label stops at its own row, a press on an
// item passes the seven label rows and stops at kItem, and any other press falls through to
// kIgnoredPress. With kIgnoredPress placed first, every click would only redraw. The wheel rows
// have other kinds and could stand anywhere.
constexpr MouseBinding kMouse[] = {
    DRUSEL_HEADER_LABELS(Command::kBack, Command::kFollow, Command::kUp, Command::kDown,
                         Command::kIndex, Command::kContents, Command::kQuit),
    {Kind::kLeftPress, MouseArea::kItem, HeaderLabel::kNone, Command::kFollowClicked, "mouse",
     H::kUsageMouse},
    kIgnoredPress,
    kWheelDown,
    kWheelUp,
};

// Its back, follow and click commands are the reader's, and a press on kKeysLabel opens the key
// help, where kMouse would end at kIgnoredPress. The item row needs no name, since --help reads
// kMouse.
constexpr MouseBinding kReaderMouse[] = {
    DRUSEL_HEADER_LABELS(Command::kReaderBack, Command::kReaderFollow, Command::kUp, Command::kDown,
                         Command::kIndex, Command::kContents, Command::kQuit),
    {Kind::kLeftPress, MouseArea::kKeysLabel, HeaderLabel::kNone, Command::kKeyHelp},
    {Kind::kLeftPress, MouseArea::kItem, HeaderLabel::kNone, Command::kReaderFollowClicked},
    kIgnoredPress,
    kWheelDown,
    kWheelUp,
};

// The single row takes every key, and its value 0 is never compared.
constexpr KeyBinding kPromptKeys[] = {{kAnyKey, 0, Command::kEditPrompt}};
// Clicks and wheel turns come back as kRedraw here, not as an empty result.
constexpr MouseBinding kPromptMouse[] = {
    {Kind::kLeftPress, MouseArea::kAnywhere, HeaderLabel::kNone, Command::kRedraw},
    {Kind::kWheelDown, MouseArea::kAnywhere, HeaderLabel::kNone, Command::kRedraw},
    {Kind::kWheelUp, MouseArea::kAnywhere, HeaderLabel::kNone, Command::kRedraw},
};

// ESC, q and h close the page; the keys that scroll a node scroll it; every other key is
// ignored.
constexpr KeyBinding kKeyHelpKeys[] = {
    {kWholeCode, key::kEscape, Command::kClose},
    {kCharacter, 'q', Command::kClose},
    {kCharacter, 'Q', Command::kClose},
    {kCharacter, 'h', Command::kClose},
    {kScanCode, key::kDownScan, Command::kLineDown},
    {kScanCode, key::kUpScan, Command::kLineUp},
    {kScanCode, key::kPageDownScan, Command::kPageDown},
    {kScanCode, key::kPageUpScan, Command::kPageUp},
    {kScanCode, key::kHomeScan, Command::kHome},
    {kScanCode, key::kEndScan, Command::kEnd},
    {kCharacter, 'j', Command::kLineDown},
    {kCharacter, 'k', Command::kLineUp},
    {kCharacter, ' ', Command::kPageDown},
    {kCharacter, 'b', Command::kPageUp},
    {kAnyKey, 0, Command::kRedraw},
};
// A press closes the page whatever it hits, a header label included, as no narrower row comes
// before it.
constexpr MouseBinding kKeyHelpMouse[] = {
    {Kind::kLeftPress, MouseArea::kAnywhere, HeaderLabel::kNone, Command::kClose},
    kWheelDown,
    kWheelUp,
};

// A list page's keys: the browsing keys move through the entries, Enter goes to one, and
// ESC, q and Left close the list instead of ending the run.
constexpr KeyBinding kListKeys[] = {
    {kWholeCode, key::kEscape, Command::kClose},
    {kCharacter, 'q', Command::kClose},
    {kCharacter, 'Q', Command::kClose},
    {kCharacter, '/', Command::kSearch},
    {kCharacter, 'n', Command::kNextMatch},
    {kCharacter, ' ', Command::kPageDown},
    {kCharacter, 'b', Command::kPageUp},
    {kCharacter, 'j', Command::kDown},
    {kCharacter, 'k', Command::kUp},
    {kScanCode, key::kDownScan, Command::kDown},
    {kScanCode, key::kUpScan, Command::kUp},
    {kScanCode, key::kPageDownScan, Command::kPageDown},
    {kScanCode, key::kPageUpScan, Command::kPageUp},
    {kScanCode, key::kHomeScan, Command::kHome},
    {kScanCode, key::kEndScan, Command::kEnd},
    {kScanCode, key::kEnterScan, Command::kFollow},
    {kScanCode, key::kRightScan, Command::kFollow},
    {kScanCode, key::kLeftScan, Command::kClose},
};
// On a list page a header label does what its key does there: "<" and "ESC to quit" close
// the list, ">" goes to the chosen entry, the arrows choose the one above or below; Index and
// Contents, whose keys a list does not take, do nothing.
constexpr MouseBinding kListMouse[] = {
    DRUSEL_HEADER_LABELS(Command::kClose, Command::kFollow, Command::kUp, Command::kDown,
                         Command::kRedraw, Command::kRedraw, Command::kClose),
    {Kind::kLeftPress, MouseArea::kItem, HeaderLabel::kNone, Command::kFollowClicked},
    kIgnoredPress,
    kWheelDown,
    kWheelUp,
};

#undef DRUSEL_HEADER_LABELS

// A kEvery lookup adds each row at most once, so within this bound Add never drops a command.
// kReaderPlainKeys is covered through the next assertion; the kFirst maps add one command at the
// most.
static_assert(std::size(kPlainKeys) <= Commands::kCapacity);
// Only the lengths are compared: that tests and values agree row by row has to be kept by hand
// when either table changes.
static_assert(std::size(kReaderPlainKeys) == std::size(kPlainKeys));

// Each test reads a different part of the code. kWholeCode tells apart keys that share a scan code
// or a character, kScanCode takes every code with that scan code, and kCharacter every code with
// that character, whichever key sent it. A test value outside the four fits nothing.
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
  return false;
}

// Goes from the coarse test to the fine: the kind must agree, then kAnywhere accepts without
// reading the target, then the area must agree. The label counts only in the header, so a row for
// kItem fits whatever label the target carries.
bool Matches(const MouseBinding& binding, const MouseEvent& event, MouseTarget target) {
  if (binding.kind != event.kind) return false;
  if (binding.area == MouseArea::kAnywhere) return true;
  return binding.area == target.area &&
         (target.area != MouseArea::kHeader || binding.label == target.label);
}

// Past kCapacity a command is dropped without notice and those already held stay; the assertions
// above keep the kEvery tables within the bound.
void Add(Commands& commands, Command command) {
  if (commands.count < Commands::kCapacity) commands.list[commands.count++] = command;
}

}  // namespace

bool Commands::Holds(Command command) const {
  for (Command held : *this) {
    if (held == command) return true;
  }
  return false;
}

// Reads the mouse rows for mouse input and the key rows for everything else, never both. An empty
// result means that no row fits, unlike the kRedraw that a catch-all row gives. The target plays
// no part for keys.
Commands Keymap::Lookup(const Input& input, MouseTarget target) const {
  Commands found;
  if (input.IsMouse()) {
    for (const MouseBinding& binding : mouse) {
      if (Matches(binding, input.mouse, target)) {
        Add(found, binding.command);
        // Without this stop a press on a label would also collect kRedraw from the kIgnoredPress
        // row below it.
        if (match == Match::kFirst) break;
      }
    }
    return found;
  }
  for (const KeyBinding& binding : keys) {
    if (Matches(binding, input.keyCode)) {
      Add(found, binding.command);
      // In kKeyHelpKeys this keeps the last row, kAnyKey, from adding kRedraw to each q or ESC.
      if (match == Match::kFirst) break;
    }
  }
  return found;
}

// The map is a static constant, so the reference, and the pointer that HelpSourcesOf takes of it,
// stays good for the whole run. It has no mouse rows: mouse input gives an empty result.
const Keymap& PlainKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kEvery, kPlainKeys, {}};
  return kMap;
}

// Must keep the same match rule as PlainKeymap for a key that fits several rows to give as many
// commands in both.
const Keymap& ReaderPlainKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kEvery, kReaderPlainKeys, {}};
  return kMap;
}

const Keymap& ReaderKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kReaderKeys, {}};
  return kMap;
}

const Keymap& MouseKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, {}, kMouse};
  return kMap;
}

const Keymap& ReaderMouseKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, {}, kReaderMouse};
  return kMap;
}

const Keymap& PromptKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kPromptKeys, kPromptMouse};
  return kMap;
}

const Keymap& KeyHelpKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kKeyHelpKeys, kKeyHelpMouse};
  return kMap;
}

// Has no kAnyKey row, so a key without a use here, such as i or c, gives an empty result, not
// kRedraw.
const Keymap& ListKeymap() {
  static constexpr Keymap kMap{Keymap::Match::kFirst, kListKeys, kListMouse};
  return kMap;
}

// Asks ReaderKeymap alone: r gives kReload, while Down, bound only in ReaderPlainKeymap, gives
// kNone. Taking the first command loses nothing, as a kFirst map gives at most one, but an empty
// result has none to read and needs the check.
Command ReaderCommandFor(uint16_t keyCode) {
  const Commands commands = ReaderKeymap().Lookup(Input::Key(keyCode));
  return commands.Empty() ? Command::kNone : *commands.begin();
}

}  // namespace drusel
