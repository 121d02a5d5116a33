#include "browser/browse_session.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "browser/browse.h"
#include "browser/history.h"
#include "browser/name_completion.h"
#include "browser/reload.h"
#include "document/linking_nodes.h"
#include "document/node_title.h"
#include "page/failure_wording.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

constexpr const char* kSearchLabel = "/";
constexpr const char* kBackwardSearchLabel = "?";
constexpr const char* kGoToLabel = "Go to node: ";
constexpr const char* kListSearchLabel = "Find node: ";
constexpr const char* kLinkedFromTitle = "Linked from";
constexpr const char* kAllNodesTitle = "All nodes";

// A list entry: the node's title and, when it differs, its name in brackets.
std::string EntryText(const NodeEntry& node) {
  const std::string_view title = BareTitle(node);
  const std::string_view name(node.name, strnlen(node.name, kNodeNameSize));
  if (title.empty() || title == name) return std::string(name);
  return std::string(title) + " (" + std::string(name) + ")";
}

// Whether text holds pattern as it is written, under the search's case rule.
bool Holds(std::string_view text, std::string_view pattern) {
  const bool fold = !HasCapital(pattern);
  for (size_t c = 0; c + pattern.size() <= text.size(); ++c) {
    size_t i = 0;
    while (i < pattern.size() &&
           (fold ? FoldCase(static_cast<uint8_t>(text[c + i]))
                 : static_cast<uint8_t>(text[c + i])) == static_cast<uint8_t>(pattern[i])) {
      ++i;
    }
    if (i == pattern.size()) return true;
  }
  return false;
}
// The hint at the left of the key help page's row under the title.
constexpr std::string_view kKeyHelpHint = "q: back to the page";

constexpr const char* kEndOfNode = "End of the node (Left goes back)";
constexpr const char* kTopOfNode = "Top of the node";

bool IsScreenChange(const Input& input) {
  return input.IsKey() && input.keyCode == key::kScreenChanged;
}

bool IsEscape(const Input& input) { return input.IsKey() && input.keyCode == key::kEscape; }

}  // namespace

BrowseSession::BrowseSession(const Document& document, ViewState& view, History& history,
                             Window& window, Console& console, const ReaderOptions& options,
                             DocumentFile file)
    : document_(document),
      view_(view),
      history_(history),
      window_(window),
      console_(console),
      options_(options),
      file_(file) {}

void BrowseSession::Run() {
  if (options_.mouse) console_.SetMouseReports(true);
  if (options_.keys) {
    console_.ReadCodePage437(true);
    lastScreenRow_ = console_.GetLastRow();
    KeepSelectionOnPage();
  }
  Draw();
  while (Apply(ReadInput())) Draw();
  if (options_.keys) console_.ReadCodePage437(false);
  if (options_.mouse) console_.SetMouseReports(false);
}

Input BrowseSession::ReadInput() {
  Wake wake;
  if (file_.watch != nullptr) wake = file_.watch->NextWake();
  if (messageUntil_ && (!wake.at || *messageUntil_ < *wake.at)) wake.at = messageUntil_;
  Input input = wake.Any() ? console_.ReadInputOrWake(wake) : console_.ReadInput();
  if (IsScreenChange(input)) {
    if (window_.followsScreen) window_.SetRows(window_.topRow, console_.GetLastRow());
    if (options_.keys) lastScreenRow_ = console_.GetLastRow();
  }
  return input;
}

uint8_t BrowseSession::BottomLineRow() const {
  return std::max(window_.topRow, std::min(window_.bottomRow, lastScreenRow_));
}

bool BrowseSession::InWindow(const MouseEvent& event) const {
  return event.row >= window_.topRow && event.row <= window_.bottomRow;
}

Commands BrowseSession::Lookup(const Input& input) const {
  switch (mode_) {
    case Mode::kPrompt:
      return PromptKeymap().Lookup(input);
    case Mode::kKeyHelp:
      return KeyHelpKeymap().Lookup(input);
    case Mode::kList:
      return ListKeymap().Lookup(input);
    case Mode::kBrowsing:
      break;
  }
  // The keymaps in force, the topmost first; the first that holds the input decides it.
  const Keymap* layers[] = {options_.mouse ? &MouseKeymap() : nullptr,
                            options_.keys ? &ReaderKeymap() : nullptr, &PlainKeymap()};
  for (const Keymap* keymap : layers) {
    if (keymap == nullptr) continue;
    if (Commands commands = keymap->Lookup(input); !commands.Empty()) return commands;
  }
  return {};
}

