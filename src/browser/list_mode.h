#pragma once
// A list page over the node page ("Linked from", "All nodes", "History", "Matches"): its
// entries (each with its text and what Enter does with it), the entry on the first text row
// and the chosen one. The browsing keys choose an entry, Enter goes there, / searches the
// entries; a reload makes the list of the same kind from the new document.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/mode.h"
#include "browser/prompt_mode.h"
#include "page/match.h"

namespace drusel {

class NodePage;
class SearchPattern;

enum class ListKind : uint8_t {
  kLinkedFrom,  // the nodes that link to the node shown
  kAllNodes,    // every node, in the document's order
  kHistory,     // the places ahead, the place shown and the places back, newest first
  kMatches,     // the lines that hold the last search's match, in the document's order
};

// The list of matches shows at most this many lines, and then how many more hold a match.
inline constexpr int kMatchListBound = 10000;

// One entry of a list page.
struct ListEntry {
  std::string text;
  int16_t node = 0;  // the node Enter goes to
  // The history: how many places back (forward when negative) Enter goes; the matches: the
  // match Enter shows. An entry that goes nowhere (the line that tells how many more matches
  // there are) has no node: node is -1.
  int32_t steps = 0;
  Match match;
  // The cells the list lights in the entry's text (the match), when length is not 0.
  int litColumn = 0;
  int litLength = 0;
};

// The entries of a list of the kind, and the entry chosen when it opens.
struct ListEntries {
  std::vector<ListEntry> entries;
  int chosen = 0;
};
ListEntries EntriesOf(ListKind kind, const Document& document, const NodePage& page);
// The list of the matches of pattern: every title and line that holds one, in the
// document's order, at most kMatchListBound of them, then an entry that goes nowhere and
// says how many more lines hold one.
ListEntries MatchListOf(const Document& document, const SearchPattern& pattern);

// Opens the list of the kind over the node page, or tells why there is none.
void OpenListPage(ModeHost& host, NodePage& page, ListKind kind);

class ListMode final : public Mode, private PromptClient {
 public:
  ListMode(ModeHost& host, NodePage& page, ListKind kind, ListEntries entries);

  MouseTarget AreaOf(const MouseEvent& event) const override;
  Commands Lookup(const Input& input) const override;
  bool Execute(Command command, const Input& input) override;
  void Draw() override;
  void BeforeReload() override;
  bool CarryOver(const Document& document) override;

 private:
  void Choose(int entry);
  void Scroll(int lines);
  void Page(bool down);
  void GoToChosen();
  int EntryAt(const MouseEvent& event) const;
  void Entered(const std::string& text) override;
  void SearchAgain();
  void SetEntries(std::vector<ListEntry> entries);

  ModeHost& host_;
  NodePage& page_;
  ListKind kind_;
  std::vector<ListEntry> entries_;
  // The entries' texts, as the page draws them.
  std::vector<std::string> texts_;
  int top_ = 0;
  int chosen_ = 0;
  // The chosen node's name while a reload loads, to choose it again in the new list.
  std::string chosenName_;
};

}  // namespace drusel
