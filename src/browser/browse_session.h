#pragma once
// One browsing session: the run's state (the position, the history with its forward list,
// the search, the bottom row's message) and the one loop that reads an input, looks it up in
// the keymaps in force, runs the command on that state and draws. A mode (a prompt, the key
// help page) is a keymap switched in over the browsing ones, with its own way of drawing.

#include <chrono>
#include <cstdint>
#include <functional>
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
#include "page/page_view.h"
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
  using Clock = std::chrono::steady_clock;

  // How long "Reloaded" stays on the bottom row, unless an input clears it first.
  static constexpr std::chrono::milliseconds kReloadedShown{2000};

  BrowseSession(const Document& document, ViewState& view, History& history, Window& window,
                Console& console, const ReaderOptions& options = {}, DocumentFile file = {});

  // Browses until a quit command: the first page is drawn before the first input, and the
  // end comes without another draw. What the session remembers carries over to another Run.
  void Run();

  // The places Left went back from, for a place kept between runs.
  ForwardHistory& Forward() { return forward_; }

  // The clock that tells ESC keys that come together (tests set their own).
  void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  // An ESC that closes a prompt or the key help page makes the ESC keys that follow it
  // within this time do nothing, each of them renewing it, so that a double press or a held
  // key never quits.
  static constexpr std::chrono::milliseconds kEscapeGuard{1000};
  // How long the count of the matches may go on after it has reached the match shown.
  static constexpr std::chrono::milliseconds kCountTime{30};
  // How long a search may take while its pattern is typed.
  static constexpr std::chrono::milliseconds kIncrementalTime{200};

 private:
  enum class Mode : uint8_t { kBrowsing, kPrompt, kKeyHelp, kList };
  enum class Prompt : uint8_t { kSearchForward, kSearchBackward, kGoTo, kListSearch };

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
  void DrawMatches(TextScreen& screen) const;

  // The row that prompts and messages go on: the window's bottom row, or the terminal's
  // last row when the terminal has shrunk below the band.
  uint8_t BottomLineRow() const;
  bool InWindow(const MouseEvent& event) const;

  // The commands.
  void Back();
  void GoForward();
  void Jumped() { forward_.Clear(); }
  void Follow();
  void FollowLink(int16_t link);
  void PageDown(Command command);
  void PageUp(Command command);
  void SearchAgain(SearchDirection direction);
  SearchPoint SearchStart(const ViewState& view, SearchDirection direction) const;
  void ShowMatch(const Match& match);
  void TellMatch(const Match& match, bool wrapped, SearchDirection direction);
  void SelectNeighbourLink(int step);
  void ScrollToShow(const TextLine* line);
  void ScrollLine(bool down);
  void KeepSelectionOnPage();
  bool LinkOnPage(int16_t link) const;
  // False when the click ends the run ("ESC to quit" on the header).
  bool Clicked(const MouseEvent& event);
  bool ClickHeader(int column);
  bool OnKeysLabel(const MouseEvent& event) const;
  int16_t LinkAt(const MouseEvent& event) const;
  bool ClickActs(const MouseEvent& event) const;
  void Wheel(bool down);
  void ScrollKeyHelp(int lines);
  void OpenKeyHelp();
  void Reload();
  // A jump to the node at index, shown from its top.
  void JumpToNode(int16_t index);
  void StepNode(int step);
  void FollowNumber(uint16_t keyCode);

  // The list pages.
  void OpenList(const char* title, std::vector<int16_t> nodes, int chosen);
  void RemakeList(const std::string& chosenName);
  std::vector<int16_t> NodesLinkingHere() const;
  std::vector<int16_t> AllNodeIndexes() const;
  void LinkedFrom();
  void AllNodes();
  void DrawList();
  void ChooseInList(int entry);
  void ScrollList(int lines);
  void PageList(bool down);
  void GoToChosen();
  void ListClicked(const MouseEvent& event);
  int ListEntryAt(const MouseEvent& event) const;
  static Command ListHeaderCommand(HeaderLabel label);
  void ListSearched(const std::string& text);
  void SearchList();

  // The prompts.
  void OpenPrompt(Prompt prompt);
  void EditPrompt(uint16_t keyCode);
  void ClosePrompt();
  PromptHistory& HistoryOf(Prompt prompt);
  void PreviewSearch();
  void Searched(const std::string& text);
  void NodeNamed(const std::string& name);
  bool Searching() const {
    return prompt_ == Prompt::kSearchForward || prompt_ == Prompt::kSearchBackward;
  }
  SearchDirection PromptDirection() const {
    return prompt_ == Prompt::kSearchBackward ? SearchDirection::kBackward
                                              : SearchDirection::kForward;
  }

  int TextRows() const { return window_.textRows > 1 ? window_.textRows : 1; }
  Clock::time_point Now() const { return clock_(); }

  const Document& document_;
  ViewState& view_;
  History& history_;
  Window& window_;
  Console& console_;
  ReaderOptions options_;
  DocumentFile file_;
  std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };

  Mode mode_ = Mode::kBrowsing;
  // The mode a prompt was opened over, which comes back when it closes.
  Mode promptOver_ = Mode::kBrowsing;
  std::optional<NodeList> list_;
  std::string lastListSearch_;
  // Whether the page's links show their numbers (#).
  bool numbersShown_ = false;
  Prompt prompt_ = Prompt::kSearchForward;
  std::optional<LineEditor> editor_;
  PromptHistory searchHistory_;
  PromptHistory goToHistory_;
  PromptHistory listSearchHistory_;
  // Set while the prompt shows a note (a character that cannot be typed), until the next key.
  std::string promptNote_;
  // The names a second Tab lists, until the next key.
  std::vector<std::string> listing_;
  bool lastKeyWasTab_ = false;
  // Where the search prompt opened: the page and the search's state, for ESC to go back to.
  ViewState origin_;
  std::optional<Match> originMatch_;
  ViewState originMatchView_;
  bool originMatchShown_ = false;
  // The pattern the page paints while it is typed.
  std::optional<SearchPattern> preview_;

  ForwardHistory forward_;
  std::optional<SearchPattern> lastSearch_;
  SearchDirection lastDirection_ = SearchDirection::kForward;
  // The match last found, and the page it was shown on: n and N go on from it while that
  // page is still the one shown.
  std::optional<Match> match_;
  ViewState matchView_;
  // Whether the page paints the match (until an input other than n or N).
  bool matchShown_ = false;
  // A line for the bottom row until the next input, or until messageUntil_ when it is set.
  std::string message_;
  std::optional<std::chrono::steady_clock::time_point> messageUntil_;

  int keyHelpTop_ = 0;
  // ESC keys do nothing until then (see kEscapeGuard).
  std::optional<Clock::time_point> escapeGuardEnds_;
  // The terminal's last row, as the band form needs it.
  uint8_t lastScreenRow_ = 255;
};

}  // namespace drusel
