/*
 * Runs the interactive session: it applies an input to the view, draws the page and waits for the
 * next input until the user quits. An input is either a reader command handled here or a key
 * passed on to the plain loop's ApplyKey, with PassToLoop watching what it does to the history.
 * Prompts and the key help read input in loops of their own, so their keys do not reach the page.
 * A jump to another node made here pushes the old view on the history, calls Jumped and then opens
 * the node, in that order. The last search text and match are kept between commands, so that a
 * search can go on from where it stopped.
 */
#include "browser/reader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "browser/browse.h"
#include "browser/history.h"
#include "browser/name_completion.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

// Codes of the keys the plain loop knows, handed to it for the reader's aliases: the loop
// tests their scan codes.
constexpr uint16_t ScanKey(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }
constexpr uint16_t kLeftKey = ScanKey(key::kLeftScan);
constexpr uint16_t kEnterKey = ScanKey(key::kEnterScan) | '\r';
constexpr uint16_t kPageUpKey = ScanKey(key::kPageUpScan);
constexpr uint16_t kPageDownKey = ScanKey(key::kPageDownScan);

// Lines that one notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

constexpr const char* kSearchLabel = "/";
constexpr const char* kGoToLabel = "Go to node: ";

}  // namespace

Reader::Reader(const Document& document, ViewState& view, History& history, Window& window,
               Console& console, const ReaderOptions& options)
    : document_(document),
      view_(view),
      history_(history),
      window_(window),
      console_(console),
      options_(options) {}

// Key code 0 goes through Apply first so that the page is drawn before any input is waited for.
// ESC ends the loop before it is applied; an ESC typed in a prompt or the key help is read there
// and does not come this far. Both ways out pass the last line, which turns mouse reports off
// again.
void Reader::Run() {
  if (options_.mouse) console_.SetMouseReports(true);
  Input input = Input::Key(0);
  while (Apply(input)) {
    Draw();
    input = ReadInput();
    if (!input.isMouse && input.keyCode == key::kEscape) break;
  }
  if (options_.mouse) console_.SetMouseReports(false);
}

// The prompt and the key help read through here too, so a window that follows the screen has its
// new rows set before any of them draws again.
Input Reader::ReadInput() {
  Input input = console_.ReadInput();
  if (!input.isMouse && input.keyCode == key::kScreenChanged && window_.followsScreen) {
    window_.SetRows(window_.topRow, console_.GetLastRow());
  }
  return input;
}

bool Reader::Apply(const Input& input) {
  const bool redrawOnly = !input.isMouse && input.keyCode == key::kScreenChanged;
  // Leaves before the message is cleared, so a message and a shown match outlive a change of
  // screen size.
  if (redrawOnly) return true;
  message_.clear();
  if (input.isMouse) {
    // Only the highlight goes. The match itself stays, as the next search may start from it.
    matchShown_ = false;
    Mouse(input.mouse);
    return true;
  }
  const ReaderCommand command =
      options_.keys ? ReaderCommandFor(input.keyCode) : ReaderCommand::kNone;
  // The two repeat commands keep the highlight: if they find nothing more, the last match is still
  // marked beside the "Not found" message.
  if (command != ReaderCommand::kNextMatch && command != ReaderCommand::kPreviousMatch) {
    matchShown_ = false;
  }
  if (command == ReaderCommand::kNone) {
    PassToLoop(input.keyCode);
    return true;
  }
  return ApplyReaderCommand(command);
}

