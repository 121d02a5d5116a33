#include "browser/node_page.h"

#include <memory>

#include "browser/browse.h"
#include "browser/history.h"
#include "browser/key_help_mode.h"
#include "browser/list_mode.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

constexpr const char* kEndOfNode = "End of the node (Left goes back)";
constexpr const char* kTopOfNode = "Top of the node";

}  // namespace

NodePage::NodePage(ModeHost& host, ViewState& view, History& history, ForwardHistory& forward,
                   Marks& marks, const ReaderOptions& options)
    : host_(host),
      document_(host.document),
      view_(view),
      history_(history),
      forward_(forward),
      marks_(marks),
      reader_(options.keys),
      narrow_(host.document, view, host.window) {
  const Keymap* mouse = options.keys ? &ReaderMouseKeymap() : &MouseKeymap();
  keymaps_ = {options.mouse ? mouse : nullptr, options.keys ? &ReaderKeymap() : nullptr,
              options.keys ? &ReaderPlainKeymap() : &PlainKeymap()};
}

MouseTarget NodePage::AreaOf(const MouseEvent& event) const {
  if (event.row == host_.window.topRow) {
    const HeaderLabel label =
        HeaderLabelAt(event.column, Narrow() ? host_.console.GetColumns() : kPageColumns);
    if (label == HeaderLabel::kNone) return {};
    return {MouseArea::kHeader, label};
  }
  if (OnKeysLabel(event)) return {MouseArea::kKeysLabel};
  if (LinkAt(event) >= 0) return {MouseArea::kItem};
  return {};
}

// The first keymap that holds the input decides it; after m or ' the next key is the letter.
Commands NodePage::Lookup(const Input& input) const {
  if (pending_ != Pending::kNone && input.IsKey()) {
    Commands letter;
    letter.list[letter.count++] = Command::kMarkLetter;
    return letter;
  }
  const MouseTarget target = input.IsMouse() ? AreaOf(input.mouse) : MouseTarget{};
  for (const Keymap* keymap : keymaps_) {
    if (keymap == nullptr) continue;
    if (Commands commands = keymap->Lookup(input, target); !commands.Empty()) return commands;
  }
  return {};
}

// The match stays painted only while n and N go on from it on this page.
// A run of searches goes on only with n and N.
void NodePage::NewInput(const Commands& commands, bool onTop) {
  const bool again = commands.Holds(Command::kNextMatch) || commands.Holds(Command::kPreviousMatch);
  if (!onTop || !again) matchShown_ = false;
  if (onTop && !again) searchRun_ = false;
  if (!commands.Holds(Command::kMarkLetter)) pending_ = Pending::kNone;
  pendingCount_.reset();
  jumpedInNode_ = false;
}

void NodePage::AfterInput() {
  if (!reader_) return;
  KeepSelectionOnPage();
  NoteJump();
}

bool NodePage::Execute(Command command, const Input& input) {
  if (Narrow() && ExecuteNarrow(command)) return true;
  switch (command) {
    case Command::kQuit:
      return false;
    case Command::kDown:
    case Command::kUp:
    case Command::kHome:
    case Command::kEnd:
    case Command::kPageUp:
    case Command::kPageDown:
      RunBrowseCommand(command, document_, view_, history_, host_.window);
      break;
    case Command::kFollow:
    case Command::kIndex:
    case Command::kContents:
      RunBrowseCommand(command, document_, view_, history_, host_.window);
      Jumped();
      break;
    case Command::kBack:
      Back(false);
      break;
    case Command::kFollowClicked:
      FollowClicked(input.mouse, false);
      break;
    case Command::kWheelDown:
    case Command::kWheelUp:
      Wheel(command == Command::kWheelDown);
      break;
    default:
      ExecuteReader(command, input);
      break;
  }
  return true;
}

