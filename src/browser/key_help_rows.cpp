/*
 * Builds the key lists by joining two tables: the rows here, which say what keys do, and the
 * keymaps, whose bindings carry the key names and the ids of these rows. KeyHelpLines walks the
 * rows, drops those outside the wanted list and has KeysOf gather each row's keys from the keymaps
 * that HelpSourcesOf picks for that list. The names thus follow the bindings, while the meanings
 * are kept by hand. The layout of a finished line is left to KeyHelpLine and KeyHelpTextLine.
 */
#include "browser/key_help_rows.h"

#include <algorithm>

#include "page/key_help.h"

namespace drusel {

namespace {

// Bits that a row joins for the lists it stands in: kBrowsing | kPage is 1 + 4 = 5, kReader |
// kPage is 2 + 4 = 6.
constexpr uint8_t kBrowsing = kHelpBrowsingKeys;
constexpr uint8_t kReader = kHelpReaderKeys;
constexpr uint8_t kPage = kKeyHelpPage;

// The key help page's keys column is one narrower than --help's.
constexpr size_t kKeyHelpPageKeysWidth = 18;

using H = HelpRow;

// Each list shows its rows in this table's order, so moving a shared row moves it in both of its
// lists. An id shared by two lists needs bindings that name it for both, or its line comes out
// without keys. Rows whose wording differs have ids of their own, as kPlainBack and kBack do for
// 20 and 1000 places; those numbers are plain text here and do not follow the history's sizes.
constexpr KeyHelpRow kRows[] = {
    {H::kPlainDownUp, "select the next or previous link, or scroll one line", kBrowsing},
    {H::kPlainFollow, "follow the selected link", kBrowsing},
    {H::kPlainBack, "go back (up to the last 20 places)", kBrowsing},
    {H::kQuit, "quit", kPage},
    {H::kDownUp, "the next or previous link on the page, or scroll a line", kPage},
    {H::kFollow, "follow the selected link (always one on the page)", kPage},
    {H::kBack, "go back (up to the last 1000 places)", kPage},
    {H::kHomeEnd, "the node's first or last page", kBrowsing | kPage},
    {H::kPages, "scroll by a page", kBrowsing},
    {H::kReaderPages, "a page; at the node's end or top on to the next or previous", kPage},
    {H::kIndexContents, "the index node, the contents node", kBrowsing | kPage},
    {H::kPlainQuit, "quit", kBrowsing},
    {H::kTabs, "the node's next or previous link, scrolled into view", kPage},
    {H::kLines, "scroll one line down or up", kPage},
    {H::kSpacePages, "a page down or up, on through the document, as PgDn and PgUp", kPage},
    {H::kBackspace, "go back, as Left", kPage},
    {H::kAltLeft, "go back, as Left", kPage},
    {H::kAltRight, "go forward again to where Left came from", kPage},
    {H::kSearch, "search onwards: a regular expression, titles too", kPage},
    {H::kSearchBackward, "search backwards", kPage},
    {H::kMatches, "the next match in the search's direction, or against it", kPage},
    {H::kGoTo, "go to a node by name or title; Tab completes, Tab Tab lists", kPage},
    {H::kReload, "load the document again from its file", kPage},
    {H::kEdit, "edit the document at the top line (VISUAL, EDITOR, vi)", kPage},
    {H::kKeyHelp, "this page", kPage},
    {H::kNodes, "the next or previous node in the document's order", kReader | kPage},
    {H::kNumbers, "follow the page's first to ninth link; # numbers them", kReader | kPage},
    {H::kLists, "lists: the nodes that link here, all nodes (/ searches)", kReader | kPage},
    {H::kPlaceLists, "lists: the history's places, the lines of the matches", kReader | kPage},
    {H::kMarks, "a letter after m marks the place, after ' goes back there", kReader | kPage},
    {H::kWhere, "the file, the node and the place in the document", kReader | kPage},
    {H::kLighting, "switch the lighting of the matches off or on", kReader | kPage},
    {H::kUsageQuit, "quit", kReader},
    {H::kUsageSearch, "search onwards, backwards (regular expression, titles too)", kReader},
    {H::kUsageMatches, "the next match in the search's direction, or against it", kReader},
    {H::kUsageTabs, "the node's next or previous link", kReader},
    {H::kUsageSpacePages, "a page down or up, on through the document", kReader},
    {H::kUsageLines, "a line down or up", kReader},
    {H::kUsageBack, "back, as Left; Alt-Right goes forward again", kReader},
    {H::kUsageGoTo, "go to a node by name or title (Tab completes it)", kReader},
    {H::kUsageReload, "load the document again from its file", kReader},
    {H::kUsageEdit, "edit it at the top line (VISUAL, EDITOR, vi), then reload", kReader},
    {H::kUsageKeyHelp, "a page that lists every key", kReader},
    {H::kUsageMouse, "the wheel scrolls; a click on a link or header label acts", kReader},
    // The key help page's own keys, a prompt's and the mouse's, which no row of keys names.
    {H::kNoHelp, "", kPage},
    {H::kNoHelp, "At a prompt: Left, Right, Home and End move the cursor; Backspace,", kPage},
    {H::kNoHelp, "Delete, Ctrl-W (a word) and Ctrl-U (all) delete; Up and Down bring", kPage},
    {H::kNoHelp, "back the texts typed before; Enter takes the text, ESC gives up.", kPage},
    {H::kNoHelp, "", kPage},
    {H::kNoHelp, "With the mouse (DRUSEL_OPTIONS=mouse): the wheel scrolls three lines,", kPage},
    {H::kNoHelp, "a click on a link follows it, one on a header label does what it says.", kPage},
    {H::kNoHelp, "", kPage},
    {H::kNoHelp, "'' goes back to the place before the last jump (a node left, a search,", kPage},
    {H::kNoHelp, "a mark); a run of n and N through the nodes is one jump, and one place", kPage},
    {H::kNoHelp, "in the history (Left goes back to where the search began).", kPage},
    {H::kNoHelp, "", kPage},
    {H::kNoHelp, "ESC, q or h goes back to the page; the keys that scroll a node scroll", kPage},
    {H::kNoHelp, "this page.", kPage},
};

// Compares the text, not the pointer, and keeps the place of the first occurrence, so the nine
// digit bindings named 1-9 add one entry. A binding without a name adds nothing.
void AddName(std::vector<std::string>& names, const char* name) {
  if (name != nullptr && std::find(names.begin(), names.end(), name) == names.end()) {
    names.emplace_back(name);
  }
}

}  // namespace

std::span<const KeyHelpRow> KeyHelpRows() { return kRows; }

std::vector<HelpSource> HelpSourcesOf(KeyHelpList list) {
  switch (list) {
    case kHelpBrowsingKeys:
      return {{&PlainKeymap(), false}};
    case kHelpReaderKeys:
      return {{&ReaderKeymap(), false}, {&MouseKeymap(), false}};
    case kKeyHelpPage:
      break;
  }
  // The reader's own keys are named before the plain ones: the page's kQuit row reads q, Q, ESC.
  return {{&ReaderKeymap(), true}, {&ReaderPlainKeymap(), true}};
}

std::string KeysOf(HelpRow row, KeyHelpList list) {
  std::vector<std::string> names;
  for (const HelpSource& source : HelpSourcesOf(list)) {
    for (const KeyBinding& binding : source.keymap->keys) {
      if ((source.page ? binding.pageHelp : binding.usageHelp) == row) AddName(names, binding.name);
    }
    // Mouse bindings are matched by their --help row alone, so the page list gets no names from
    // them; what it says of the mouse stands in text rows.
    for (const MouseBinding& binding : source.keymap->mouse) {
      if (!source.page && binding.usageHelp == row) AddName(names, binding.name);
    }
  }
  std::string keys;
  for (const std::string& name : names) keys += (keys.empty() ? "" : ", ") + name;
  return keys;
}

std::vector<std::string> KeyHelpLines(KeyHelpList list, size_t keysWidth) {
  std::vector<std::string> lines;
  for (const KeyHelpRow& row : kRows) {
    // A row marked kReader | kPage is 6: for list 1, 6 & 1 is 0 and the row is skipped; for list 4
    // the result is 4 and it stays.
    if ((row.lists & list) == 0) continue;
    // Text rows go out whole, with no keys column and no search for bindings.
    if (row.id == HelpRow::kNoHelp) {
      lines.push_back(KeyHelpTextLine(row.meaning));
    } else {
      lines.push_back(KeyHelpLine(KeysOf(row.id, list), row.meaning, keysWidth));
    }
  }
  return lines;
}

// Made once: the page is drawn and scrolled on every key while it is shown.
const std::vector<std::string>& KeyHelpPageText() {
  // The keymaps and rows are constants, so the lines built on the first call hold for the whole
  // run.
  static const std::vector<std::string> lines = KeyHelpLines(kKeyHelpPage, kKeyHelpPageKeysWidth);
  return lines;
}

}  // namespace drusel