// Returns false for kQuit alone, which ends Run.
bool Reader::ApplyReaderCommand(ReaderCommand command) {
  switch (command) {
    case ReaderCommand::kQuit:
      return false;
    case ReaderCommand::kSearch:
      if (std::optional<std::string> text = Prompt(kSearchLabel, {})) {
        // Enter on an empty text repeats the last search.
        if (!text->empty()) lastSearch_ = *text;
        Search(SearchDirection::kForward);
      }
      break;
    case ReaderCommand::kNextMatch:
      Search(SearchDirection::kForward);
      break;
    case ReaderCommand::kPreviousMatch:
      Search(SearchDirection::kBackward);
      break;
    case ReaderCommand::kNextLink:
      SelectNeighbourLink(1);
      break;
    case ReaderCommand::kPreviousLink:
      SelectNeighbourLink(-1);
      break;
    case ReaderCommand::kPageDown:
      // Aliases are replayed as the plain key they stand for, so paging and going back have one
      // implementation, and PassToLoop sees them too.
      PassToLoop(kPageDownKey);
      break;
    case ReaderCommand::kPageUp:
      PassToLoop(kPageUpKey);
      break;
    case ReaderCommand::kLineDown:
      ScrollLine(true);
      break;
    case ReaderCommand::kLineUp:
      ScrollLine(false);
      break;
    case ReaderCommand::kBack:
      PassToLoop(kLeftKey);
      break;
    case ReaderCommand::kForward:
      forward_.GoForward(history_, view_);
      break;
    case ReaderCommand::kGoToNode:
      GoToNamedNode();
      break;
    case ReaderCommand::kKeyHelp:
      ShowKeyHelp();
      break;
    case ReaderCommand::kNone:
      break;
  }
  return true;
}

// The plain loop's keys, watched for what they do to the history: going back makes a place
// to go forward to, and a jump forgets them.
void Reader::PassToLoop(uint16_t keyCode) {
  // Both are saved before ApplyKey, which may change them.
  const int16_t depth = history_.historyDepth;
  const ViewState before = view_;
  ApplyKey(document_, view_, history_, window_, keyCode);
  const uint8_t scan = key::Scan(keyCode);
  const uint8_t character = key::Char(keyCode);
  if (scan == key::kLeftScan) {
    // With an empty history Left has no place to return to, so there is nothing to go forward to
    // either.
    if (depth > 0) forward_.Push(before);
  } else if (scan == key::kEnterScan || scan == key::kRightScan || character == key::kIndexChar ||
             character == key::kContentsChar) {
    Jumped();
  }
}

// The page is drawn first because the position, the match and the message are drawn over it.
// Without the reader's keys the page is all there is.
void Reader::Draw() {
  TextScreen& screen = console_.Screen();
  DrawPage(screen, document_, view_, view_.topLine, window_.topRow, window_.bottomRow);
  if (!options_.keys) return;
  DrawPosition(screen, view_, window_.topRow, window_.bottomRow);
  if (matchShown_ && match_) DrawMatch(screen, view_, *match_, window_.topRow, window_.bottomRow);
  if (!message_.empty()) DrawBottomLine(screen, message_, window_.bottomRow);
  const CellPosition cell = SelectionCell(document_, view_, window_.topRow, window_.bottomRow);
  console_.ParkCursor(cell.column, cell.row);
}

// Only Enter sets the result, so an empty text that was entered comes back as an empty string and
// a prompt given up with ESC as nullopt. Callers treat the two differently.
std::optional<std::string> Reader::Prompt(const char* label, LineEditor::Completer completer) {
  // The cursor needs a cell after the last character.
  const size_t room = kScreenColumns - 1 - std::string_view(label).size();
  LineEditor editor(label, room, std::move(completer));
  std::optional<std::string> result;
  console_.ShowCursor();
  for (;;) {
    // The page is redrawn for each input before the label and text cover its bottom row, so no
    // remains of a longer text stay behind.
    Draw();
    const std::string shown = editor.Shown();
    DrawBottomLine(console_.Screen(), shown, window_.bottomRow);
    console_.SetCursorPos(static_cast<uint16_t>(shown.size()), window_.bottomRow);
    const Input input = ReadInput();
    if (input.isMouse) continue;
    const LineEditor::Outcome outcome = editor.Take(input.keyCode);
    if (outcome == LineEditor::Outcome::kEntered) result = editor.Text();
    if (outcome != LineEditor::Outcome::kEditing) break;
  }
  console_.HideCursor();
  return result;
}

