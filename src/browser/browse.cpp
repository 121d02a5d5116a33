#include "browser/browse.h"

#include "browser/browse_session.h"
#include "browser/history.h"
#include "browser/keymap.h"
#include "page/navigation.h"
#include "page/page_view.h"

namespace drusel {

namespace {

// Line numbers are compared, and link lines subtracted from them, in 32 bits.
int32_t Number(const TextLine* line) { return line->Number(); }

bool BelongsToNode(const LinkEntry& link, const ViewState& view) {
  return link.nodeIndex == view.nodeIndex;
}

// Whether the next link is less than textRows lines below the top line. Only the next link is
// looked at: one above the top line passes too.
bool NextLinkOnPage(const Document& document, const ViewState& view, int textRows) {
  if (view.selectedLink + 1 >= document.linkCount) return false;
  return document.links[view.selectedLink + 1].lineNumber - Number(view.topLine) < textRows;
}

// Whether the previous link stands on the top line or below it; there is no test against the
// bottom of the page.
bool PreviousLinkFromTop(const Document& document, const ViewState& view) {
  if (view.selectedLink <= 0) return false;
  return document.links[view.selectedLink - 1].lineNumber - Number(view.topLine) >= 0;
}

void Down(const Document& document, ViewState& view, int textRows) {
  if (NextLinkOnPage(document, view, textRows)) {
    if (BelongsToNode(document.links[view.selectedLink + 1], view)) ++view.selectedLink;
    return;
  }
  const int32_t top = Number(view.topLine);
  const int32_t last = Number(view.lastLine);
  if (top < last && last - textRows > top) {
    view.topLine = view.topLine->Next();
    if (NextLinkOnPage(document, view, textRows) &&
        BelongsToNode(document.links[view.selectedLink + 1], view)) {
      ++view.selectedLink;
    }
  }
}

void Up(const Document& document, ViewState& view) {
  if (PreviousLinkFromTop(document, view)) {
    if (BelongsToNode(document.links[view.selectedLink - 1], view)) --view.selectedLink;
    return;
  }
  if (Number(view.topLine) > Number(view.firstLine)) {
    view.topLine = view.topLine->Prev();
    if (PreviousLinkFromTop(document, view) &&
        BelongsToNode(document.links[view.selectedLink - 1], view)) {
      --view.selectedLink;
    }
  }
}

// The history entry comes first, so a missing target, or no selection, still adds one.
void Follow(const Document& document, ViewState& view, History& history) {
  PushHistory(history, view);
  if (view.selectedLink < 0 || view.selectedLink >= document.linkCount) return;
  if (!GoToNode(document, view, document.links[view.selectedLink].target)) {
    view.topLine = view.firstLine;
  }
}

void Home(const Document& document, ViewState& view) {
  view.topLine = view.firstLine;
  view.selectedLink = FirstLinkFrom(document, view.firstLine);
}

void PageUp(const Document& document, ViewState& view, int textRows) {
  for (int i = 0; i < textRows && Number(view.topLine) > Number(view.firstLine); ++i) {
    view.topLine = view.topLine->Prev();
  }
  view.selectedLink = FirstLinkFrom(document, view.topLine);
}

void PageDown(const Document& document, ViewState& view, int textRows) {
  for (int i = 0; i < textRows && CanScrollDown(view, textRows); ++i) {
    view.topLine = view.topLine->Next();
  }
  view.selectedLink = FirstLinkFrom(document, view.topLine);
}

void End(const Document& document, ViewState& view, int textRows) {
  while (CanScrollDown(view, textRows)) view.topLine = view.topLine->Next();
  view.selectedLink = FirstLinkFrom(document, view.topLine);
}

// A failed lookup leaves firstLine at the current node's start, so that node is shown from
// its first line with the selection kept.
void Jump(const Document& document, ViewState& view, History& history, const char* name) {
  PushHistory(history, view);
  GoToNode(document, view, name);
  view.topLine = view.firstLine;
}

}  // namespace

// Scrolling down stops where the node's last text line stands in the bottom row, and never
// passes lastLine, which matters when textRows is negative.
bool CanScrollDown(const ViewState& view, int textRows) {
  return Number(view.topLine) < Number(view.lastLine) - textRows && view.topLine != view.lastLine;
}

void RunBrowseCommand(Command command, const Document& document, ViewState& view, History& history,
                      const Window& window) {
  const int textRows = window.textRows;
  switch (command) {
    case Command::kDown:
      Down(document, view, textRows);
      break;
    case Command::kUp:
      Up(document, view);
      break;
    case Command::kFollow:
      Follow(document, view, history);
      break;
    case Command::kBack:
      PopHistory(history, view);
      break;
    case Command::kHome:
      Home(document, view);
      break;
    case Command::kPageUp:
      PageUp(document, view, textRows);
      break;
    case Command::kPageDown:
      PageDown(document, view, textRows);
      break;
    case Command::kEnd:
      End(document, view, textRows);
      break;
    case Command::kIndex:
      Jump(document, view, history, document.indexNodeName);
      break;
    case Command::kContents:
      Jump(document, view, history, document.contentsNodeName);
      break;
    default:
      break;
  }
}

void ApplyKey(const Document& document, ViewState& view, History& history, const Window& window,
              uint16_t keyCode) {
  for (Command command : PlainKeymap().Lookup(Input::Key(keyCode))) {
    RunBrowseCommand(command, document, view, history, window);
  }
}

void Browse(const Document& document, ViewState& view, History& history, Window& window,
            Console& console, const ReaderOptions& options, DocumentFile file) {
  BrowseSession(document, view, history, window, console, options, file).Run();
}

}  // namespace drusel
