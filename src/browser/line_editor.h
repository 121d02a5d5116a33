#pragma once
// The text typed at a prompt on the window's bottom row: printable characters add,
// Backspace deletes the last, Ctrl-U clears, Tab asks for a completion, Enter takes the text
// and ESC gives the prompt up.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace drusel {

class LineEditor {
 public:
  enum class Outcome { kEditing, kEntered, kCancelled };
  using Completer = std::function<std::string(std::string_view)>;

  // The text never grows past maxLength characters; without a completer Tab does nothing.
  LineEditor(std::string label, size_t maxLength, Completer completer = {});

  Outcome Take(uint16_t keyCode);

  const std::string& Label() const { return label_; }
  const std::string& Text() const { return text_; }
  // The label and the text, as the bottom row shows them.
  std::string Shown() const { return label_ + text_; }

 private:
  std::string label_;
  size_t maxLength_;
  Completer completer_;
  std::string text_;
};

}  // namespace drusel