void Reader::Search(SearchDirection direction) {
  if (lastSearch_.empty()) {
    message_ = "No text to search for: / asks for one";
    return;
  }
  // Searching goes on from the match while its page is still shown, else from the top line.
  SearchPoint from{view_.topLine, 0};
  // Scrolling by a single line is enough to make the search start again from the top line.
  if (match_ && matchView_.nodeIndex == view_.nodeIndex && matchView_.topLine == view_.topLine) {
    from.line = match_->line;
    // For a match at column 10 of length 4, searching forward starts at 14 and backward at 10, so
    // the same match is not found again.
    from.column =
        direction == SearchDirection::kForward ? match_->column + match_->length : match_->column;
  }
  // When nothing is found, the view and the stored match stay as they are.
  const std::optional<Match> found = FindMatch(document_, lastSearch_, from, direction);
  if (!found) {
    message_ = "Not found: " + lastSearch_;
    return;
  }
  ShowMatch(*found);
}

// A match in the current node only scrolls; one in another node is a jump. The old view must be
// pushed before OpenNode replaces it.
void Reader::ShowMatch(const Match& match) {
  if (match.nodeIndex != view_.nodeIndex) {
    PushHistory(history_, view_);
    Jumped();
    OpenNode(document_, view_, match.nodeIndex);
  }
  // The match's line goes to the top, but the page never scrolls past the node's last page.
  view_.topLine = view_.firstLine;
  while (view_.topLine != match.line && CanScrollDown(view_, window_.textRows)) {
    view_.topLine = view_.topLine->next;
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
  match_ = match;
  matchShown_ = true;
  // Copied last, because Search compares its node and top line with the view to tell whether the
  // match's page is still shown.
  matchView_ = view_;
}

void Reader::GoToNamedNode() {
  const Document& document = document_;
  std::optional<std::string> name = Prompt(kGoToLabel, [&document](std::string_view prefix) {
    return CompleteNodeName(document, prefix);
  });
  // An empty name goes nowhere, as ESC does.
  if (!name || name->empty()) return;
  int16_t index = 0;
  // The length is tested first: a name has at most kNodeNameSize - 1 characters, so a longer text
  // cannot be one and FindNode is not asked. FindNode also sets index, which is used below.
  if (name->size() >= kNodeNameSize || FindNode(document_, name->c_str(), index) == nullptr) {
    message_ = "No node named: " + *name;
    return;
  }
  // Reached only once the node is found, so a wrong name leaves the history and the view alone.
  PushHistory(history_, view_);
  Jumped();
  OpenNode(document_, view_, index);
  view_.topLine = view_.firstLine;
}

// A key, a click or a turn of the wheel closes the page and is used up by that. A change of screen
// size or any other mouse report draws it again.
void Reader::ShowKeyHelp() {
  for (;;) {
    DrawKeyHelp(console_.Screen(), window_.topRow, window_.bottomRow);
    const Input input = ReadInput();
    if (!input.isMouse && input.keyCode == key::kScreenChanged) continue;
    if (input.isMouse && input.mouse.kind == MouseEvent::Kind::kOther) continue;
    return;
  }
}

// The link next to the selected one in the link table, when it belongs to the node.
void Reader::SelectNeighbourLink(int step) {
  const int target = view_.selectedLink + step;
  if (target < 0 || target > document_.linkCount) return;
  const LinkEntry& link = document_.links[target];
  // The selection does not wrap: at the node's last link a step forward changes nothing.
  if (link.nodeIndex != view_.nodeIndex) return;
  view_.selectedLink = static_cast<int16_t>(target);
  ScrollToShow(link.line);
}

// Scrolls just enough that line stands on the page: to the top row from above, to the bottom
// row from below.
void Reader::ScrollToShow(const TextLine* line) {
  const int rows = TextRows();
  if (line->number < view_.topLine->number) {
    view_.topLine = line;
  } else if (line->number - view_.topLine->number >= rows) {
    view_.topLine = line;
    for (int i = 1; i < rows && view_.topLine != view_.firstLine; ++i) {
      view_.topLine = view_.topLine->prev;
    }
  }
}

// One line of scrolling; the selection stays while it is on the page.
void Reader::ScrollLine(bool down) {
  if (down) {
    if (!CanScrollDown(view_, window_.textRows)) return;
    view_.topLine = view_.topLine->next;
  } else {
    if (view_.topLine->number <= view_.firstLine->number) return;
    view_.topLine = view_.topLine->prev;
  }
  // Once the selected link has left the page, the first link from the new top line takes its
  // place, so that Enter does not follow a link out of sight.
  const int16_t selected = view_.selectedLink;
  if (selected >= 0 && selected <= document_.linkCount) {
    const int32_t below = document_.links[selected].lineNumber - view_.topLine->number;
    if (below >= 0 && below < TextRows()) return;
  }
  view_.selectedLink = FirstLinkFrom(document_, view_.topLine);
}

void Reader::Mouse(const MouseEvent& event) {
  if (!options_.mouse) return;
  // In the band form the rest of the screen is not the program's.
  if (event.row < window_.topRow || event.row > window_.bottomRow) return;
  switch (event.kind) {
    case MouseEvent::Kind::kWheelUp:
    case MouseEvent::Kind::kWheelDown:
      // Three single steps, so a turn of the wheel stops at the node's end and treats the
      // selection as j and k do.
      for (int i = 0; i < kWheelLines; ++i) ScrollLine(event.kind == MouseEvent::Kind::kWheelDown);
      return;
    case MouseEvent::Kind::kLeftPress:
      break;
    case MouseEvent::Kind::kOther:
      return;
  }
  const TextLine* line = LineOnRow(view_, window_.topRow, window_.bottomRow, event.row);
  if (line == nullptr) return;
  // Starts at the first link from the clicked line and stops at the first one on another line,
  // which relies on the link table being in line order.
  for (int16_t i = FirstLinkFrom(document_, line);
       i <= document_.linkCount && document_.links[i].lineNumber == line->number; ++i) {
    const LinkEntry& link = document_.links[i];
    // The end column is exclusive: a link from 4 to 9 takes clicks on columns 4 to 8.
    if (link.line == line && event.column >= link.startColumn && event.column < link.endColumn &&
        event.column < kScreenColumns) {
      // The link has to be selected before Enter is passed on, since Enter follows the selected
      // one. A click thus takes the keyboard's path, history included.
      view_.selectedLink = i;
      PassToLoop(kEnterKey);
      return;
    }
  }
}

// The whole code is tried first, because keys such as Shift-Tab and F1 have a low byte of 0 and no
// character to tell them by. Printable keys are then told by character alone, whatever their scan
// code, so n and N can search in opposite directions.
ReaderCommand ReaderCommandFor(uint16_t keyCode) {
  switch (keyCode) {
    case 0x0F09:
      return ReaderCommand::kNextLink;  // Tab
    case 0x0F00:
      return ReaderCommand::kPreviousLink;  // Shift-Tab
    case 0x0E08:
      return ReaderCommand::kBack;  // Backspace
    case 0x9B00:
      return ReaderCommand::kBack;  // Alt-Left
    case 0x9D00:
      return ReaderCommand::kForward;  // Alt-Right
    case 0x3B00:
      return ReaderCommand::kKeyHelp;  // F1
    default:
      break;
  }
  switch (key::Char(keyCode)) {
    case 'q':
    case 'Q':
      return ReaderCommand::kQuit;
    case '/':
      return ReaderCommand::kSearch;
    case 'n':
      return ReaderCommand::kNextMatch;
    case 'N':
      return ReaderCommand::kPreviousMatch;
    case ' ':
      return ReaderCommand::kPageDown;
    case 'b':
      return ReaderCommand::kPageUp;
    case 'j':
      return ReaderCommand::kLineDown;
    case 'k':
      return ReaderCommand::kLineUp;
    case 'g':
      return ReaderCommand::kGoToNode;
    case 'h':
    case '?':
      return ReaderCommand::kKeyHelp;
    default:
      // Apply hands such a key to the plain loop, which is how the arrow keys, i and c keep
      // working.
      return ReaderCommand::kNone;
  }
}

}  // namespace drusel
