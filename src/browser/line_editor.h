#pragma once
// The text typed at a prompt on the window's bottom row, edited where the cursor stands:
// printable characters (and the code page 437 characters typed beyond ASCII) go in at the
// cursor, Left, Right, Home and End move it, Backspace and Delete delete the character before
// or under it, Ctrl-W the word before it, Ctrl-U clears the text, Up and Down walk the texts
// entered at the same prompt before, Tab asks for a completion, Enter takes the text and ESC
// gives the prompt up.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace drusel {

// The texts entered at one prompt in this run, the newest last.
class PromptHistory {
 public:
  static constexpr size_t kSize = 20;

  // Keeps text as the newest; an empty text, or the newest again, is not kept twice.
  void Add(const std::string& text);
  const std::deque<std::string>& Entries() const { return entries_; }

 private:
  std::deque<std::string> entries_;
};

class LineEditor {
 public:
  enum class Outcome {
    kEditing,
    kEntered,
    kCancelled,
    kRefused,  // a character that code page 437 lacks was typed: nothing changed
  };
  using Completer = std::function<std::string(std::string_view)>;

  // The text never grows past maxLength characters; without a completer Tab does nothing;
  // without a history Up and Down do nothing.
  LineEditor(std::string label, size_t maxLength, Completer completer = {},
             PromptHistory* history = nullptr);

  Outcome Take(uint16_t keyCode);

  const std::string& Label() const { return label_; }
  const std::string& Text() const { return text_; }
  // Where the next character goes, counted in the text.
  size_t Cursor() const { return cursor_; }
  // The label and the text, as the bottom row shows them.
  std::string Shown() const { return label_ + text_; }

 private:
  void Insert(char c);
  void Recall(int step);

  std::string label_;
  size_t maxLength_;
  Completer completer_;
  PromptHistory* history_;
  std::string text_;
  size_t cursor_ = 0;
  // Which history entry is shown: its index, or the number of entries for the text being
  // typed, which draft_ keeps while an entry is shown.
  size_t recalled_ = 0;
  std::string draft_;
};

}  // namespace drusel
