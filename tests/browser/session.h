#pragma once
// A document loaded from text and opened at a node, browsed with lists of key codes through
// the fake console.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browse.h"
#include "page/navigation.h"
#include "support/fake_console.h"
#include "support/load_text.h"

namespace drusel::testing {

// Key codes as the terminal layer delivers them.
namespace keys {
inline constexpr uint16_t kDown = key::kDown;
inline constexpr uint16_t kUp = key::kUp;
inline constexpr uint16_t kEnter = key::kEnter;
inline constexpr uint16_t kRight = key::kRight;
inline constexpr uint16_t kLeft = key::kLeft;
inline constexpr uint16_t kHome = key::kHome;
inline constexpr uint16_t kPgUp = key::kPageUp;
inline constexpr uint16_t kPgDn = key::kPageDown;
inline constexpr uint16_t kEnd = key::kEnd;
inline constexpr uint16_t kIndex = key::Typed('i');     // i
inline constexpr uint16_t kContents = key::Typed('c');  // c
}  // namespace keys

// The key codes of typed text (the scan code does not matter to a prompt).
inline std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> codes;
  for (char c : text) codes.push_back(key::Typed(c));
  return codes;
}

// Key sequences one after the other.
inline std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class Session {
 public:
  // Loads text for a console of rows rows, the window on all of them, and opens start.
  explicit Session(std::string_view text, int rows = 25, const char* start = "Main")
      : loaded_(LoadText(text, rows)) {
    opened = !GoToNode(document(), view, start);
    if (opened) view.topLine = view.firstLine;
  }

  const Document& document() const { return loaded_->document; }
  FakeConsole& console() { return loaded_->console; }
  Window& window() { return loaded_->window; }
  History& history() { return loaded_->history; }

  // Browses until the keys run out (the console then answers ESC).
  void Press(const std::vector<uint16_t>& keys) {
    console().AddKeys(keys);
    Browse(document(), view, history(), window(), console());
  }

  // The record with this number, counted from the head of the line list.
  const TextLine* Line(int32_t number) const { return LineNumbered(document(), number); }

  int32_t Top() const { return view.topLine->Number(); }

  ViewState view;
  bool opened = false;

 private:
  std::unique_ptr<LoadedText> loaded_;
};

}  // namespace drusel::testing
