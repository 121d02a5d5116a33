#pragma once
// A keymap: a table from key codes (and mouse reports) to commands. Each mode has its own
// (mode.h): the node page stacks the plain keymap, or the reader's two, under the mouse map;
// a prompt, a list page and the key help page each have one that takes every input while
// they are on top. A binding carries the name of its key and the help rows that describe it,
// so that the key help page and --help are made from the keymaps (key_help_rows.h).

#include <array>
#include <cstdint>
#include <span>

#include "browser/command.h"
#include "page/page_view.h"
#include "terminal/console.h"

namespace drusel {

// What part of a key code a binding is told by.
enum class KeyTest : uint8_t {
  kWholeCode,  // the whole 16-bit code
  kScanCode,   // the high byte, whatever character comes with it
  kCharacter,  // the low byte, whatever scan code comes with it
  kAnyKey,     // every key code
};

// The help rows (key_help_rows.cpp), in the order the lists show them; kNoHelp for a
// binding a list does not name.
enum class HelpRow : uint8_t {
  kNoHelp,
  // --help's browsing keys.
  kPlainDownUp,
  kPlainFollow,
  kPlainBack,
  kPlainQuit,
  // The key help page.
  kQuit,
  kDownUp,
  kFollow,
  kBack,
  // Both.
  kHomeEnd,
  kPages,
  kIndexContents,
  // The key help page.
  kReaderPages,
  // The key help page.
  kTabs,
  kLines,
  kSpacePages,
  kBackspace,
  kAltLeft,
  kAltRight,
  kSearch,
  kSearchBackward,
  kMatches,
  kGoTo,
  kReload,
  kEdit,
  kKeyHelp,
  // The key help page and --help's reader keys.
  kNodes,
  kNumbers,
  kLists,
  kPlaceLists,
  kMarks,
  kWhere,
  kLighting,
  // --help's reader keys.
  kUsageQuit,
  kUsageSearch,
  kUsageMatches,
  kUsageTabs,
  kUsageSpacePages,
  kUsageLines,
  kUsageBack,
  kUsageGoTo,
  kUsageReload,
  kUsageEdit,
  kUsageKeyHelp,
  kUsageMouse,
};

struct KeyBinding {
  KeyTest test;
  uint16_t value;
  Command command;
  // The key as the help and the docs name it ("Down", "Shift-Tab", "1-9").
  const char* name = nullptr;
  HelpRow pageHelp = HelpRow::kNoHelp;   // its row on the key help page
  HelpRow usageHelp = HelpRow::kNoHelp;  // its row among --help's keys
};

// Where on the page a mouse report lands, as the mode on top tells it (Mode::AreaOf).
enum class MouseArea : uint8_t {
  kAnywhere,   // a binding for every place
  kNowhere,    // a place nothing is bound to
  kHeader,     // a label of the header row (MouseTarget::label says which)
  kKeysLabel,  // "h: keys" on the position row
  kItem,       // a link's text on a node page, an entry on a list page
};

struct MouseTarget {
  MouseArea area = MouseArea::kNowhere;
  HeaderLabel label = HeaderLabel::kNone;
};

struct MouseBinding {
  MouseEvent::Kind kind;
  MouseArea area;
  HeaderLabel label;  // for kHeader
  Command command;
  const char* name = nullptr;
  HelpRow usageHelp = HelpRow::kNoHelp;
};

// The commands an input stands for, in the order they run.
struct Commands {
  static constexpr size_t kCapacity = 16;
  std::array<Command, kCapacity> list{};
  size_t count = 0;

  bool Empty() const { return count == 0; }
  bool Holds(Command command) const;
  const Command* begin() const { return list.data(); }
  const Command* end() const { return list.data() + count; }
};

struct Keymap {
  // kEvery: each binding that matches runs, in table order, on the same key (the plain
  // keys are tests that run one after the other). kFirst: the first binding that matches.
  enum class Match : uint8_t { kEvery, kFirst };
  Match match;
  std::span<const KeyBinding> keys;
  std::span<const MouseBinding> mouse;

  // A mouse report is looked up by where it landed.
  Commands Lookup(const Input& input, MouseTarget target = {}) const;
};

// The browsing keys: Down, Up, Enter or Right, Left, Home, PgUp, PgDn, End, i, c, ESC.
const Keymap& PlainKeymap();
// The keys readers of less and info expect (DRUSEL_OPTIONS=keys), over the reader's plain
// keymap.
const Keymap& ReaderKeymap();
// The browsing keys with the reader's meanings: the plain keymap's tests, in its order.
const Keymap& ReaderPlainKeymap();
// The wheel and a left click (DRUSEL_OPTIONS=mouse), over the keys: the header's labels,
// a link; with the reader's keys also "h: keys".
const Keymap& MouseKeymap();
const Keymap& ReaderMouseKeymap();
// A prompt's: every key goes to the line editor; mouse reports only redraw.
const Keymap& PromptKeymap();
// The key help page's: ESC, q, h or a click close it, the keys that scroll a node and the
// wheel scroll it, other keys are ignored.
const Keymap& KeyHelpKeymap();
// A list page's ("Linked from", "All nodes"): the browsing keys choose an entry, Enter goes
// there, ESC, q and Left close the list, / searches it; a click chooses, the wheel scrolls.
const Keymap& ListKeymap();

// The reader's keymap's command for a key code, kNone when it holds none.
Command ReaderCommandFor(uint16_t keyCode);

}  // namespace drusel
