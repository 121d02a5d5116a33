// The node page's search and prompts: / and ? with the page following the pattern as it is
// typed, n and N, and g's node name.

#include <memory>

#include "browser/browse.h"
#include "browser/history.h"
#include "browser/name_completion.h"
#include "browser/node_page.h"
#include "document/node_title.h"
#include "page/navigation.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

bool SamePoint(const SearchPoint& a, const SearchPoint& b) {
  return a.line == b.line && a.column == b.column && a.inTitle == b.inTitle &&
         a.nodeIndex == b.nodeIndex;
}

constexpr const char* kSearchLabel = "/";
constexpr const char* kBackwardSearchLabel = "?";
constexpr const char* kGoToLabel = "Go to node: ";

}  // namespace

void NodePage::OpenPrompt(Prompt prompt) {
  prompt_ = prompt;
  PromptSpec spec;
  spec.label = prompt == Prompt::kGoTo             ? kGoToLabel
               : prompt == Prompt::kSearchBackward ? kBackwardSearchLabel
                                                   : kSearchLabel;
  spec.history = prompt == Prompt::kGoTo ? &host_.memory.goTo : &host_.memory.search;
  if (prompt == Prompt::kGoTo) {
    const Document& document = document_;
    spec.completer = [&document](std::string_view prefix) {
      return CompleteNodeName(document, prefix);
    };
    spec.names = [&document](const std::string& prefix) {
      return NamesBeginningWith(document, prefix);
    };
  }
  promptOpen_ = true;
  origin_ = view_;
  originMatch_ = match_;
  originMatchView_ = matchView_;
  preview_.reset();
  PromptClient& client = *this;
  host_.Open(std::make_unique<PromptMode>(host_, *this, client, std::move(spec)));
}

void NodePage::Edited(const std::string& text) {
  if (Searching()) PreviewSearch(text);
}

// ESC puts the page and the search back where the prompt opened.
void NodePage::Cancelled() {
  previewFound_.reset();
  if (!Searching()) return;
  view_ = origin_;
  match_ = originMatch_;
  matchView_ = originMatchView_;
}

void NodePage::PromptClosed() {
  promptOpen_ = false;
  preview_.reset();
  previewBehind_ = false;
}

std::string NodePage::PromptNote() const {
  return previewBehind_ ? "too slow to follow: Enter searches" : std::string();
}

// With the reader's keys a key typed while a search runs stops it; the plain tests' fake
// terminal never has one waiting.
SearchInterrupt NodePage::KeyTyped() const {
  Console& console = host_.console;
  return [&console] { return console.InputWaiting(); };
}

void NodePage::Entered(const std::string& text) {
  if (prompt_ == Prompt::kGoTo) {
    NodeNamed(text);
  } else {
    Searched(text);
  }
}

// The prompt's search starts again from where it began, in the new document.
void NodePage::PromptCarriedOver(const std::string& text) {
  origin_ = view_;
  if (Searching()) PreviewSearch(text);
}

// The place is kept as it was before the search's preview moved the page.
void NodePage::BeforeReload() {
  reloadPreview_.reset();
  if (!Searching()) return;
  reloadPreview_ = view_;
  view_ = origin_;
}

void NodePage::ReloadFailed() {
  if (reloadPreview_) view_ = *reloadPreview_;
  reloadPreview_.reset();
}

// The matches and the places of the searches and jumps point into the old document.
bool NodePage::CarryOver(const Document& /*document*/) {
  searchRun_ = false;
  pendingCount_.reset();
  previewFound_.reset();
  settled_ = view_;
  beforeJump_.reset();
  reloadPreview_.reset();
  match_.reset();
  matchShown_ = false;
  originMatch_.reset();
  narrow_.Forget();
  return true;
}

// While the pattern is typed, the page shows its first match from where the prompt opened,
// or that place again when there is none (yet).
void NodePage::PreviewSearch(const std::string& text) {
  view_ = origin_;
  match_ = originMatch_;
  matchView_ = originMatchView_;
  matchShown_ = false;
  preview_.reset();
  previewFound_.reset();
  previewBehind_ = false;
  if (text.empty()) return;
  SearchPattern pattern(text);
  if (!pattern.Valid()) return;
  const SearchPoint from = SearchStart(origin_, PromptDirection());
  const SearchResult result = FindMatch(document_, pattern, from, PromptDirection(),
                                        host_.Now() + kIncrementalTime, KeyTyped());
  previewBehind_ = result.timedOut || result.interrupted;
  if (!result.match) return;
  previewFound_ = PreviewFound{text, from, result};
  const Match& match = *result.match;
  if (match.nodeIndex != view_.nodeIndex) OpenNode(document_, view_, match.nodeIndex);
  preview_ = std::move(pattern);
  ShowMatch(match);
  KeepSelectionOnPage();
}

