#pragma once
// The node page: the mode at the bottom of the session's stack. It owns the browsing
// position with its history and forward list, the search and its match, and the numbers in
// front of the links; it opens the prompts, the list pages and the key help page over
// itself. With the reader's keys its keymaps are the reader's, it draws the reader's
// overlays and keeps the selection on the page.

#include <array>
#include <optional>
#include <string>

#include "browser/forward_history.h"
#include "browser/mode.h"
#include "browser/narrow_page.h"
#include "browser/prompt_mode.h"
#include "browser/reader_options.h"
#include "browser/search.h"
#include "page/position.h"

namespace drusel {

class NodePage final : public Mode, private PromptClient {
 public:
  // How long the count of the matches may go on after it has reached the match shown.
  static constexpr std::chrono::milliseconds kCountTime{30};
  // How long a search may take while its pattern is typed.
  static constexpr std::chrono::milliseconds kIncrementalTime{200};

  NodePage(ModeHost& host, ViewState& view, History& history, ForwardHistory& forward,
           const ReaderOptions& options);

  MouseTarget AreaOf(const MouseEvent& event) const override;
  Commands Lookup(const Input& input) const override;
  void NewInput(const Commands& commands, bool onTop) override;
  bool Execute(Command command, const Input& input) override;
  void AfterInput() override;
  void Draw() override;
  void BeforeReload() override;
  void ReloadFailed() override;
  bool CarryOver(const Document& document) override;

  const ViewState& View() const { return view_; }
  // A jump to the node at index, shown from its top.
  void JumpToNode(int16_t index);
  // The selection is a link of the node on the page, or none.
  void KeepSelectionOnPage();

 private:
  enum class Prompt : uint8_t { kSearchForward, kSearchBackward, kGoTo };

  bool ExecutePlain(Command command);
  // With the reader's keys on a terminal narrower than the page: the page set at its width.
  bool Narrow() const { return reader_ && narrow_.Active(host_.console.GetColumns()); }
  bool ExecuteNarrow(Command command);
  void ExecuteReader(Command command, const Input& input);

  // The browsing commands (node_page.cpp).
  void Back(bool tell);
  void GoForward();
  void Jumped() { forward_.Clear(); }
  void Follow();
  void FollowLink(int16_t link);
  void PageDown(Command command);
  void PageUp(Command command);
  void SelectNeighbourLink(int step);
  void ScrollToShow(const TextLine* line);
  void ScrollLine(bool down);
  bool LinkOnPage(int16_t link) const;
  void FollowClicked(const MouseEvent& event, bool reader);
  bool OnKeysLabel(const MouseEvent& event) const;
  int16_t LinkAt(const MouseEvent& event) const;
  void Wheel(bool down);
  void StepNode(int step);
  void FollowNumber(uint16_t keyCode);
  void OpenKeyHelp();
  void OpenList(bool linkedFrom);

  // The search and the prompts (node_search.cpp).
  void OpenPrompt(Prompt prompt);
  bool Searching() const { return promptOpen_ && prompt_ != Prompt::kGoTo; }
  SearchDirection PromptDirection() const {
    return prompt_ == Prompt::kSearchBackward ? SearchDirection::kBackward
                                              : SearchDirection::kForward;
  }
  void Edited(const std::string& text) override;
  void Cancelled() override;
  void PromptClosed() override;
  void Entered(const std::string& text) override;
  void PromptCarriedOver(const std::string& text) override;
  void PreviewSearch(const std::string& text);
  void Searched(const std::string& text);
  void NodeNamed(const std::string& name);
  void SearchAgain(SearchDirection direction);
  SearchPoint SearchStart(const ViewState& view, SearchDirection direction) const;
  void ShowMatch(const Match& match);
  void TellMatch(const Match& match, bool wrapped, SearchDirection direction);
  void DrawMatches(TextScreen& screen) const;

  ModeHost& host_;
  // The keymaps in force, the topmost first: the mouse map with the mouse, the reader's two
  // with the reader's keys, else the plain keymap.
  std::array<const Keymap*, 3> keymaps_{};
  const Document& document_;
  ViewState& view_;
  History& history_;
  ForwardHistory& forward_;
  // With the reader's keys the page shows the reader's overlays and keeps the selection on it.
  const bool reader_;

  NarrowPage narrow_;

  // Whether the page's links show their numbers (#).
  bool numbersShown_ = false;

  // The prompt opened over the page, while it is open.
  bool promptOpen_ = false;
  Prompt prompt_ = Prompt::kSearchForward;
  // Where the search prompt opened: the page and the search's state, for ESC to go back to.
  ViewState origin_;
  std::optional<Match> originMatch_;
  ViewState originMatchView_;
  // The pattern the page paints while it is typed.
  std::optional<SearchPattern> preview_;
  // The page the search's preview showed, while a reload loads.
  std::optional<ViewState> reloadPreview_;

  std::optional<SearchPattern> lastSearch_;
  SearchDirection lastDirection_ = SearchDirection::kForward;
  // The match last found, and the page it was shown on: n and N go on from it while that
  // page is still the one shown.
  std::optional<Match> match_;
  ViewState matchView_;
  // Whether the page paints the match (until an input other than n or N).
  bool matchShown_ = false;
};

}  // namespace drusel
