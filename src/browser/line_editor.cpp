/*
 * Edits one line of text a key at a time and recalls lines entered earlier. Take tests the keys
 * that end the prompt, then the editing keys, then characters, and its outcome tells the caller
 * whether to go on. Between calls the cursor stays within 0 and the text's length, and the text
 * within the maximum length. The editor only reads the history it points to, which must outlive
 * it; adding an entered text is the caller's part.
 */
#include "browser/line_editor.h"

#include <algorithm>
#include <cstdint>

#include "terminal/console.h"

namespace drusel {

// Only the newest entry is compared, so A, B, A keeps all three. Beyond kSize the oldest goes.
void PromptHistory::Add(const std::string& text) {
  if (text.empty() || (!entries_.empty() && entries_.back() == text)) return;
  entries_.push_back(text);
  if (entries_.size() > kSize) entries_.pop_front();
}

LineEditor::LineEditor(std::string label, size_t maxLength, Completer completer,
                       PromptHistory* history)
    : label_(std::move(label)),
      maxLength_(maxLength),
      completer_(std::move(completer)),
      history_(history),
      recalled_(history != nullptr ? history->Entries().size() : 0) {}

void LineEditor::Insert(char c) {
  if (text_.size() >= maxLength_) return;
  text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), c);
  ++cursor_;
}

// With three entries recalled_ starts at 3, the typed text. Up saves that text in draft_ and shows
// entry 2, the newest; Down returns to 3 and brings the draft back. Changes made to a recalled
// entry are lost at the next step, as only the draft is saved.
void LineEditor::Recall(int step) {
  if (history_ == nullptr) return;
  const size_t size = history_->Entries().size();
  if (step < 0 && recalled_ == 0) return;
  if (step > 0 && recalled_ >= size) return;
  if (recalled_ >= size) draft_ = text_;
  recalled_ = step < 0 ? recalled_ - 1 : recalled_ + 1;
  text_ = recalled_ < size ? history_->Entries()[recalled_] : draft_;
  // An entry may be longer than this editor allows.
  text_.resize(std::min(text_.size(), maxLength_));
  cursor_ = text_.size();
}

LineEditor::Outcome LineEditor::Take(uint16_t keyCode) {
  if (keyCode == key::kEscape) return Outcome::kCancelled;
  if (key::Scan(keyCode) == key::kEnterScan) return Outcome::kEntered;
  switch (keyCode) {
    case key::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      return Outcome::kEditing;
    case key::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      return Outcome::kEditing;
    case key::kLeft:
      if (cursor_ > 0) --cursor_;
      return Outcome::kEditing;
    case key::kRight:
      if (cursor_ < text_.size()) ++cursor_;
      return Outcome::kEditing;
    case key::kHome:
      cursor_ = 0;
      return Outcome::kEditing;
    case key::kEnd:
      cursor_ = text_.size();
      return Outcome::kEditing;
    case key::kUp:
      Recall(-1);
      return Outcome::kEditing;
    case key::kDown:
      Recall(1);
      return Outcome::kEditing;
    case key::kCtrlU:
      text_.clear();
      cursor_ = 0;
      return Outcome::kEditing;
    case key::kCtrlW: {
      // The blanks before the cursor, then the word before them.
      size_t start = cursor_;
      while (start > 0 && text_[start - 1] == ' ') --start;
      while (start > 0 && text_[start - 1] != ' ') --start;
      text_.erase(start, cursor_ - start);
      cursor_ = start;
      return Outcome::kEditing;
    }
    case key::kTab:
      if (completer_) {
        // The completer gets the whole text, wherever the cursor stands, and its answer is cut to
        // the limit.
        text_ = completer_(text_).substr(0, maxLength_);
        cursor_ = text_.size();
      }
      return Outcome::kEditing;
    case key::kUntypable:
      return Outcome::kRefused;
    default:
      break;
  }
  // A key with no such character changes nothing and still counts as editing.
  if (const uint8_t c = key::Char(keyCode); c >= 0x20 && c <= 0x7E) {
    Insert(static_cast<char>(c));
  } else if (key::IsCodePageCharacter(keyCode)) {
    Insert(static_cast<char>(key::Char(keyCode)));
  }
  return Outcome::kEditing;
}

}  // namespace drusel