void NodePage::Searched(const std::string& text) {
  view_ = origin_;
  match_ = originMatch_;
  matchView_ = originMatchView_;
  lastDirection_ = PromptDirection();
  // Enter on an empty text repeats the last search, in this prompt's direction.
  if (!text.empty()) {
    SearchPattern pattern(text);
    if (!pattern.Valid()) {
      host_.Tell("Bad pattern: " + pattern.Error());
      return;
    }
    lastSearch_ = std::move(pattern);
    match_.reset();
  }
  // The prompt's search begins a run of its own, from where the prompt opened.
  searchRun_ = false;
  SearchAgain(lastDirection_);
}

// Forward from the page's top line (its title when the node's first line is on top),
// backward from the same place: the last match before it.
SearchPoint NodePage::SearchStart(const ViewState& view, SearchDirection direction) const {
  SearchPoint from{view.topLine, 0, view.topLine == view.firstLine, view.nodeIndex};
  // Searching goes on from the match while its page is still shown.
  if (match_ && matchView_.nodeIndex == view.nodeIndex && matchView_.topLine == view.topLine) {
    from.line = match_->line;
    from.inTitle = match_->inTitle;
    from.column = direction == SearchDirection::kForward
                      ? match_->column + std::max<int>(match_->length, 1)
                      : match_->column;
  }
  return from;
}

void NodePage::SearchAgain(SearchDirection direction) {
  if (!lastSearch_) {
    host_.Tell("No text to search for: / asks for one");
    return;
  }
  const SearchPoint from = SearchStart(view_, direction);
  // Enter on the text whose match the page already showed, found from the same place, takes
  // that match instead of searching again.
  std::optional<PreviewFound> found = std::move(previewFound_);
  previewFound_.reset();
  if (found && found->text == lastSearch_->Text() && SamePoint(found->from, from)) {
    Found(found->result, direction);
    return;
  }
  Found(FindMatch(document_, *lastSearch_, from, direction, host_.Now() + kSearchTimeLimit,
                  KeyTyped()),
        direction);
}

// A search's outcome on the page and the bottom row.
void NodePage::Found(const SearchResult& result, SearchDirection direction) {
  if (result.interrupted) {
    // The key that stopped the search only stops it: the page stays where it was.
    host_.DropInput();
    host_.Tell("Search stopped");
    return;
  }
  if (result.timedOut) {
    host_.Tell("Search stopped after a second: the pattern is too slow");
    return;
  }
  if (!result.match) {
    host_.Tell("Not found: " + lastSearch_->Text());
    return;
  }
  const Match match = *result.match;
  if (!searchRun_) {
    searchRun_ = true;
    searchRunSaved_ = false;
    searchOrigin_ = view_;
  }
  if (match.nodeIndex != view_.nodeIndex) SearchJump(match.nodeIndex);
  ShowMatch(match);
  matchesLit_ = true;
  jumpedInNode_ = true;
  TellMatch(match, result.wrapped, direction);
}

// The history keeps the place where the run of searches began, once for the whole run, so
// that Left after n and N through other nodes goes back there.
void NodePage::SearchJump(int16_t node) {
  if (!searchRunSaved_) {
    PushHistory(history_, searchOrigin_);
    searchRunSaved_ = true;
  }
  Jumped();
  OpenNode(document_, view_, node);
}