bool BrowseSession::Apply(const Input& input) {
  // A changed screen is no input of the user's: it is drawn again, and the message and the
  // match stay.
  if (IsScreenChange(input)) return true;
  if (input.IsWake()) {
    Woken();
    return true;
  }
  // A release, another button, or a report from outside the band (in the band form the rest
  // of the screen is not the program's) is no act of the user's on the page: it changes
  // nothing. The mouse commands below see only presses and turns of the wheel in the band.
  if (input.IsMouse() && (input.mouse.kind == MouseEvent::Kind::kOther || !InWindow(input.mouse))) {
    return true;
  }
  if (options_.keys && input.IsKey()) {
    // ESC held down repeats: each repeat within the guard renews it, so a held ESC never
    // ends the run once the prompt or page it closed is gone.
    if (IsEscape(input) && escapeGuardEnds_ && Now() < *escapeGuardEnds_) {
      escapeGuardEnds_ = Now() + kEscapeGuard;
      return true;
    }
    escapeGuardEnds_.reset();
  }
  const Commands commands = Lookup(input);
  if (commands.count == 1 && *commands.begin() == Command::kRedraw) return true;
  if ((commands.Holds(Command::kFollowClicked) || commands.Holds(Command::kListClicked)) &&
      !ClickActs(input.mouse)) {
    return true;
  }
  message_.clear();
  messageUntil_.reset();
  promptNote_.clear();
  listing_.clear();
  if (!commands.Holds(Command::kNextMatch) && !commands.Holds(Command::kPreviousMatch)) {
    matchShown_ = false;
  }
  for (Command command : commands) {
    if (!Execute(command, input)) return false;
  }
  if (options_.keys && mode_ == Mode::kBrowsing) KeepSelectionOnPage();
  return true;
}

bool BrowseSession::Execute(Command command, const Input& input) {
  switch (command) {
    case Command::kNone:
    case Command::kRedraw:
      break;
    case Command::kDown:
    case Command::kUp:
    case Command::kHome:
    case Command::kEnd:
      RunBrowseCommand(command, document_, view_, history_, window_);
      break;
    case Command::kPageUp:
      PageUp(command);
      break;
    case Command::kPageDown:
      PageDown(command);
      break;
    case Command::kFollow:
      Follow();
      break;
    case Command::kIndex:
    case Command::kContents:
      RunBrowseCommand(command, document_, view_, history_, window_);
      Jumped();
      break;
    case Command::kBack:
      Back();
      break;
    case Command::kQuit:
      return false;
    case Command::kSearch:
      OpenPrompt(Prompt::kSearchForward);
      break;
    case Command::kSearchBackward:
      OpenPrompt(Prompt::kSearchBackward);
      break;
    case Command::kNextMatch:
      SearchAgain(lastDirection_);
      break;
    case Command::kPreviousMatch:
      SearchAgain(lastDirection_ == SearchDirection::kForward ? SearchDirection::kBackward
                                                              : SearchDirection::kForward);
      break;
    case Command::kNextLink:
      SelectNeighbourLink(1);
      break;
    case Command::kPreviousLink:
      SelectNeighbourLink(-1);
      break;
    case Command::kLineDown:
      PageDown(command);
      break;
    case Command::kLineUp:
      PageUp(command);
      break;
    case Command::kForward:
      GoForward();
      break;
    case Command::kGoToNode:
      OpenPrompt(Prompt::kGoTo);
      break;
    case Command::kKeyHelp:
      OpenKeyHelp();
      break;
    case Command::kReload:
      Reload();
      break;
    case Command::kNextNode:
      StepNode(1);
      break;
    case Command::kPreviousNode:
      StepNode(-1);
      break;
    case Command::kFollowNumber:
      FollowNumber(input.keyCode);
      break;
    case Command::kToggleNumbers:
      numbersShown_ = !numbersShown_;
      break;
    case Command::kLinkedFrom:
      LinkedFrom();
      break;
    case Command::kAllNodes:
      AllNodes();
      break;
    case Command::kFollowClicked:
      return Clicked(input.mouse);
    case Command::kWheelDown:
      Wheel(true);
      break;
    case Command::kWheelUp:
      Wheel(false);
      break;
    case Command::kEditPrompt:
      EditPrompt(input.keyCode);
      break;
    case Command::kCloseKeyHelp:
      mode_ = Mode::kBrowsing;
      if (IsEscape(input)) escapeGuardEnds_ = Now() + kEscapeGuard;
      break;
    case Command::kKeyHelpDown:
      ScrollKeyHelp(1);
      break;
    case Command::kKeyHelpUp:
      ScrollKeyHelp(-1);
      break;
    case Command::kKeyHelpPageDown:
      ScrollKeyHelp(TextRows());
      break;
    case Command::kKeyHelpPageUp:
      ScrollKeyHelp(-TextRows());
      break;
    case Command::kKeyHelpHome:
      keyHelpTop_ = 0;
      break;
    case Command::kKeyHelpEnd:
      ScrollKeyHelp(KeyHelpPageLines());
      break;
    case Command::kListDown:
      ChooseInList(list_->chosen + 1);
      break;
    case Command::kListUp:
      ChooseInList(list_->chosen - 1);
      break;
    case Command::kListPageDown:
      PageList(true);
      break;
    case Command::kListPageUp:
      PageList(false);
      break;
    case Command::kListFirst:
      ChooseInList(0);
      break;
    case Command::kListLast:
      ChooseInList(static_cast<int>(list_->entries.size()) - 1);
      break;
    case Command::kListChoose:
      GoToChosen();
      break;
    case Command::kListClose:
      mode_ = Mode::kBrowsing;
      list_.reset();
      break;
    case Command::kListSearch:
      OpenPrompt(Prompt::kListSearch);
      break;
    case Command::kListSearchAgain:
      SearchList();
      break;
    case Command::kListClicked:
      ListClicked(input.mouse);
      break;
    case Command::kListWheelDown:
      ScrollList(kWheelLines);
      break;
    case Command::kListWheelUp:
      ScrollList(-kWheelLines);
      break;
  }
  return true;
}

