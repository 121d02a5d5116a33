#pragma once
// A mode: one page of the session's stack (the node page, a prompt, a list page, the key
// help page). The session (browse_session.h) reads an input and asks the mode on top which
// commands it means there (Lookup, with AreaOf for a mouse report), runs them on that mode
// (Execute) and asks it to draw (Draw). Each mode owns its state; a reload asks every mode
// on the stack, from the bottom up, to carry itself over to the new document (CarryOver).
// What a mode needs of the session it finds in its host (ModeHost).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "browser/keymap.h"
#include "browser/line_editor.h"
#include "document/document.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

class Mode {
 public:
  virtual ~Mode() = default;

  // Where a mouse report lands on this mode's page.
  virtual MouseTarget AreaOf(const MouseEvent& /*event*/) const { return {}; }
  // The commands an input means in this mode.
  virtual Commands Lookup(const Input& input) const = 0;
  // A new input of the user's is about to run (on the mode on top, onTop tells whether that is
  // this one): what lasts only until the next input goes.
  virtual void NewInput(const Commands& /*commands*/, bool /*onTop*/) {}
  // Runs one command; false when it ends the run.
  virtual bool Execute(Command command, const Input& input) = 0;
  // After the input's commands have run, while this mode is on top.
  virtual void AfterInput() {}
  // Draws the mode's page, and the session's message where the page has room for it.
  virtual void Draw() = 0;

  // A reload: before the document is loaded again, after a failed load, and after the new
  // document came (false closes this mode and every mode over it).
  virtual void BeforeReload() {}
  virtual void ReloadFailed() {}
  virtual bool CarryOver(const Document& /*document*/) { return true; }
  // The mode leaves the stack.
  virtual void Closed() {}
};

// The prompts' histories and the list pages' last search, which outlive each prompt and list.
struct PromptMemory {
  PromptHistory search;
  PromptHistory goTo;
  PromptHistory listSearch;
  std::string lastListSearch;
};

// What the session offers its modes.
class ModeHost {
 public:
  using Clock = std::chrono::steady_clock;

  const Document& document;
  Console& console;
  const Window& window;
  PromptMemory memory;

  ModeHost(const Document& shown, Console& terminal, const Window& band)
      : document(shown), console(terminal), window(band) {}

  // The window's text rows, at least 1.
  int TextRows() const { return window.textRows > 1 ? window.textRows : 1; }
  // The row prompts and messages go on.
  virtual uint8_t BottomLineRow() const = 0;
  virtual Clock::time_point Now() const = 0;
  // The name of the document's file as it was given ("" when it came from no file).
  virtual const char* FileName() const = 0;

  // The bottom row's message, until the next input.
  virtual void Tell(std::string message) = 0;
  // Draws the message on the bottom row, when there is one.
  virtual void DrawMessage() = 0;
  // Puts a mode on top of the stack; closes the mode on top (mode.Closed() is called, and it
  // is destroyed once the input has run).
  virtual void Open(std::unique_ptr<Mode> mode) = 0;
  virtual void CloseTop() = 0;
  // An ESC that closed a page starts the guard that keeps the next ESC keys from quitting.
  virtual void StartEscapeGuard() = 0;
  // Reads the input that waits and does nothing with it: the key that stopped a search.
  virtual void DropInput() = 0;
  virtual void Reload() = 0;
  // Gives the terminal to the user's editor on the document, opened at the file line of the
  // record numbered record, and reloads the document once the editor has ended.
  virtual void Edit(int32_t record) = 0;

 protected:
  ~ModeHost() = default;
};

}  // namespace drusel