// The reader's commands (DRUSEL_OPTIONS=keys).
void NodePage::ExecuteReader(Command command, const Input& input) {
  switch (command) {
    case Command::kReaderFollow:
      Follow();
      break;
    case Command::kReaderBack:
      Back(true);
      break;
    case Command::kReaderPageDown:
    case Command::kLineDown:
      PageDown(command);
      break;
    case Command::kReaderPageUp:
    case Command::kLineUp:
      PageUp(command);
      break;
    case Command::kReaderFollowClicked:
      FollowClicked(input.mouse, true);
      break;
    case Command::kSearch:
      OpenPrompt(Prompt::kSearchForward);
      break;
    case Command::kSearchBackward:
      OpenPrompt(Prompt::kSearchBackward);
      break;
    case Command::kGoToNode:
      OpenPrompt(Prompt::kGoTo);
      break;
    case Command::kNextMatch:
      SearchAgain(lastDirection_);
      break;
    case Command::kPreviousMatch:
      SearchAgain(lastDirection_ == SearchDirection::kForward ? SearchDirection::kBackward
                                                              : SearchDirection::kForward);
      break;
    case Command::kNextLink:
    case Command::kPreviousLink:
      SelectNeighbourLink(command == Command::kNextLink ? 1 : -1);
      break;
    case Command::kForward:
      GoForward();
      break;
    case Command::kKeyHelp:
      OpenKeyHelp();
      break;
    case Command::kReload:
      host_.Reload();
      break;
    case Command::kEdit:
      host_.Edit(view_.topLine != nullptr ? view_.topLine->Number() : 0);
      break;
    case Command::kNextNode:
    case Command::kPreviousNode:
      StepNode(command == Command::kNextNode ? 1 : -1);
      break;
    case Command::kFollowNumber:
      FollowNumber(input.keyCode);
      break;
    case Command::kToggleNumbers:
      numbersShown_ = !numbersShown_;
      break;
    case Command::kLinkedFrom:
    case Command::kAllNodes:
    case Command::kHistoryList:
    case Command::kMatchList:
      OpenList(command);
      break;
    case Command::kToggleMatches:
      matchesLit_ = !matchesLit_;
      host_.Tell(matchesLit_ ? "Matches lit" : "Matches not lit (u lights them)");
      break;
    case Command::kWhere:
      TellWhere();
      break;
    case Command::kMark:
      pending_ = Pending::kMark;
      host_.Tell("Mark the place with a letter: ");
      break;
    case Command::kGoToMark:
      pending_ = Pending::kGoToMark;
      host_.Tell("Go to the mark of a letter (' the place before the last jump): ");
      break;
    case Command::kMarkLetter:
      MarkLetter(input.keyCode);
      break;
    default:
      break;
  }
}

// The commands that move the narrow page or its selection, on its rows.
bool NodePage::ExecuteNarrow(Command command) {
  switch (narrow_.Execute(command)) {
    case NarrowPage::Moved::kNotMine:
      return false;
    case NarrowPage::Moved::kAtEnd:
      if (command == Command::kLineDown || !NextNodeFromEnd()) host_.Tell(kEndOfNode);
      break;
    case NarrowPage::Moved::kAtTop:
      if (command == Command::kLineUp || !PreviousNodeFromTop()) {
        host_.Tell(kTopOfNode);
      } else if (Narrow()) {
        // The previous node's last page, counted in its rows.
        narrow_.Execute(Command::kEnd);
      }
      break;
    case NarrowPage::Moved::kDone:
      break;
  }
  return true;
}

void NodePage::Draw() {
  TextScreen& screen = host_.console.Screen();
  const Window& window = host_.window;
  const uint8_t bottomLine = host_.BottomLineRow();
  if (Narrow()) {
    narrow_.Draw(screen, kKeysLabel, numbersShown_);
    DrawMatches(screen);
    host_.DrawMessage();
    const CellPosition cell = narrow_.SelectionCell();
    host_.console.ParkCursor(cell.column, cell.row);
    return;
  }
  DrawPage(screen, document_, view_, view_.topLine, window.topRow, window.bottomRow);
  if (reader_) {
    DrawPosition(screen, view_, window.topRow, window.bottomRow, host_.console.GetColumns(),
                 kKeysLabel);
    DrawMatches(screen);
    if (numbersShown_) {
      DrawLinkNumbers(screen, document_, view_, window.topRow, window.bottomRow);
    }
  }
  // Only the reader's keys and a reload give messages.
  host_.DrawMessage();
  if (reader_) {
    const CellPosition cell = SelectionCell(document_, view_, window.topRow, bottomLine);
    host_.console.ParkCursor(cell.column, cell.row);
  }
}

