/*
 * Shows the key help text as a scrolled page. Lookup turns input into commands, Execute applies
 * them by moving top_ or by asking the host to close the page, and Draw paints from top_. The text
 * is fixed, so top_ is the only state of its own that changes.
 */
#include "browser/key_help_mode.h"

#include <algorithm>
#include <string_view>

#include "browser/key_help_rows.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

// The hint at the left of the key help page's row under the title.
constexpr std::string_view kKeyHelpHint = "q: back to the page";

int KeyHelpPageLines() { return static_cast<int>(KeyHelpPageText().size()); }

}  // namespace

Commands KeyHelpMode::Lookup(const Input& input) const { return KeyHelpKeymap().Lookup(input); }

bool KeyHelpMode::Execute(Command command, const Input& input) {
  switch (command) {
    case Command::kClose:
      // The guard starts only for ESC, not for q, Q, h or a click, and before the page is closed.
      if (input.IsKey() && input.keyCode == key::kEscape) host_.StartEscapeGuard();
      host_.CloseTop();
      break;
    case Command::kLineDown:
    case Command::kLineUp:
      Scroll(command == Command::kLineDown ? 1 : -1);
      break;
    case Command::kPageDown:
    case Command::kPageUp:
      Scroll(command == Command::kPageDown ? host_.TextRows() : -host_.TextRows());
      break;
    case Command::kHome:
      top_ = 0;
      break;
    case Command::kEnd:
      // Scroll cuts the overshoot: with 50 lines and 20 rows, any start ends at 30.
      Scroll(KeyHelpPageLines());
      break;
    case Command::kWheelDown:
    case Command::kWheelUp:
      Scroll(command == Command::kWheelDown ? kWheelLines : -kWheelLines);
      break;
    default:
      break;
  }
  return true;
}

void KeyHelpMode::Scroll(int lines) {
  // A page shorter than the text rows gives 0 here, which keeps clamp's upper bound from falling
  // below its lower one.
  const int last = std::max(0, KeyHelpPageLines() - host_.TextRows());
  top_ = std::clamp(top_ + lines, 0, last);
}

// The page takes the whole window: no message is drawn over it.
void KeyHelpMode::Draw() {
  TextScreen& screen = host_.console.Screen();
  const Window& window = host_.window;
  DrawKeyHelp(screen, KeyHelpPageText(), window.topRow, window.bottomRow, top_,
              host_.console.GetColumns());
  const int lines = KeyHelpPageLines();
  // Counted from 1: a top_ of 30 with 20 rows and 50 lines gives 31 to 50.
  DrawPositionText(screen, std::min(top_ + 1, lines), std::min(top_ + host_.TextRows(), lines),
                   lines, window.topRow, host_.console.GetColumns(), kKeyHelpHint);
  host_.console.ParkCursor(0, std::min<uint8_t>(static_cast<uint8_t>(FirstTextRow(window.topRow)),
                                                host_.BottomLineRow()));
}

}  // namespace drusel
