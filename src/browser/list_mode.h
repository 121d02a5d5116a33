#pragma once
// A list page over the node page ("Linked from", "All nodes"): the nodes it lists with the
// text of each entry, the entry on the first text row and the chosen one. The browsing keys
// choose an entry, Enter goes there, / searches the entries; a reload makes the list of the
// same kind from the new document.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/mode.h"
#include "browser/prompt_mode.h"

namespace drusel {

class NodePage;

enum class ListKind : uint8_t {
  kLinkedFrom,  // the nodes that link to the node shown
  kAllNodes,    // every node, in the document's order
};

// Opens the list of the kind over the node page, or tells why there is none.
void OpenListPage(ModeHost& host, NodePage& page, ListKind kind);

class ListMode final : public Mode, private PromptClient {
 public:
  ListMode(ModeHost& host, NodePage& page, ListKind kind, std::vector<int16_t> nodes, int chosen);

  MouseTarget AreaOf(const MouseEvent& event) const override;
  Commands Lookup(const Input& input) const override;
  bool Execute(Command command, const Input& input) override;
  void Draw() override;
  void BeforeReload() override;
  bool CarryOver(const Document& document) override;

 private:
  void SetNodes(std::vector<int16_t> nodes);
  void Choose(int entry);
  void Scroll(int lines);
  void Page(bool down);
  void GoToChosen();
  int EntryAt(const MouseEvent& event) const;
  void Entered(const std::string& text) override;
  void SearchAgain();

  ModeHost& host_;
  NodePage& page_;
  ListKind kind_;
  std::vector<int16_t> nodes_;
  std::vector<std::string> entries_;
  int top_ = 0;
  int chosen_ = 0;
  // The chosen node's name while a reload loads, to choose it again in the new list.
  std::string chosenName_;
};

}  // namespace drusel
