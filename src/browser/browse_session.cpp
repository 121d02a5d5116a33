#include "browser/browse_session.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "browser/browse.h"
#include "browser/history.h"
#include "browser/name_completion.h"
#include "browser/reload.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

constexpr const char* kSearchLabel = "/";
constexpr const char* kGoToLabel = "Go to node: ";
constexpr const char* kListSearchLabel = "Find node: ";
constexpr const char* kLinkedFromTitle = "Linked from";
constexpr const char* kAllNodesTitle = "All nodes";

// A node's title as a list shows it: the stored title without the blanks that centre it.
std::string_view BareTitle(const NodeEntry& node) {
  std::string_view title(node.title, strnlen(node.title, kTitleSize));
  while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  return title;
}

// A list entry: the node's title and, when it differs, its name in brackets.
std::string EntryText(const NodeEntry& node) {
  const std::string_view title = BareTitle(node);
  const std::string_view name(node.name, strnlen(node.name, kNodeNameSize));
  if (title.empty() || title == name) return std::string(name);
  return std::string(title) + " (" + std::string(name) + ")";
}

// Whether pattern stands anywhere in text, under the search's case rule.
bool Holds(std::string_view text, std::string_view pattern) {
  const bool fold = FoldsCase(pattern);
  for (size_t c = 0; c + pattern.size() <= text.size(); ++c) {
    if (MatchesAt(text, c, pattern, fold)) return true;
  }
  return false;
}

bool IsScreenChange(const Input& input) {
  return !input.isMouse && input.keyCode == key::kScreenChanged;
}

bool IsWake(const Input& input) { return !input.isMouse && input.keyCode == key::kWoken; }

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
  Draw();
  while (Apply(ReadInput())) Draw();
  if (options_.mouse) console_.SetMouseReports(false);
}