void BrowseSession::Draw() {
  TextScreen& screen = console_.Screen();
  const uint8_t bottomLine = BottomLineRow();
  if (mode_ == Mode::kKeyHelp) {
    DrawKeyHelp(screen, window_.topRow, window_.bottomRow, keyHelpTop_);
    const int lines = KeyHelpPageLines();
    DrawPositionText(screen, std::min(keyHelpTop_ + 1, lines),
                     std::min(keyHelpTop_ + TextRows(), lines), lines, window_.topRow,
                     console_.GetColumns(), kKeyHelpHint);
    console_.ParkCursor(0, std::min<uint8_t>(static_cast<uint8_t>(window_.topRow + 3), bottomLine));
    return;
  }
  if (mode_ == Mode::kList || (mode_ == Mode::kPrompt && promptOver_ == Mode::kList)) {
    DrawList();
  } else {
    DrawPage(screen, document_, view_, view_.topLine, window_.topRow, window_.bottomRow);
  }
  if (options_.keys && !list_) {
    DrawPosition(screen, view_, window_.topRow, window_.bottomRow, console_.GetColumns(),
                 kKeysLabel);
    DrawMatches(screen);
    if (numbersShown_) DrawLinkNumbers(screen, document_, view_, window_.topRow, window_.bottomRow);
    if (!listing_.empty()) {
      DrawNameList(screen, listing_, window_.topRow + 3, bottomLine - 1);
    }
  }
  // Only the reader's keys and a reload give messages.
  if (!message_.empty()) DrawBottomLine(screen, message_, bottomLine);
  if (options_.keys && !list_) {
    const CellPosition cell = SelectionCell(document_, view_, window_.topRow, bottomLine);
    console_.ParkCursor(cell.column, cell.row);
  }
  if (mode_ == Mode::kPrompt) {
    // In a terminal narrower than the page the row moves left as far as the cursor needs, so
    // that what is being typed stays in sight; the note keeps to the terminal's right edge.
    const size_t columns =
        static_cast<size_t>(std::clamp(console_.GetColumns(), 1, static_cast<int>(kScreenColumns)));
    std::string shown = editor_->Shown();
    size_t cursor = editor_->Label().size() + editor_->Cursor();
    const size_t shift = cursor >= columns ? cursor - columns + 1 : 0;
    shown.erase(0, shift);
    cursor -= shift;
    if (!promptNote_.empty()) {
      const size_t at = std::max(shown.size() + 2, columns - std::min(columns, promptNote_.size()));
      shown.resize(std::min<size_t>(at, kScreenColumns), ' ');
      shown += promptNote_;
    }
    DrawBottomLine(screen, shown, bottomLine);
    console_.SetCursorPos(static_cast<uint16_t>(std::min<size_t>(cursor, columns - 1)), bottomLine);
  }
}

void BrowseSession::Woken() {
  const auto now = std::chrono::steady_clock::now();
  if (messageUntil_ && now >= *messageUntil_) {
    message_.clear();
    messageUntil_.reset();
  }
  if (file_.watch != nullptr && file_.watch->Changed(now)) Reload();
}

// The reload shows nothing while it loads: a failure is told on the bottom row, and the page
// stays as it was. "Reloaded" goes after a moment; a failure's reason stays until the next
// input, or the next reload. The key help, a prompt and a list page stay open, so that the
// next key still goes to them: the prompt's search starts again from where it began, and a
// list is made anew from the new document.
void BrowseSession::Reload() {
  if (file_.document == nullptr) return;
  // The place is kept as it was before the search's preview moved the page, and a list's
  // chosen node by its name.
  const std::optional<ViewState> preview =
      mode_ == Mode::kPrompt && Searching() ? std::optional<ViewState>(view_) : std::nullopt;
  if (preview) view_ = origin_;
  std::string chosen;
  if (list_ && !list_->nodes.empty()) {
    const NodeEntry& node = document_.nodes[list_->nodes[static_cast<size_t>(list_->chosen)]];
    chosen.assign(node.name, strnlen(node.name, kNodeNameSize));
  }
  if (file_.watch != nullptr) file_.watch->Loading();
  const MaybeFailure failed = ReloadDocument(file_.fileName, file_.startNodeName, *file_.document,
                                             ReadingPlace{view_, history_, forward_}, TextRows());
  messageUntil_.reset();
  if (failed) {
    if (preview) view_ = *preview;
    message_ = ReloadNote(*failed);
    return;
  }
  // The matches and the names listed under the prompt point into the old document.
  match_.reset();
  matchShown_ = false;
  originMatch_.reset();
  originMatchShown_ = false;
  listing_.clear();
  if (list_) RemakeList(chosen);
  if (mode_ == Mode::kPrompt) {
    origin_ = view_;
    if (Searching()) PreviewSearch();
  }
  message_ = "Reloaded";
  messageUntil_ = std::chrono::steady_clock::now() + kReloadedShown;
}

