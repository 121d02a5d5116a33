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
#include "browser/marks.h"
#include "browser/mode.h"
#include "browser/narrow_page.h"
#include "browser/prompt_mode.h"
#include "browser/reader_options.h"
#include "browser/search.h"
#include "page/position.h"

namespace drusel {

class NodePage final : public Mode, private PromptClient {
 public:
  // How long a search may take while its pattern is typed.
  static constexpr std::chrono::milliseconds kIncrementalTime{200};

  NodePage(ModeHost& host, ViewState& view, History& history, ForwardHistory& forward, Marks& marks,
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
  const History& BackHistory() const { return history_; }
  const ForwardHistory& Forward() const { return forward_; }
  // The last search's pattern, or null.
  const SearchPattern* LastSearch() const { return lastSearch_ ? &*lastSearch_ : nullptr; }
  // A jump to the node at index, shown from its top.
  void JumpToNode(int16_t index);
  // The same from the list of the nodes linking to from: the link that leads back is selected.
  void JumpToNodeLinkingTo(int16_t index, int16_t from);
  // Goes steps places back through the history (forward for a negative number), as Left and
  // Alt-Right would one after the other.
  void StepThroughHistory(int steps);
  // Shows a match that the list of matches chose, a jump that Left undoes.
  void ShowListedMatch(const Match& match);
  // The selection is a link of the node on the page, or none.
  void KeepSelectionOnPage();
  // After a search has shown its match: the count of the matches, made once the page is
  // shown and stopped by the next key, for the bottom row.
  bool CountPending() const { return pendingCount_.has_value(); }
  void CountNow();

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
  void OpenList(Command command);

  // The places (node_places.cpp): through the document, marks, where am I.
  bool NextNodeFromEnd();
  bool PreviousNodeFromTop();
  void MarkLetter(uint16_t keyCode);
  void GoToPlace(const ViewState& place);
  void TellWhere();
  // After an input on top: remembers the place a jump left, for ''.
  void NoteJump();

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
  void Found(const SearchResult& result, SearchDirection direction);
  // A search's jump to another node: one history entry for a run of n and N.
  void SearchJump(int16_t node);
  SearchPoint SearchStart(const ViewState& view, SearchDirection direction) const;
  void ShowMatch(const Match& match);
  void TellMatch(const Match& match, bool wrapped, SearchDirection direction);
  void DrawMatches(TextScreen& screen) const;
  std::string PromptNote() const override;
  // Whether the user has typed while a search runs.
  SearchInterrupt KeyTyped() const;

  ModeHost& host_;
  // The keymaps in force, the topmost first: the mouse map with the mouse, the reader's two
  // with the reader's keys, else the plain keymap.
  std::array<const Keymap*, 3> keymaps_{};
  const Document& document_;
  ViewState& view_;
  History& history_;
  ForwardHistory& forward_;
  Marks& marks_;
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
  // The preview could not keep up with the typing (too slow, or stopped by the next key):
  // the prompt's row says that Enter searches.
  bool previewBehind_ = false;
  // What the preview found for the text typed so far, and from where: Enter takes it.
  struct PreviewFound {
    std::string text;
    SearchPoint from;
    SearchResult result;
  };
  std::optional<PreviewFound> previewFound_;
  // The match whose number and count the bottom row is to tell, with the search's wrap.
  struct PendingCount {
    Match match;
    bool wrapped = false;
    SearchDirection direction = SearchDirection::kForward;
  };
  std::optional<PendingCount> pendingCount_;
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
  // With the reader's keys: whether the page lights every match of the last search (until
  // the next search, or u switches them off).
  bool matchesLit_ = true;

  // A run of searches (the search's Enter, then n and N): where it began, and whether its
  // jump to another node has been saved on the history already.
  bool searchRun_ = false;
  bool searchRunSaved_ = false;
  ViewState searchOrigin_;
  // Whether the input jumped within the node (a search, a mark): a jump for ''.
  bool jumpedInNode_ = false;
  // m or ' waits for its letter.
  enum class Pending : uint8_t { kNone, kMark, kGoToMark };
  Pending pending_ = Pending::kNone;
  // The place at the end of the last input, and the place the last jump left (for '').
  std::optional<ViewState> settled_;
  std::optional<ViewState> beforeJump_;
};

}  // namespace drusel