// Going back makes a place to go forward to again. With the reader's keys an empty history
// is told.
void NodePage::Back(bool tell) {
  const int16_t depth = history_.historyDepth;
  if (depth == 0 && tell) {
    host_.Tell("Nothing to go back to");
    return;
  }
  const ViewState before = view_;
  RunBrowseCommand(Command::kBack, document_, view_, history_, host_.window);
  if (depth > 0) forward_.Push(before);
}

void NodePage::GoForward() {
  if (!forward_.GoForward(history_, view_)) host_.Tell("Nothing to go forward to");
}

// With the reader's keys only a link on the page is followed, and a jump that goes nowhere
// leaves no history entry; the plain keys follow the selection wherever it is.
void NodePage::Follow() {
  if (!LinkOnPage(view_.selectedLink)) {
    host_.Tell("No link on this page");
    return;
  }
  FollowLink(view_.selectedLink);
}

void NodePage::FollowLink(int16_t link) {
  const char* target = document_.links[link].target;
  int16_t index = 0;
  if (FindNode(document_, target, index) == nullptr) {
    host_.Tell(std::string("No node named: ") + target);
    return;
  }
  JumpToNode(index);
}

// The reader's PgDn and Space a page, j a line; the bottom row tells when the node's last
// page is shown already.
void NodePage::PageDown(Command command) {
  if (!CanScrollDown(view_, host_.window.textRows)) {
    if (command == Command::kLineDown || !NextNodeFromEnd()) host_.Tell(kEndOfNode);
    return;
  }
  if (command == Command::kLineDown) {
    ScrollLine(true);
  } else {
    RunBrowseCommand(Command::kPageDown, document_, view_, history_, host_.window);
  }
}

void NodePage::PageUp(Command command) {
  if (view_.topLine->Number() <= view_.firstLine->Number()) {
    if (command == Command::kLineUp || !PreviousNodeFromTop()) host_.Tell(kTopOfNode);
    return;
  }
  if (command == Command::kLineUp) {
    ScrollLine(false);
  } else {
    RunBrowseCommand(Command::kPageUp, document_, view_, history_, host_.window);
  }
}

