#pragma once
// One browsing session: the run's state (the position, the history with its forward list,
// the search, the bottom row's message) and the one loop that reads an input, looks it up in
// the keymaps in force, runs the command on that state and draws. A mode (a prompt, the key
// help page) is a keymap switched in over the browsing ones, with its own way of drawing.

#include <cstdint>
#include <optional>
#include <string>

#include "browser/command.h"
#include "browser/forward_history.h"
#include "browser/keymap.h"
#include "browser/line_editor.h"
#include "browser/reader_options.h"
#include "browser/search.h"
#include "document/document.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

class BrowseSession {
 public:
  BrowseSession(const Document& document, ViewState& view, History& history, Window& window,
                Console& console, const ReaderOptions& options = {});

  // Browses until a quit command: the first page is drawn before the first input, and the
  // end comes without another draw. What the session remembers carries over to another Run.
  void Run();

 private:
  enum class Mode : uint8_t { kBrowsing, kPrompt, kKeyHelp };

  // Reads the next input; a resized terminal moves the window's bottom row in the
  // whole-screen forms.
  Input ReadInput();
  // The commands an input stands for under the keymaps in force.
  Commands Lookup(const Input& input) const;
  // Runs one input; false when it ends the run.
  bool Apply(const Input& input);
  bool Execute(Command command, const Input& input);
  void Draw();

  // The commands.
  void Back();
  void Jumped() { forward_.Clear(); }
  void SearchAgain(SearchDirection direction);
  void ShowMatch(const Match& match);
  void SelectNeighbourLink(int step);
  void ScrollToShow(const TextLine* line);
  void ScrollLine(bool down);
  void FollowClicked(const MouseEvent& event);
  void Wheel(const MouseEvent& event, bool down);

  // The prompt: the label shown before the text, and what Enter does with the text.
  using PromptEntered = void (BrowseSession::*)(const std::string& text);
  void OpenPrompt(const char* label, LineEditor::Completer completer, PromptEntered entered);
  void EditPrompt(uint16_t keyCode);
  void Searched(const std::string& text);
  void NodeNamed(const std::string& name);

  int TextRows() const { return window_.textRows > 1 ? window_.textRows : 1; }

  const Document& document_;
  ViewState& view_;
  History& history_;
  Window& window_;
  Console& console_;
  ReaderOptions options_;

  Mode mode_ = Mode::kBrowsing;
  std::optional<LineEditor> editor_;
  PromptEntered entered_ = nullptr;

  ForwardHistory forward_;
  std::string lastSearch_;
  // The match last found, and the page it was shown on: n and N go on from it while that
  // page is still the one shown.
  std::optional<Match> match_;
  ViewState matchView_;
  // Whether the page paints the match (until an input other than n or N).
  bool matchShown_ = false;
  // A line for the bottom row until the next input.
  std::string message_;
};

}  // namespace drusel
