#include "page/key_help.h"

namespace drusel {

namespace {

constexpr uint8_t kBrowsing = kHelpBrowsingKeys;
constexpr uint8_t kReader = kHelpReaderKeys;
constexpr uint8_t kPage = kKeyHelpPage;

// In the order of each list; a row that reads the same in two lists is shared.
constexpr KeyHelpRow kRows[] = {
    {"Down, Up", "select the next or previous link, or scroll one line", kBrowsing},
    {"Enter, Right", "follow the selected link", kBrowsing},
    {"Left", "go back (up to the last 20 places)", kBrowsing},
    {"q, Q, ESC", "quit", kPage},
    {"Down, Up", "the next or previous link on the page, or scroll a line", kPage},
    {"Tab, Shift-Tab", "the node's next or previous link, scrolled into view", kPage},
    {"j, k", "scroll one line down or up", kPage},
    {"Space, b", "a page down or up, as PgDn and PgUp", kPage},
    {"Home, End", "the node's first or last page", kBrowsing | kPage},
    {"PgUp, PgDn", "scroll by a page", kBrowsing},
    {"Enter, Right", "follow the selected link", kPage},
    {"Left, Backspace", "go back; Alt-Left too", kPage},
    {"Alt-Right", "go forward again to where Left came from", kPage},
    {"i, c", "the index node, the contents node", kBrowsing | kPage},
    {"ESC", "quit", kBrowsing},
    {"q, Q", "quit", kReader},
    {"/, n, N", "search the nodes' text; the next or previous match", kReader},
    {"Tab, Shift-Tab", "the node's next or previous link", kReader},
    {"Space, b", "a page down or up", kReader},
    {"j, k", "a line down or up", kReader},
    {"Backspace, Alt-Left", "back, as Left; Alt-Right goes forward again", kReader},
    {"g", "go to a node by its name (Tab completes it)", kReader},
    {"r", "load the document again from its file", kReader},
    {"g", "go to a node by its name; Tab completes the name", kPage},
    {"/", "search the text; Enter alone searches again", kPage},
    {"n, N", "the next or previous match", kPage},
    {"r", "load the document again from its file", kPage},
    {"h, ?, F1", "a page that lists every key", kReader},
    {"h, ?, F1", "this page", kPage},
    {"], [", "the next or previous node in the document's order", kReader | kPage},
    {"1-9, #", "follow the page's first to ninth link; # numbers them", kReader | kPage},
    {"L, a", "lists: the nodes that link here, all nodes (/ searches)", kReader | kPage},
    {"mouse", "the wheel scrolls; a click on a link or header label acts", kReader},
    {nullptr, "", kPage},
    {nullptr, "With the mouse (DRUSEL_OPTIONS=mouse): the wheel scrolls three lines,", kPage},
    {nullptr, "a click on a link follows it, one on a header label does what it says.", kPage},
    {nullptr, "", kPage},
    {nullptr, "Press any key to go back to the page.", kPage},
};

}  // namespace

std::span<const KeyHelpRow> KeyHelpRows() { return kRows; }

std::string KeyHelpLine(const KeyHelpRow& row, size_t keysWidth) {
  if (row.keys == nullptr)
    return row.meaning[0] == '\0' ? std::string() : "  " + std::string(row.meaning);
  std::string line = "  ";
  line += row.keys;
  if (line.size() < 2 + keysWidth) line.resize(2 + keysWidth, ' ');
  return line + " " + row.meaning;
}

}  // namespace drusel