// The link next to the selected one in the link table, when it is one of the node's and
// stands among its lines. With no link selected, Tab takes the node's first link and
// Shift-Tab its last.
void NodePage::SelectNeighbourLink(int step) {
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
void NodePage::ScrollToShow(const TextLine* line) {
  if (Narrow()) {
    const bool selected = view_.selectedLink >= 0 && view_.selectedLink < document_.linkCount &&
                          document_.links[view_.selectedLink].line == line;
    narrow_.ScrollToShow(line, selected ? document_.links[view_.selectedLink].startColumn : 0);
    return;
  }
  const int rows = host_.TextRows();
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
void NodePage::ScrollLine(bool down) {
  if (down) {
    if (!CanScrollDown(view_, host_.window.textRows)) return;
    view_.topLine = view_.topLine->Next();
  } else {
    if (view_.topLine->Number() <= view_.firstLine->Number()) return;
    view_.topLine = view_.topLine->Prev();
  }
  const int16_t selected = view_.selectedLink;
  if (selected >= 0 && selected < document_.linkCount) {
    const int32_t below = document_.links[selected].lineNumber - view_.topLine->Number();
    if (below >= 0 && below < host_.TextRows()) return;
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
}

// Whether link is one of the node's and stands on a text row of the page.
bool NodePage::LinkOnPage(int16_t link) const {
  if (Narrow()) return narrow_.LinkOnPage(link);
  if (link < 0 || link >= document_.linkCount) return false;
  const LinkEntry& entry = document_.links[link];
  return entry.nodeIndex == view_.nodeIndex &&
         RowOfLine(view_, host_.window.topRow, host_.window.bottomRow, entry.line) >= 0;
}

// The selection is a link of the node on the page, or none: a selected link that left the
// page gives way to the node's first link on the page.
void NodePage::KeepSelectionOnPage() {
  if (Narrow()) {
    narrow_.KeepSelectionOnPage();
    return;
  }
  if (LinkOnPage(view_.selectedLink)) return;
  for (int16_t i = FirstLinkFrom(document_, view_.topLine); i < document_.linkCount; ++i) {
    const LinkEntry& link = document_.links[i];
    if (RowOfLine(view_, host_.window.topRow, host_.window.bottomRow, link.line) < 0) break;
    if (link.nodeIndex == view_.nodeIndex) {
      view_.selectedLink = i;
      return;
    }
  }
  view_.selectedLink = document_.linkCount;
}

void NodePage::Wheel(bool down) {
  for (int i = 0; i < kWheelLines; ++i) ScrollLine(down);
}

// A click on a link's text selects the link and follows it, as Enter does.
void NodePage::FollowClicked(const MouseEvent& event, bool reader) {
  const int16_t link = LinkAt(event);
  if (link < 0) return;
  view_.selectedLink = link;
  if (reader) {
    FollowLink(link);
    return;
  }
  RunBrowseCommand(Command::kFollow, document_, view_, history_, host_.window);
  Jumped();
}

// Only the reader's mouse map binds "h: keys"; without the reader's keys the row is blank.
bool NodePage::OnKeysLabel(const MouseEvent& event) const {
  return event.row == PositionRow(host_.window.topRow) && event.column >= kKeysLabelColumn &&
         event.column < kKeysLabelColumn + kKeysLabel.size();
}

// The link whose text is at the clicked cell, or -1.
int16_t NodePage::LinkAt(const MouseEvent& event) const {
  if (Narrow()) return narrow_.LinkAt(event.row, event.column);
  const TextLine* line = LineOnRow(view_, host_.window.topRow, host_.window.bottomRow, event.row);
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

void NodePage::JumpToNode(int16_t index) {
  PushHistory(history_, view_);
  Jumped();
  OpenNode(document_, view_, index);
  view_.topLine = view_.firstLine;
}

// The document's order is the order of the node table, the order of the @node lines.
void NodePage::StepNode(int step) {
  const int target = view_.nodeIndex + step;
  if (target >= document_.nodeCount) {
    host_.Tell("Last node");
  } else if (target < 0) {
    host_.Tell("First node");
  } else {
    JumpToNode(static_cast<int16_t>(target));
  }
}

void NodePage::FollowNumber(uint16_t keyCode) {
  const int number = key::Char(keyCode) - '0';
  int16_t links[kNumberedLinks];
  const int onPage =
      Narrow() ? narrow_.LinksOnPage(links)
               : LinksOnPage(document_, view_, host_.window.topRow, host_.window.bottomRow, links);
  if (number < 1 || number > onPage) {
    host_.Tell("No link " + std::to_string(number) + " on this page");
    return;
  }
  view_.selectedLink = links[number - 1];
  FollowLink(links[number - 1]);
}

void NodePage::OpenKeyHelp() { host_.Open(std::make_unique<KeyHelpMode>(host_)); }

void NodePage::OpenList(Command command) {
  const ListKind kind = command == Command::kLinkedFrom    ? ListKind::kLinkedFrom
                        : command == Command::kHistoryList ? ListKind::kHistory
                        : command == Command::kMatchList   ? ListKind::kMatches
                                                           : ListKind::kAllNodes;
  OpenListPage(host_, *this, kind);
}

}  // namespace drusel
