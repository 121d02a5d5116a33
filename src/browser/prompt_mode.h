#pragma once
// A prompt on the bottom row over the mode it was opened from: a line editor whose text
// goes to the prompt's client (a search, a node's name, a list's search) when Enter takes it.

#include <functional>
#include <string>
#include <vector>

#include "browser/line_editor.h"
#include "browser/mode.h"

namespace drusel {

// The mode a prompt was opened for, told what happens to the prompt's text.
class PromptClient {
 public:
  // The text changed while it is typed.
  virtual void Edited(const std::string& /*text*/) {}
  // ESC gave up, before the prompt closes.
  virtual void Cancelled() {}
  // The prompt closed, by Enter, ESC or a reload.
  virtual void PromptClosed() {}
  // Enter took the text; the prompt has closed.
  virtual void Entered(const std::string& text) = 0;
  // A reload carried the prompt over to the new document, with the text typed so far.
  virtual void PromptCarriedOver(const std::string& /*text*/) {}
  // A note the prompt's row shows at its right, when the prompt has none of its own.
  virtual std::string PromptNote() const { return {}; }

 protected:
  ~PromptClient() = default;
};

struct PromptSpec {
  const char* label = "";
  LineEditor::Completer completer;
  PromptHistory* history = nullptr;
  // The names a second Tab lists under the prompt (none when null).
  std::function<std::vector<std::string>(const std::string&)> names;
};

class PromptMode final : public Mode {
 public:
  PromptMode(ModeHost& host, Mode& under, PromptClient& client, PromptSpec spec);

  Commands Lookup(const Input& input) const override;
  void NewInput(const Commands& commands, bool onTop) override;
  bool Execute(Command command, const Input& input) override;
  void Draw() override;
  bool CarryOver(const Document& document) override;
  void Closed() override;

 private:
  void Edit(uint16_t keyCode);
  void DrawLine();

  ModeHost& host_;
  Mode& under_;
  PromptClient& client_;
  PromptSpec spec_;
  LineEditor editor_;
  bool lastKeyWasTab_ = false;
  // Set while the prompt shows a note (a character that cannot be typed), until the next key.
  std::string note_;
  // The names a second Tab lists, until the next key.
  std::vector<std::string> listing_;
};

}  // namespace drusel