// The list of the same kind from the new document, the node chosen before chosen again where
// it is still listed; a node that nothing links to any more closes its list (and a prompt
// over it).
void BrowseSession::RemakeList(const std::string& chosenName) {
  const char* title = list_->title;
  std::vector<int16_t> nodes = title == kLinkedFromTitle ? NodesLinkingHere() : AllNodeIndexes();
  if (nodes.empty()) {
    if (mode_ == Mode::kPrompt) ClosePrompt();
    mode_ = Mode::kBrowsing;
    list_.reset();
    return;
  }
  int chosen = title == kLinkedFromTitle ? 0 : view_.nodeIndex;
  int16_t named = 0;
  if (FindNode(document_, chosenName.c_str(), named) != nullptr) {
    const auto at = std::find(nodes.begin(), nodes.end(), named);
    if (at != nodes.end()) chosen = static_cast<int>(at - nodes.begin());
  }
  const int top = list_->top;
  const Mode mode = mode_;
  OpenList(title, std::move(nodes), 0);
  mode_ = mode;
  list_->top = top;
  ChooseInList(chosen);
}

// Every match on the page in the match colour, the one n and N go on from in its own.
void BrowseSession::DrawMatches(TextScreen& screen) const {
  const SearchPattern* pattern = mode_ == Mode::kPrompt && preview_ ? &*preview_
                                 : lastSearch_                      ? &*lastSearch_
                                                                    : nullptr;
  if (!matchShown_ || !match_ || pattern == nullptr || !pattern->Valid()) return;
  const auto paint = [&](std::string_view text, int row) {
    ForEachMatchIn(*pattern, text, [&](int column, int length) {
      PaintCells(screen, column, row, length, attr::kSearchMatch);
    });
  };
  paint(TitleText(document_, view_.nodeIndex), window_.topRow + 1);
  for (int row = window_.topRow + 3; row <= window_.bottomRow; ++row) {
    const TextLine* line = LineOnRow(view_, window_.topRow, window_.bottomRow, row);
    if (line == nullptr) break;
    paint(ShownText(line), row);
  }
  if (match_->nodeIndex != view_.nodeIndex) return;
  const int row = match_->inTitle
                      ? window_.topRow + 1
                      : RowOfLine(view_, window_.topRow, window_.bottomRow, match_->line);
  if (row >= 0) PaintCells(screen, match_->column, row, match_->length, attr::kCurrentMatch);
}

// Going back makes a place to go forward to again.
void BrowseSession::Back() {
  const int16_t depth = history_.historyDepth;
  if (depth == 0 && options_.keys) {
    message_ = "Nothing to go back to";
    return;
  }
  const ViewState before = view_;
  RunBrowseCommand(Command::kBack, document_, view_, history_, window_);
  if (depth > 0) forward_.Push(before);
}

void BrowseSession::GoForward() {
  if (!forward_.GoForward(history_, view_)) message_ = "Nothing to go forward to";
}

// With the reader's keys only a link on the page is followed, and a jump that goes nowhere
// leaves no history entry; the plain keys follow the selection wherever it is.
void BrowseSession::Follow() {
  if (!options_.keys) {
    RunBrowseCommand(Command::kFollow, document_, view_, history_, window_);
    Jumped();
    return;
  }
  if (!LinkOnPage(view_.selectedLink)) {
    message_ = "No link on this page";
    return;
  }
  FollowLink(view_.selectedLink);
}

void BrowseSession::FollowLink(int16_t link) {
  const char* target = document_.links[link].target;
  int16_t index = 0;
  if (FindNode(document_, target, index) == nullptr) {
    message_ = std::string("No node named: ") + target;
    return;
  }
  JumpToNode(index);
}

// PgDn and Space a page, j a line; with the reader's keys the bottom row tells when the
// node's last page is shown already.
void BrowseSession::PageDown(Command command) {
  if (options_.keys && !CanScrollDown(view_, window_.textRows)) {
    message_ = kEndOfNode;
    return;
  }
  if (command == Command::kLineDown) {
    ScrollLine(true);
  } else {
    RunBrowseCommand(command, document_, view_, history_, window_);
  }
}

void BrowseSession::PageUp(Command command) {
  if (options_.keys && view_.topLine->Number() <= view_.firstLine->Number()) {
    message_ = kTopOfNode;
    return;
  }
  if (command == Command::kLineUp) {
    ScrollLine(false);
  } else {
    RunBrowseCommand(command, document_, view_, history_, window_);
  }
}