// Shows the match's node with the match on the page: its line at the top, but never past
// the node's last page; a match in the title shows the node from its top. The selection
// goes to the link at the match, or to the first after it on its line.
void NodePage::ShowMatch(const Match& match) {
  view_.topLine = view_.firstLine;
  if (!match.inTitle) {
    while (view_.topLine != match.line && CanScrollDown(view_, host_.window.textRows)) {
      view_.topLine = view_.topLine->Next();
    }
    if (Narrow()) narrow_.ScrollToShow(match.line, match.column);
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
  if (!match.inTitle) {
    // The link at the match or the first after it on its line, else the last before it there.
    int16_t before = -1;
    for (int16_t i = FirstLinkFrom(document_, match.line);
         i < document_.linkCount && document_.links[i].line == match.line; ++i) {
      if (document_.links[i].nodeIndex != view_.nodeIndex) continue;
      if (document_.links[i].endColumn > match.column) {
        before = i;
        break;
      }
      before = i;
    }
    if (before >= 0) view_.selectedLink = before;
  }
  match_ = match;
  matchShown_ = true;
  matchView_ = view_;
}

// Whether the search went round, on the bottom row at once; the count once the match is shown.
void NodePage::TellMatch(const Match& match, bool wrapped, SearchDirection direction) {
  pendingCount_ = PendingCount{match, wrapped, direction};
  if (wrapped) {
    host_.Tell(direction == SearchDirection::kForward ? "search wrapped to the start"
                                                      : "search wrapped to the end");
  }
}

// "match 3 of 41" on the bottom row, and whether the search went round: counted through the
// whole document unless a key comes first or the search's time runs out ("41+").
void NodePage::CountNow() {
  if (!pendingCount_ || !lastSearch_) return;
  const PendingCount pending = *pendingCount_;
  pendingCount_.reset();
  const bool wrapped = pending.wrapped;
  const SearchDirection direction = pending.direction;
  const ModeHost::Clock::time_point end = host_.Now() + kSearchTimeLimit;
  const MatchCount count =
      CountMatches(document_, *lastSearch_, pending.match, end, end, KeyTyped());
  std::string text;
  if (count.number > 0) {
    text = "match " + std::to_string(count.number) + " of " + std::to_string(count.total) +
           (count.complete ? "" : "+");
  }
  if (wrapped) {
    if (!text.empty()) text += "; ";
    text += direction == SearchDirection::kForward ? "search wrapped to the start"
                                                   : "search wrapped to the end";
  }
  host_.Tell(text);
}

void NodePage::NodeNamed(const std::string& name) {
  // An empty name goes nowhere, as ESC does.
  if (name.empty()) return;
  const std::optional<int16_t> index = NodeNamedOrTitled(document_, name);
  if (!index) {
    std::string message = "No node named: " + name;
    if (const std::optional<std::string> nearest = NearestNodeName(document_, name)) {
      message += " (did you mean " + *nearest + "?)";
    }
    host_.Tell(message);
    return;
  }
  JumpToNode(*index);
}

// Every match on the page in the match colour, the one n and N go on from in its own.
void NodePage::DrawMatches(TextScreen& screen) const {
  const SearchPattern* pattern = preview_ ? &*preview_ : lastSearch_ ? &*lastSearch_ : nullptr;
  // While a search is typed only its preview is painted; after it the matches stay lit.
  const bool lit = preview_ ? true : !Searching() && matchesLit_;
  if (!lit || pattern == nullptr || !pattern->Valid()) return;
  if (Narrow()) {
    const bool current = matchShown_ && match_ && match_->nodeIndex == view_.nodeIndex;
    narrow_.PaintMatches(screen, *pattern, current ? &*match_ : nullptr);
    return;
  }
  const uint8_t topRow = host_.window.topRow;
  const uint8_t bottomRow = host_.window.bottomRow;
  const auto paint = [&](std::string_view text, int row) {
    ForEachMatchIn(*pattern, text, [&](int column, int length) {
      PaintCells(screen, column, row, length, attr::kSearchMatch);
    });
  };
  paint(TitleText(document_, view_.nodeIndex), TitleRow(topRow));
  for (int row = FirstTextRow(topRow); row <= bottomRow; ++row) {
    const TextLine* line = LineOnRow(view_, topRow, bottomRow, row);
    if (line == nullptr) break;
    paint(ShownText(line), row);
  }
  if (!matchShown_ || !match_ || match_->nodeIndex != view_.nodeIndex) return;
  const int row =
      match_->inTitle ? TitleRow(topRow) : RowOfLine(view_, topRow, bottomRow, match_->line);
  if (row >= 0) PaintCells(screen, match_->column, row, match_->length, attr::kCurrentMatch);
}

}  // namespace drusel
