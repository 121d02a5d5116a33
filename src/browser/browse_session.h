#pragma once
// One browsing session: the run's state (the position, the history with its forward list,
// the search, the bottom row's message) and the one loop that reads an input, looks it up in
// the keymaps in force, runs the command on that state and draws. A mode (a prompt, the key
// help page) is a keymap switched in over the browsing ones, with its own way of drawing.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/command.h"
#include "browser/file_watch.h"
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

// The file the shown document was loaded from, for loading it again: the document itself
// (the object the session shows, whose contents a reload replaces), the file's name, the node
// to open when the shown one is gone, and the watch that tells of changes (null without the
// watch option). Without a document there is nothing to reload.
struct DocumentFile {
  Document* document = nullptr;
  const char* fileName = nullptr;
  const char* startNodeName = kDefaultStartNode;
  FileWatch* watch = nullptr;
};

class BrowseSession {
 public:
  // How long "Reloaded" stays on the bottom row, unless an input clears it first.
  static constexpr std::chrono::milliseconds kReloadedShown{2000};

  BrowseSession(const Document& document, ViewState& view, History& history, Window& window,
                Console& console, const ReaderOptions& options = {}, DocumentFile file = {});

  // Browses until a quit command: the first page is drawn before the first input, and the
  // end comes without another draw. What the session remembers carries over to another Run.
  void Run();

  // The places Left went back from, for a place kept between runs.
  ForwardHistory& Forward() { return forward_; }

 private:
  enum class Mode : uint8_t { kBrowsing, kPrompt, kKeyHelp, kList };

  // A list page: a title, the nodes it lists with the text of each entry, the entry on the
  // first text row and the chosen one.
  struct NodeList {
    const char* title = "";
    std::vector<int16_t> nodes;
    std::vector<std::string> entries;
    int top = 0;
    int chosen = 0;
  };

  // Reads the next input; a resized terminal moves the window's bottom row in the
  // whole-screen forms.
  Input ReadInput();
  // The commands an input stands for under the keymaps in force.
  Commands Lookup(const Input& input) const;
  // Runs one input; false when it ends the run.
  bool Apply(const Input& input);
  bool Execute(Command command, const Input& input);
  void Draw();
  // The wait was woken: the message's time is up, or the watched file may have changed.
  void Woken();

  // The commands.
  void Back();
  void Jumped() { forward_.Clear(); }
  void SearchAgain(SearchDirection direction);
  void ShowMatch(const Match& match);
  void SelectNeighbourLink(int step);
  void ScrollToShow(const TextLine* line);
  void ScrollLine(bool down);
  // False when the click ends the run ("ESC to quit" on the header).
  bool Clicked(const MouseEvent& event);
  bool ClickHeader(int column);
  void Wheel(const MouseEvent& event, bool down);
  void Reload();
  // A jump to the node at index, shown from its top.
  void JumpToNode(int16_t index);
  void StepNode(int step);
  void FollowNumber(uint16_t keyCode);

  // The list pages.
  void OpenList(const char* title, std::vector<int16_t> nodes, int chosen);
  void LinkedFrom();
  void AllNodes();
  void DrawList();
  void ChooseInList(int entry);
  void ScrollList(int lines);
  void PageList(bool down);
  void GoToChosen();
  void ListClicked(const MouseEvent& event);
  void ListSearched(const std::string& text);
  void SearchList();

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
  DocumentFile file_;

  Mode mode_ = Mode::kBrowsing;
  // The mode a prompt was opened over, which comes back when it closes.
  Mode promptOver_ = Mode::kBrowsing;
  std::optional<NodeList> list_;
  std::string lastListSearch_;
  // Whether the page's links show their numbers (#).
  bool numbersShown_ = false;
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
  // A line for the bottom row until the next input, or until messageUntil_ when it is set.
  std::string message_;
  std::optional<std::chrono::steady_clock::time_point> messageUntil_;
};

}  // namespace drusel