void BrowseSession::OpenPrompt(Prompt prompt) {
  prompt_ = prompt;
  const char* label = prompt == Prompt::kGoTo             ? kGoToLabel
                      : prompt == Prompt::kListSearch     ? kListSearchLabel
                      : prompt == Prompt::kSearchBackward ? kBackwardSearchLabel
                                                          : kSearchLabel;
  LineEditor::Completer completer;
  if (prompt == Prompt::kGoTo) {
    const Document& document = document_;
    completer = [&document](std::string_view prefix) { return CompleteNodeName(document, prefix); };
  }
  // The cursor needs a cell after the last character.
  const size_t room = kScreenColumns - 1 - std::string_view(label).size();
  editor_.emplace(label, room, std::move(completer), &HistoryOf(prompt));
  promptOver_ = mode_;
  mode_ = Mode::kPrompt;
  lastKeyWasTab_ = false;
  origin_ = view_;
  originMatch_ = match_;
  originMatchView_ = matchView_;
  originMatchShown_ = matchShown_;
  preview_.reset();
  console_.ShowCursor();
}

PromptHistory& BrowseSession::HistoryOf(Prompt prompt) {
  switch (prompt) {
    case Prompt::kGoTo:
      return goToHistory_;
    case Prompt::kListSearch:
      return listSearchHistory_;
    case Prompt::kSearchForward:
    case Prompt::kSearchBackward:
      break;
  }
  return searchHistory_;
}

void BrowseSession::ClosePrompt() {
  mode_ = promptOver_;
  editor_.reset();
  preview_.reset();
  console_.HideCursor();
}

void BrowseSession::EditPrompt(uint16_t keyCode) {
  const std::string before = editor_->Text();
  const bool secondTab = keyCode == key::kTab && lastKeyWasTab_;
  lastKeyWasTab_ = keyCode == key::kTab;
  const LineEditor::Outcome outcome = editor_->Take(keyCode);
  switch (outcome) {
    case LineEditor::Outcome::kRefused:
      promptNote_ = "(code page 437 lacks that character)";
      return;
    case LineEditor::Outcome::kEditing:
      if (prompt_ == Prompt::kGoTo && secondTab) {
        std::vector<std::string> names = NamesBeginningWith(document_, editor_->Text());
        if (names.size() > 1) listing_ = std::move(names);
      }
      if (Searching() && editor_->Text() != before) PreviewSearch();
      return;
    case LineEditor::Outcome::kCancelled:
      if (Searching()) {
        view_ = origin_;
        match_ = originMatch_;
        matchView_ = originMatchView_;
      }
      ClosePrompt();
      escapeGuardEnds_ = Now() + kEscapeGuard;
      return;
    case LineEditor::Outcome::kEntered:
      break;
  }
  const std::string text = editor_->Text();
  HistoryOf(prompt_).Add(text);
  const Prompt prompt = prompt_;
  ClosePrompt();
  if (prompt == Prompt::kGoTo) {
    NodeNamed(text);
  } else if (prompt == Prompt::kListSearch) {
    ListSearched(text);
  } else {
    Searched(text);
  }
}

// While the pattern is typed, the page shows its first match from where the prompt opened,
// or that place again when there is none (yet).
void BrowseSession::PreviewSearch() {
  view_ = origin_;
  match_ = originMatch_;
  matchView_ = originMatchView_;
  matchShown_ = false;
  preview_.reset();
  const std::string& text = editor_->Text();
  if (text.empty()) return;
  SearchPattern pattern(text);
  if (!pattern.Valid()) return;
  const SearchResult result = FindMatch(document_, pattern, SearchStart(origin_, PromptDirection()),
                                        PromptDirection(), Now() + kIncrementalTime);
  if (!result.match) return;
  const Match& match = *result.match;
  if (match.nodeIndex != view_.nodeIndex) OpenNode(document_, view_, match.nodeIndex);
  preview_ = std::move(pattern);
  ShowMatch(match);
  KeepSelectionOnPage();
}

void BrowseSession::Searched(const std::string& text) {
  view_ = origin_;
  match_ = originMatch_;
  matchView_ = originMatchView_;
  lastDirection_ = PromptDirection();
  // Enter on an empty text repeats the last search, in this prompt's direction.
  if (!text.empty()) {
    SearchPattern pattern(text);
    if (!pattern.Valid()) {
      message_ = "Bad pattern: " + pattern.Error();
      return;
    }
    lastSearch_ = std::move(pattern);
    match_.reset();
  }
  SearchAgain(lastDirection_);
}

