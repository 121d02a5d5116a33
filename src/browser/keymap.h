#pragma once
// A keymap: a table from key codes (and mouse reports) to commands. The browser stacks them:
// the plain keymap holds the browsing keys and nothing else, the reader's keymap and the
// mouse map go on top of it when their options are on, and a mode (a prompt, the key help
// page) is a keymap of its own that takes every input while it lasts.

#include <array>
#include <cstdint>
#include <span>

#include "browser/command.h"
#include "terminal/console.h"

namespace drusel {

// What part of a key code a binding is told by.
enum class KeyTest : uint8_t {
  kWholeCode,  // the whole 16-bit code
  kScanCode,   // the high byte, whatever character comes with it
  kCharacter,  // the low byte, whatever scan code comes with it
  kAnyKey,     // every key code
};

struct KeyBinding {
  KeyTest test;
  uint16_t value;
  Command command;
};

struct MouseBinding {
  MouseEvent::Kind kind;
  Command command;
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

  Commands Lookup(const Input& input) const;
};

// The browsing keys: Down, Up, Enter or Right, Left, Home, PgUp, PgDn, End, i, c, ESC.
const Keymap& PlainKeymap();
// The keys readers of less and info expect (DRUSEL_OPTIONS=keys), over the plain keymap.
const Keymap& ReaderKeymap();
// The wheel and a left click (DRUSEL_OPTIONS=mouse), over the keys.
const Keymap& MouseKeymap();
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
