/*
 * Keeps the key help rows in one constant array and turns a single row into a finished line of
 * text. Rows for different lists are mixed in the array, so whoever walks the span from
 * KeyHelpRows picks a list by testing its bit in lists, and then hands each row to KeyHelpLine.
 * The array order is the display order within each list; moving a row moves it in every list it is
 * shared by.
 */
#include "page/key_help.h"

namespace drusel {

namespace {

// Each value is a separate bit, so a shared row can join them: kBrowsing | kPage is 1 | 4 = 5,
// which a test for 4 finds and a test for 2 does not.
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
    {"Enter, Right", "follow the selected link (always one on the page)", kPage},
    {"Left", "go back (up to the last 20 places)", kPage},
    {"Home, End", "the node's first or last page", kBrowsing | kPage},
    {"PgUp, PgDn", "scroll by a page", kBrowsing | kPage},
    {"i, c", "the index node, the contents node", kBrowsing | kPage},
    {"ESC", "quit", kBrowsing},
    {"Tab, Shift-Tab", "the node's next or previous link, scrolled into view", kPage},
    {"j, k", "scroll one line down or up", kPage},
    {"Space, b", "a page down or up, as PgDn and PgUp", kPage},
    {"Backspace", "go back, as Left", kPage},
    {"Alt-Left", "go back, as Left", kPage},
    {"Alt-Right", "go forward again to where Left came from", kPage},
    {"/", "search onwards: a regular expression, titles too", kPage},
    {"?", "search backwards", kPage},
    {"n, N", "the next match in the search's direction, or against it", kPage},
    {"g", "go to a node by name or title; Tab completes, Tab Tab lists", kPage},
    {"r", "load the document again from its file", kPage},
    {"h, F1", "this page", kPage},
    {"], [", "the next or previous node in the document's order", kReader | kPage},
    {"1-9, #", "follow the page's first to ninth link; # numbers them", kReader | kPage},
    {"L, a", "lists: the nodes that link here, all nodes (/ searches)", kReader | kPage},
    {"q, Q", "quit", kReader},
    {"/, ?", "search onwards, backwards (regular expression, titles too)", kReader},
    {"n, N", "the next match in the search's direction, or against it", kReader},
    {"Tab, Shift-Tab", "the node's next or previous link", kReader},
    {"Space, b", "a page down or up", kReader},
    {"j, k", "a line down or up", kReader},
    {"Backspace, Alt-Left", "back, as Left; Alt-Right goes forward again", kReader},
    {"g", "go to a node by name or title (Tab completes it)", kReader},
    {"r", "load the document again from its file", kReader},
    {"h, F1", "a page that lists every key", kReader},
    {"mouse", "the wheel scrolls; a click on a link or header label acts", kReader},
    {nullptr, "", kPage},
    {nullptr, "At a prompt: Left, Right, Home and End move the cursor; Backspace,", kPage},
    {nullptr, "Delete, Ctrl-W (a word) and Ctrl-U (all) delete; Up and Down bring", kPage},
    {nullptr, "back the texts typed before; Enter takes the text, ESC gives up.", kPage},
    {nullptr, "", kPage},
    {nullptr, "With the mouse (DRUSEL_OPTIONS=mouse): the wheel scrolls three lines,", kPage},
    {nullptr, "a click on a link follows it, one on a header label does what it says.", kPage},
    {nullptr, "", kPage},
    {nullptr, "ESC, q or h goes back to the page; the keys that scroll a node scroll", kPage},
    {nullptr, "this page.", kPage},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const KeyHelpRow> KeyHelpRows() { return kRows; }

// The meanings of a list line up only if its rows are all given the same keysWidth, at least as
// long as the longest keys text among them.
std::string KeyHelpLine(const KeyHelpRow& row, size_t keysWidth) {
  // Null keys must be caught here, before they are appended to a string below.
  if (row.keys == nullptr)
    return row.meaning[0] == '\0' ? std::string() : "  " + std::string(row.meaning);
  std::string line = "  ";
  line += row.keys;
  // Pads but never cuts: with keysWidth 14, "j, k" grows from 6 to 16 characters, while the 19
  // characters of "Backspace, Alt-Left" stay whole and push their meaning to the right.
  if (line.size() < 2 + keysWidth) line.resize(2 + keysWidth, ' ');
  return line + " " + row.meaning;
}

}  // namespace drusel