// Forward from the page's top line (its title when the node's first line is on top),
// backward from the same place: the last match before it.
SearchPoint BrowseSession::SearchStart(const ViewState& view, SearchDirection direction) const {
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

void BrowseSession::SearchAgain(SearchDirection direction) {
  if (!lastSearch_) {
    message_ = "No text to search for: / asks for one";
    return;
  }
  const SearchResult result = FindMatch(document_, *lastSearch_, SearchStart(view_, direction),
                                        direction, Now() + kSearchTimeLimit);
  if (result.timedOut) {
    message_ = "Search stopped after a second: the pattern is too slow";
    return;
  }
  if (!result.match) {
    message_ = "Not found: " + lastSearch_->Text();
    return;
  }
  const Match match = *result.match;
  if (match.nodeIndex != view_.nodeIndex) {
    PushHistory(history_, view_);
    Jumped();
    OpenNode(document_, view_, match.nodeIndex);
  }
  ShowMatch(match);
  if (options_.keys) TellMatch(match, result.wrapped, direction);
}

// Shows the match's node with the match on the page: its line at the top, but never past
// the node's last page; a match in the title shows the node from its top. The selection
// goes to the link at the match, or to the first after it on its line.
void BrowseSession::ShowMatch(const Match& match) {
  view_.topLine = view_.firstLine;
  if (!match.inTitle) {
    while (view_.topLine != match.line && CanScrollDown(view_, window_.textRows)) {
      view_.topLine = view_.topLine->Next();
    }
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
  if (!match.inTitle) {
    for (int16_t i = FirstLinkFrom(document_, match.line);
         i < document_.linkCount && document_.links[i].line == match.line; ++i) {
      if (document_.links[i].endColumn > match.column &&
          document_.links[i].nodeIndex == view_.nodeIndex) {
        view_.selectedLink = i;
        break;
      }
    }
  }
  match_ = match;
  matchShown_ = true;
  matchView_ = view_;
}

// "match 3 of 41" on the bottom row, and whether the search went round.
void BrowseSession::TellMatch(const Match& match, bool wrapped, SearchDirection direction) {
  const Clock::time_point now = Now();
  const MatchCount count =
      CountMatches(document_, *lastSearch_, match, now + kCountTime, now + kSearchTimeLimit);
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
  message_ = text;
}

void BrowseSession::NodeNamed(const std::string& name) {
  // An empty name goes nowhere, as ESC does.
  if (name.empty()) return;
  const std::optional<int16_t> index = NodeNamedOrTitled(document_, name);
  if (!index) {
    message_ = "No node named: " + name;
    if (const std::optional<std::string> nearest = NearestNodeName(document_, name)) {
      message_ += " (did you mean " + *nearest + "?)";
    }
    return;
  }
  JumpToNode(*index);
}

// The link next to the selected one in the link table, when it is one of the node's and
// stands among its lines. With no link selected, Tab takes the node's first link and
// Shift-Tab its last.
void BrowseSession::SelectNeighbourLink(int step) {
  const auto ofNode = [this](int i) {
    const LinkEntry& link = document_.links[i];
    return link.nodeIndex == view_.nodeIndex && link.lineNumber >= view_.firstLine->Number() &&
           link.lineNumber < view_.lastLine->Number();
  };
  int target = view_.selectedLink + step;
  if (view_.selectedLink < 0 || view_.selectedLink >= document_.linkCount) {
    target = -1;
    for (int i = 0; i < document_.linkCount; ++i) {
      if (!ofNode(i)) continue;
      target = i;
      if (step > 0) break;
    }
  }
  if (target < 0 || target >= document_.linkCount || !ofNode(target)) return;
  view_.selectedLink = static_cast<int16_t>(target);
  ScrollToShow(document_.links[target].line);
}

// Scrolls just enough that line stands on the page: to the top row from above, to the bottom
// row from below.
void BrowseSession::ScrollToShow(const TextLine* line) {
  const int rows = TextRows();
  if (line->Number() < view_.topLine->Number()) {
    view_.topLine = line;
  } else if (line->Number() - view_.topLine->Number() >= rows) {
    view_.topLine = line;
    for (int i = 1; i < rows && view_.topLine != view_.firstLine; ++i) {
      view_.topLine = view_.topLine->Prev();
    }
  }
}

// One line of scrolling; the selection stays while it is on the page.
void BrowseSession::ScrollLine(bool down) {
  if (down) {
    if (!CanScrollDown(view_, window_.textRows)) return;
    view_.topLine = view_.topLine->Next();
  } else {
    if (view_.topLine->Number() <= view_.firstLine->Number()) return;
    view_.topLine = view_.topLine->Prev();
  }
  const int16_t selected = view_.selectedLink;
  if (selected >= 0 && selected < document_.linkCount) {
    const int32_t below = document_.links[selected].lineNumber - view_.topLine->Number();
    if (below >= 0 && below < TextRows()) return;
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
}

// Whether link is one of the node's and stands on a text row of the page.
bool BrowseSession::LinkOnPage(int16_t link) const {
  if (link < 0 || link >= document_.linkCount) return false;
  const LinkEntry& entry = document_.links[link];
  return entry.nodeIndex == view_.nodeIndex &&
         RowOfLine(view_, window_.topRow, window_.bottomRow, entry.line) >= 0;
}

// The selection is a link of the node on the page, or none: a selected link that left the
// page gives way to the node's first link on the page.
void BrowseSession::KeepSelectionOnPage() {
  if (LinkOnPage(view_.selectedLink)) return;
  for (int16_t i = FirstLinkFrom(document_, view_.topLine); i < document_.linkCount; ++i) {
    const LinkEntry& link = document_.links[i];
    if (RowOfLine(view_, window_.topRow, window_.bottomRow, link.line) < 0) break;
    if (link.nodeIndex == view_.nodeIndex) {
      view_.selectedLink = i;
      return;
    }
  }
  view_.selectedLink = document_.linkCount;
}

void BrowseSession::Wheel(bool down) {
  if (mode_ == Mode::kKeyHelp) {
    ScrollKeyHelp(down ? kWheelLines : -kWheelLines);
    return;
  }
  for (int i = 0; i < kWheelLines; ++i) ScrollLine(down);
}

void BrowseSession::ScrollKeyHelp(int lines) {
  const int last = std::max(0, KeyHelpPageLines() - TextRows());
  keyHelpTop_ = std::clamp(keyHelpTop_ + lines, 0, last);
}

void BrowseSession::OpenKeyHelp() {
  mode_ = Mode::kKeyHelp;
  keyHelpTop_ = 0;
}

// A click on a link's text selects the link and follows it, as Enter does; a click on a
// header label does what its key does; with the reader's keys "h: keys" opens the key help.
bool BrowseSession::Clicked(const MouseEvent& event) {
  if (event.row == window_.topRow) return ClickHeader(event.column);
  if (OnKeysLabel(event)) {
    OpenKeyHelp();
    return true;
  }
  const int16_t link = LinkAt(event);
  if (link < 0) return true;
  view_.selectedLink = link;
  if (options_.keys) {
    FollowLink(link);
    return true;
  }
  RunBrowseCommand(Command::kFollow, document_, view_, history_, window_);
  Jumped();
  return true;
}

bool BrowseSession::OnKeysLabel(const MouseEvent& event) const {
  return options_.keys && event.row == window_.topRow + 2 && event.column >= kKeysLabelColumn &&
         event.column < kKeysLabelColumn + kKeysLabel.size();
}

// The link whose text is at the clicked cell, or -1.
int16_t BrowseSession::LinkAt(const MouseEvent& event) const {
  const TextLine* line = LineOnRow(view_, window_.topRow, window_.bottomRow, event.row);
  if (line == nullptr) return -1;
  for (int16_t i = FirstLinkFrom(document_, line);
       i < document_.linkCount && document_.links[i].lineNumber == line->Number(); ++i) {
    const LinkEntry& link = document_.links[i];
    if (link.line == line && event.column >= link.startColumn && event.column < link.endColumn &&
        event.column < kScreenColumns) {
      return i;
    }
  }
  return -1;
}

// Whether a left press lands on something it acts on: a header label (on a list page one
// whose key the list takes), "h: keys", a link's text or a list's entry. A press anywhere else is
// no act of the user's: the message and the match stay.
bool BrowseSession::ClickActs(const MouseEvent& event) const {
  if (event.row == window_.topRow) {
    const HeaderLabel label = HeaderLabelAt(event.column);
    return mode_ == Mode::kList ? ListHeaderCommand(label) != Command::kNone
                                : label != HeaderLabel::kNone;
  }
  if (mode_ == Mode::kList) return ListEntryAt(event) >= 0;
  return OnKeysLabel(event) || LinkAt(event) >= 0;
}

bool BrowseSession::ClickHeader(int column) {
  switch (HeaderLabelAt(column)) {
    case HeaderLabel::kNone:
      break;
    case HeaderLabel::kBack:
      Back();
      break;
    case HeaderLabel::kFollow:
      return Execute(Command::kFollow, {});
    case HeaderLabel::kUp:
      return Execute(Command::kUp, {});
    case HeaderLabel::kDown:
      return Execute(Command::kDown, {});
    case HeaderLabel::kIndex:
      return Execute(Command::kIndex, {});
    case HeaderLabel::kContents:
      return Execute(Command::kContents, {});
    case HeaderLabel::kQuit:
      return false;
  }
  return true;
}

void BrowseSession::JumpToNode(int16_t index) {
  PushHistory(history_, view_);
  Jumped();
  OpenNode(document_, view_, index);
  view_.topLine = view_.firstLine;
}

// The document's order is the order of the node table, the order of the @node lines.
void BrowseSession::StepNode(int step) {
  const int target = view_.nodeIndex + step;
  if (target >= document_.nodeCount) {
    message_ = "Last node";
  } else if (target < 0) {
    message_ = "First node";
  } else {
    JumpToNode(static_cast<int16_t>(target));
  }
}

void BrowseSession::FollowNumber(uint16_t keyCode) {
  const int number = key::Char(keyCode) - '0';
  int16_t links[kNumberedLinks];
  if (number < 1 ||
      number > LinksOnPage(document_, view_, window_.topRow, window_.bottomRow, links)) {
    message_ = "No link " + std::to_string(number) + " on this page";
    return;
  }
  view_.selectedLink = links[number - 1];
  FollowLink(links[number - 1]);
}

void BrowseSession::OpenList(const char* title, std::vector<int16_t> nodes, int chosen) {
  NodeList list;
  list.title = title;
  for (int16_t node : nodes) list.entries.push_back(EntryText(document_.nodes[node]));
  list.nodes = std::move(nodes);
  list_ = std::move(list);
  mode_ = Mode::kList;
  ChooseInList(chosen);
}

// Every node that holds a link whose target is the node shown, in the document's order.
std::vector<int16_t> BrowseSession::NodesLinkingHere() const {
  return NodesLinkingTo(document_, view_.nodeIndex);
}

std::vector<int16_t> BrowseSession::AllNodeIndexes() const {
  std::vector<int16_t> nodes;
  for (int16_t node = 0; node < document_.nodeCount; ++node) nodes.push_back(node);
  return nodes;
}

void BrowseSession::LinkedFrom() {
  std::vector<int16_t> nodes = NodesLinkingHere();
  if (nodes.empty()) {
    message_ = "Nothing links here";
    return;
  }
  OpenList(kLinkedFromTitle, std::move(nodes), 0);
}

void BrowseSession::AllNodes() { OpenList(kAllNodesTitle, AllNodeIndexes(), view_.nodeIndex); }

void BrowseSession::DrawList() {
  // The window may have changed its height since the entry was chosen.
  ChooseInList(list_->chosen);
  TextScreen& screen = console_.Screen();
  const ListPage page{list_->title, list_->entries, list_->top, list_->chosen};
  DrawListPage(screen, page, options_.keys, window_.topRow, window_.bottomRow,
               console_.GetColumns());
  const int row = window_.topRow + 3 + list_->chosen - list_->top;
  console_.ParkCursor(static_cast<uint16_t>(kListEntryColumn), static_cast<uint16_t>(row));
}

// Chooses the entry (kept within the list) and scrolls just enough that it is on the page.
void BrowseSession::ChooseInList(int entry) {
  const int count = static_cast<int>(list_->entries.size());
  const int rows = TextRows();
  list_->chosen = std::clamp(entry, 0, count - 1);
  if (list_->chosen < list_->top) {
    list_->top = list_->chosen;
  } else if (list_->chosen >= list_->top + rows) {
    list_->top = list_->chosen - rows + 1;
  }
}

// Scrolls the list as the wheel scrolls a page: never past its last page; the chosen entry
// stays while it is on the page, else the nearest one on it is chosen.
void BrowseSession::ScrollList(int lines) {
  const int count = static_cast<int>(list_->entries.size());
  const int rows = TextRows();
  list_->top = std::clamp(list_->top + lines, 0, std::max(0, count - rows));
  list_->chosen = std::clamp(list_->chosen, list_->top, std::min(count, list_->top + rows) - 1);
}

// A page down chooses the first entry of the next page; on the last page the last entry.
void BrowseSession::PageList(bool down) {
  const int count = static_cast<int>(list_->entries.size());
  const int rows = TextRows();
  const int lastTop = std::max(0, count - rows);
  if (down) {
    if (list_->top >= lastTop) {
      list_->chosen = count - 1;
      return;
    }
    list_->top = std::min(list_->top + rows, lastTop);
  } else {
    if (list_->top == 0) {
      list_->chosen = 0;
      return;
    }
    list_->top = std::max(list_->top - rows, 0);
  }
  list_->chosen = list_->top;
}

// Closes the list and jumps to the chosen node, from its top.
void BrowseSession::GoToChosen() {
  const int16_t node = list_->nodes[static_cast<size_t>(list_->chosen)];
  mode_ = Mode::kBrowsing;
  list_.reset();
  JumpToNode(node);
}

// On a list page a header label does what its key does there: "<" and "ESC to quit" close
// the list, ">" goes to the chosen entry, the arrows choose the one above or below; Index and
// Contents, whose keys a list does not take, do nothing.
Command BrowseSession::ListHeaderCommand(HeaderLabel label) {
  switch (label) {
    case HeaderLabel::kBack:
    case HeaderLabel::kQuit:
      return Command::kListClose;
    case HeaderLabel::kFollow:
      return Command::kListChoose;
    case HeaderLabel::kUp:
      return Command::kListUp;
    case HeaderLabel::kDown:
      return Command::kListDown;
    case HeaderLabel::kNone:
    case HeaderLabel::kIndex:
    case HeaderLabel::kContents:
      break;
  }
  return Command::kNone;
}

// A click on an entry goes there, one on a header label does what its key does.
void BrowseSession::ListClicked(const MouseEvent& event) {
  if (event.row == window_.topRow) {
    Execute(ListHeaderCommand(HeaderLabelAt(event.column)), {});
    return;
  }
  const int entry = ListEntryAt(event);
  if (entry < 0) return;
  list_->chosen = entry;
  GoToChosen();
}

// The list's entry on the clicked row, or -1.
int BrowseSession::ListEntryAt(const MouseEvent& event) const {
  const int entry = list_->top + event.row - (window_.topRow + 3);
  if (event.row < window_.topRow + 3 || entry >= static_cast<int>(list_->entries.size())) {
    return -1;
  }
  return entry;
}

void BrowseSession::ListSearched(const std::string& text) {
  if (!text.empty()) lastListSearch_ = text;
  SearchList();
}

// The next entry after the chosen one whose text holds the search, wrapping round.
void BrowseSession::SearchList() {
  if (lastListSearch_.empty()) {
    message_ = "No text to search for: / asks for one";
    return;
  }
  const int count = static_cast<int>(list_->entries.size());
  for (int step = 1; step <= count; ++step) {
    const int entry = (list_->chosen + step) % count;
    if (Holds(list_->entries[static_cast<size_t>(entry)], lastListSearch_)) {
      ChooseInList(entry);
      return;
    }
  }
  message_ = "Not found: " + lastListSearch_;
}

}  // namespace drusel