Input BrowseSession::ReadInput() {
  Wake wake;
  if (file_.watch != nullptr) wake = file_.watch->NextWake();
  if (messageUntil_ && (!wake.at || *messageUntil_ < *wake.at)) wake.at = messageUntil_;
  Input input = wake.Any() ? console_.ReadInputOrWake(wake) : console_.ReadInput();
  if (IsScreenChange(input) && window_.followsScreen) {
    window_.SetRows(window_.topRow, console_.GetLastRow());
  }
  return input;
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
  if (IsWake(input)) {
    Woken();
    return true;
  }
  const Commands commands = Lookup(input);
  if (commands.count == 1 && *commands.begin() == Command::kRedraw) return true;
  message_.clear();
  messageUntil_.reset();
  if (!commands.Holds(Command::kNextMatch) && !commands.Holds(Command::kPreviousMatch)) {
    matchShown_ = false;
  }
  for (Command command : commands) {
    if (!Execute(command, input)) return false;
  }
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
    case Command::kPageUp:
    case Command::kPageDown:
    case Command::kEnd:
      RunBrowseCommand(command, document_, view_, history_, window_);
      break;
    case Command::kFollow:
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
      OpenPrompt(kSearchLabel, {}, &BrowseSession::Searched);
      break;
    case Command::kNextMatch:
      SearchAgain(SearchDirection::kForward);
      break;
    case Command::kPreviousMatch:
      SearchAgain(SearchDirection::kBackward);
      break;
    case Command::kNextLink:
      SelectNeighbourLink(1);
      break;
    case Command::kPreviousLink:
      SelectNeighbourLink(-1);
      break;
    case Command::kLineDown:
      ScrollLine(true);
      break;
    case Command::kLineUp:
      ScrollLine(false);
      break;
    case Command::kForward:
      forward_.GoForward(history_, view_);
      break;
    case Command::kGoToNode: {
      const Document& document = document_;
      OpenPrompt(
          kGoToLabel,
          [&document](std::string_view prefix) { return CompleteNodeName(document, prefix); },
          &BrowseSession::NodeNamed);
      break;
    }
    case Command::kKeyHelp:
      mode_ = Mode::kKeyHelp;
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
      Wheel(input.mouse, true);
      break;
    case Command::kWheelUp:
      Wheel(input.mouse, false);
      break;
    case Command::kEditPrompt:
      EditPrompt(input.keyCode);
      break;
    case Command::kCloseKeyHelp:
      mode_ = Mode::kBrowsing;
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
      OpenPrompt(kListSearchLabel, {}, &BrowseSession::ListSearched);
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
  if (mode_ == Mode::kKeyHelp) {
    DrawKeyHelp(screen, window_.topRow, window_.bottomRow);
    return;
  }
  if (mode_ == Mode::kList || (mode_ == Mode::kPrompt && promptOver_ == Mode::kList)) {
    DrawList();
  } else {
    DrawPage(screen, document_, view_, view_.topLine, window_.topRow, window_.bottomRow);
  }
  if (options_.keys && !list_) {
    DrawPosition(screen, view_, window_.topRow, window_.bottomRow);
    if (options_.mouse) DrawKeysLabel(screen, window_.topRow);
    if (matchShown_ && match_) {
      DrawMatch(screen, view_, *match_, window_.topRow, window_.bottomRow);
    }
    if (numbersShown_) DrawLinkNumbers(screen, document_, view_, window_.topRow, window_.bottomRow);
  }
  // Only the reader's keys and a reload give messages.
  if (!message_.empty()) DrawBottomLine(screen, message_, window_.bottomRow);
  if (options_.keys && !list_) {
    const CellPosition cell = SelectionCell(document_, view_, window_.topRow, window_.bottomRow);
    console_.ParkCursor(cell.column, cell.row);
  }
  if (mode_ == Mode::kPrompt) {
    const std::string shown = editor_->Shown();
    DrawBottomLine(screen, shown, window_.bottomRow);
    console_.SetCursorPos(static_cast<uint16_t>(shown.size()), window_.bottomRow);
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
// input, or the next reload.
void BrowseSession::Reload() {
  if (file_.document == nullptr) return;
  if (file_.watch != nullptr) file_.watch->Loading();
  const std::string failed = ReloadDocument(file_.fileName, file_.startNodeName, *file_.document,
                                            ReadingPlace{view_, history_, forward_}, TextRows());
  messageUntil_.reset();
  if (!failed.empty()) {
    message_ = failed;
    return;
  }
  // The match points into the old document's lines, a list page's entries to its nodes: the
  // list closes, with a prompt open over it.
  match_.reset();
  matchShown_ = false;
  if (list_) {
    if (mode_ == Mode::kPrompt) {
      editor_.reset();
      entered_ = nullptr;
      console_.HideCursor();
    }
    mode_ = Mode::kBrowsing;
    list_.reset();
  }
  message_ = "Reloaded";
  messageUntil_ = std::chrono::steady_clock::now() + kReloadedShown;
}

// Going back makes a place to go forward to again.
void BrowseSession::Back() {
  const int16_t depth = history_.historyDepth;
  const ViewState before = view_;
  RunBrowseCommand(Command::kBack, document_, view_, history_, window_);
  if (depth > 0) forward_.Push(before);
}

void BrowseSession::OpenPrompt(const char* label, LineEditor::Completer completer,
                               PromptEntered entered) {
  // The cursor needs a cell after the last character.
  const size_t room = kScreenColumns - 1 - std::string_view(label).size();
  editor_.emplace(label, room, std::move(completer));
  entered_ = entered;
  promptOver_ = mode_;
  mode_ = Mode::kPrompt;
  console_.ShowCursor();
}

void BrowseSession::EditPrompt(uint16_t keyCode) {
  const LineEditor::Outcome outcome = editor_->Take(keyCode);
  if (outcome == LineEditor::Outcome::kEditing) return;
  const std::string text = editor_->Text();
  const PromptEntered entered = entered_;
  mode_ = promptOver_;
  editor_.reset();
  entered_ = nullptr;
  console_.HideCursor();
  if (outcome == LineEditor::Outcome::kEntered) (this->*entered)(text);
}

void BrowseSession::Searched(const std::string& text) {
  // Enter on an empty text repeats the last search.
  if (!text.empty()) lastSearch_ = text;
  SearchAgain(SearchDirection::kForward);
}

void BrowseSession::SearchAgain(SearchDirection direction) {
  if (lastSearch_.empty()) {
    message_ = "No text to search for: / asks for one";
    return;
  }
  // Searching goes on from the match while its page is still shown, else from the top line.
  SearchPoint from{view_.topLine, 0};
  if (match_ && matchView_.nodeIndex == view_.nodeIndex && matchView_.topLine == view_.topLine) {
    from.line = match_->line;
    from.column =
        direction == SearchDirection::kForward ? match_->column + match_->length : match_->column;
  }
  const std::optional<Match> found = FindMatch(document_, lastSearch_, from, direction);
  if (!found) {
    message_ = "Not found: " + lastSearch_;
    return;
  }
  ShowMatch(*found);
}

void BrowseSession::ShowMatch(const Match& match) {
  if (match.nodeIndex != view_.nodeIndex) {
    PushHistory(history_, view_);
    Jumped();
    OpenNode(document_, view_, match.nodeIndex);
  }
  // The match's line goes to the top, but the page never scrolls past the node's last page.
  view_.topLine = view_.firstLine;
  while (view_.topLine != match.line && CanScrollDown(view_, window_.textRows)) {
    view_.topLine = view_.topLine->Next();
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
  match_ = match;
  matchShown_ = true;
  matchView_ = view_;
}

void BrowseSession::NodeNamed(const std::string& name) {
  // An empty name goes nowhere, as ESC does.
  if (name.empty()) return;
  int16_t index = 0;
  if (name.size() >= kNodeNameSize || FindNode(document_, name.c_str(), index) == nullptr) {
    message_ = "No node named: " + name;
    return;
  }
  PushHistory(history_, view_);
  Jumped();
  OpenNode(document_, view_, index);
  view_.topLine = view_.firstLine;
}

// The link next to the selected one in the link table, when it belongs to the node.
void BrowseSession::SelectNeighbourLink(int step) {
  const int target = view_.selectedLink + step;
  if (target < 0 || target >= document_.linkCount) return;
  const LinkEntry& link = document_.links[target];
  if (link.nodeIndex != view_.nodeIndex) return;
  view_.selectedLink = static_cast<int16_t>(target);
  ScrollToShow(link.line);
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

// In the band form the rest of the screen is not the program's: reports there do nothing.
void BrowseSession::Wheel(const MouseEvent& event, bool down) {
  if (event.row < window_.topRow || event.row > window_.bottomRow) return;
  for (int i = 0; i < kWheelLines; ++i) ScrollLine(down);
}

// A click on a link's text selects the link and follows it, as Enter does; a click on a
// header label does what its key does; with the reader's keys "h: keys" opens the key help.
bool BrowseSession::Clicked(const MouseEvent& event) {
  if (event.row < window_.topRow || event.row > window_.bottomRow) return true;
  if (event.row == window_.topRow) return ClickHeader(event.column);
  if (options_.keys && event.row == window_.topRow + 2 && event.column >= kKeysLabelColumn &&
      event.column < kKeysLabelColumn + kKeysLabel.size()) {
    mode_ = Mode::kKeyHelp;
    return true;
  }
  const TextLine* line = LineOnRow(view_, window_.topRow, window_.bottomRow, event.row);
  if (line == nullptr) return true;
  for (int16_t i = FirstLinkFrom(document_, line);
       i < document_.linkCount && document_.links[i].lineNumber == line->Number(); ++i) {
    const LinkEntry& link = document_.links[i];
    if (link.line == line && event.column >= link.startColumn && event.column < link.endColumn &&
        event.column < kScreenColumns) {
      view_.selectedLink = i;
      RunBrowseCommand(Command::kFollow, document_, view_, history_, window_);
      Jumped();
      return true;
    }
  }
  return true;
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
  RunBrowseCommand(Command::kFollow, document_, view_, history_, window_);
  Jumped();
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
void BrowseSession::LinkedFrom() {
  std::vector<bool> links(static_cast<size_t>(document_.nodeCount), false);
  for (int i = 0; i < document_.linkCount; ++i) {
    const LinkEntry& link = document_.links[i];
    int16_t target = 0;
    if (link.nodeIndex >= 0 && link.nodeIndex < document_.nodeCount &&
        FindNode(document_, link.target, target) != nullptr && target == view_.nodeIndex) {
      links[static_cast<size_t>(link.nodeIndex)] = true;
    }
  }
  std::vector<int16_t> nodes;
  for (int16_t node = 0; node < document_.nodeCount; ++node) {
    if (links[static_cast<size_t>(node)]) nodes.push_back(node);
  }
  if (nodes.empty()) {
    message_ = "Nothing links here";
    return;
  }
  OpenList(kLinkedFromTitle, std::move(nodes), 0);
}

void BrowseSession::AllNodes() {
  std::vector<int16_t> nodes;
  for (int16_t node = 0; node < document_.nodeCount; ++node) nodes.push_back(node);
  OpenList(kAllNodesTitle, std::move(nodes), view_.nodeIndex);
}

void BrowseSession::DrawList() {
  // The window may have changed its height since the entry was chosen.
  ChooseInList(list_->chosen);
  TextScreen& screen = console_.Screen();
  const ListPage page{list_->title, list_->entries, list_->top, list_->chosen};
  DrawListPage(screen, page, options_.keys, window_.topRow, window_.bottomRow);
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

// A click on an entry goes there; "<" and "ESC to quit" on the header close the list.
void BrowseSession::ListClicked(const MouseEvent& event) {
  if (event.row < window_.topRow || event.row > window_.bottomRow) return;
  if (event.row == window_.topRow) {
    const HeaderLabel label = HeaderLabelAt(event.column);
    if (label == HeaderLabel::kBack || label == HeaderLabel::kQuit) {
      mode_ = Mode::kBrowsing;
      list_.reset();
    }
    return;
  }
  const int entry = list_->top + event.row - (window_.topRow + 3);
  if (event.row < window_.topRow + 3 || entry >= static_cast<int>(list_->entries.size())) return;
  list_->chosen = entry;
  GoToChosen();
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
