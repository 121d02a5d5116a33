#pragma once
// The reader's loop: the key-command loop with the keys that readers of less and info
// expect, and the mouse, as the user switched them on. It wraps the plain loop: a key that
// the reader's set does not own goes to ApplyKey unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "browser/forward_history.h"
#include "browser/line_editor.h"
#include "browser/reader_options.h"
#include "browser/search.h"
#include "document/document.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

enum class ReaderCommand {
  kNone,  // not the reader's: the plain loop takes it
  kQuit,
  kSearch,
  kNextMatch,
  kPreviousMatch,
  kNextLink,
  kPreviousLink,
  kPageDown,
  kPageUp,
  kLineDown,
  kLineUp,
  kBack,
  kForward,
  kGoToNode,
  kKeyHelp,
};

// The reader's meaning of a key code. Printable keys count by their character (as i and c
// do), the others by their whole code.
ReaderCommand ReaderCommandFor(uint16_t keyCode);

// The reader's loop over the run's state, with what it remembers between keys: the forward
// list, the last search and its match, the message on the bottom row.
class Reader {
 public:
  Reader(const Document& document, ViewState& view, History& history, Window& window,
         Console& console, const ReaderOptions& options);

  // Browses until ESC (or q with the reader's keys), as Browse does: the first page is drawn
  // before the first key, and the end comes without another draw.
  void Run();

 private:
  // Applies one input; false when it ends the run.
  bool Apply(const Input& input);
  bool ApplyReaderCommand(ReaderCommand command);
  void PassToLoop(uint16_t keyCode);
  void Draw();
  // Reads the next input, following a resized terminal as the plain loop does.
  Input ReadInput();

  std::optional<std::string> Prompt(const char* label, LineEditor::Completer completer);
  void Search(SearchDirection direction);
  void ShowMatch(const Match& match);
  void GoToNamedNode();
  void ShowKeyHelp();
  void Jumped() { forward_.Clear(); }

  void SelectNeighbourLink(int step);
  void ScrollToShow(const TextLine* line);
  void ScrollLine(bool down);
  void Mouse(const MouseEvent& event);

  int TextRows() const { return window_.textRows > 1 ? window_.textRows : 1; }

  const Document& document_;
  ViewState& view_;
  History& history_;
  Window& window_;
  Console& console_;
  ReaderOptions options_;

  ForwardHistory forward_;
  std::string lastSearch_;
  // The match last found, and the page it was shown on: n and N go on from it while that
  // page is still the one shown.
  std::optional<Match> match_;
  ViewState matchView_;
  // Whether the page paints the match (until a key other than n or N).
  bool matchShown_ = false;
  // A line for the bottom row until the next key.
  std::string message_;
};

}  // namespace drusel
