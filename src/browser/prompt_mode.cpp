#include "browser/prompt_mode.h"

#include <algorithm>
#include <string_view>

#include "page/reader_page.h"

namespace drusel {

PromptMode::PromptMode(ModeHost& host, Mode& under, PromptClient& client, PromptSpec spec)
    : host_(host),
      under_(under),
      client_(client),
      spec_(std::move(spec)),
      // The cursor needs a cell after the last character.
      editor_(spec_.label, kScreenColumns - 1 - std::string_view(spec_.label).size(),
              spec_.completer, spec_.history) {
  host_.console.ShowCursor();
}

Commands PromptMode::Lookup(const Input& input) const { return PromptKeymap().Lookup(input); }

void PromptMode::NewInput(const Commands& /*commands*/, bool /*onTop*/) {
  note_.clear();
  listing_.clear();
}

bool PromptMode::Execute(Command command, const Input& input) {
  if (command == Command::kEditPrompt) Edit(input.keyCode);
  return true;
}

void PromptMode::Closed() {
  client_.PromptClosed();
  host_.console.HideCursor();
}

void PromptMode::Edit(uint16_t keyCode) {
  const std::string before = editor_.Text();
  const bool secondTab = keyCode == key::kTab && lastKeyWasTab_;
  lastKeyWasTab_ = keyCode == key::kTab;
  switch (editor_.Take(keyCode)) {
    case LineEditor::Outcome::kRefused:
      note_ = "(code page 437 lacks that character)";
      return;
    case LineEditor::Outcome::kEditing:
      if (spec_.names && secondTab) {
        std::vector<std::string> names = spec_.names(editor_.Text());
        if (names.size() > 1) listing_ = std::move(names);
      }
      if (editor_.Text() != before) client_.Edited(editor_.Text());
      return;
    case LineEditor::Outcome::kCancelled:
      client_.Cancelled();
      host_.CloseTop();
      host_.StartEscapeGuard();
      return;
    case LineEditor::Outcome::kEntered:
      break;
  }
  const std::string text = editor_.Text();
  if (spec_.history != nullptr) spec_.history->Add(text);
  PromptClient& client = client_;
  host_.CloseTop();
  client.Entered(text);
}

// The names listed under the prompt point into the old document; the client starts its
// preview again from the new one.
bool PromptMode::CarryOver(const Document& /*document*/) {
  listing_.clear();
  client_.PromptCarriedOver(editor_.Text());
  return true;
}

void PromptMode::Draw() {
  under_.Draw();
  const uint8_t bottomLine = host_.BottomLineRow();
  if (!listing_.empty()) {
    DrawNameList(host_.console.Screen(), listing_, FirstTextRow(host_.window.topRow),
                 bottomLine - 1);
  }
  DrawLine();
}

// In a terminal narrower than the page the row moves left as far as the cursor needs, so
// that what is being typed stays in sight; the note keeps to the terminal's right edge.
void PromptMode::DrawLine() {
  const uint8_t bottomLine = host_.BottomLineRow();
  const size_t columns = static_cast<size_t>(
      std::clamp(host_.console.GetColumns(), 1, static_cast<int>(kScreenColumns)));
  std::string shown = editor_.Shown();
  size_t cursor = editor_.Label().size() + editor_.Cursor();
  const size_t shift = cursor >= columns ? cursor - columns + 1 : 0;
  shown.erase(0, shift);
  cursor -= shift;
  const std::string note = note_.empty() ? client_.PromptNote() : note_;
  if (!note.empty()) {
    const size_t at = std::max(shown.size() + 2, columns - std::min(columns, note.size()));
    shown.resize(std::min<size_t>(at, kScreenColumns), ' ');
    shown += note;
  }
  DrawBottomLine(host_.console.Screen(), shown, bottomLine);
  host_.console.SetCursorPos(static_cast<uint16_t>(std::min<size_t>(cursor, columns - 1)),
                             bottomLine);
}

}  // namespace drusel
