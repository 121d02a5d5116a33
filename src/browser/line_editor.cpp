#include "browser/line_editor.h"

#include <cstdint>

#include "terminal/console.h"

namespace drusel {

LineEditor::LineEditor(std::string label, size_t maxLength, Completer completer)
    : label_(std::move(label)), maxLength_(maxLength), completer_(std::move(completer)) {}

LineEditor::Outcome LineEditor::Take(uint16_t keyCode) {
  if (keyCode == key::kEscape) return Outcome::kCancelled;
  if (key::Scan(keyCode) == key::kEnterScan) return Outcome::kEntered;
  if (keyCode == key::kBackspace) {
    if (!text_.empty()) text_.pop_back();
  } else if (keyCode == key::kCtrlU) {
    text_.clear();
  } else if (keyCode == key::kTab) {
    if (completer_) text_ = completer_(text_).substr(0, maxLength_);
  } else if (const uint8_t c = key::Char(keyCode); c >= 0x20 && c <= 0x7E) {
    if (text_.size() < maxLength_) text_.push_back(static_cast<char>(c));
  }
  return Outcome::kEditing;
}

}  // namespace drusel
