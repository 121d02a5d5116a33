#pragma once
// The web pages of a loaded document, as text: one page per node that shows what the browser
// shows for the whole node (the title row, then every line, 80 columns, each character in
// its colour, links as links to their target's page), the way in (index.html) and the one
// style sheet. Nothing here touches a file; the export writes what these return.

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "page/text_screen.h"

namespace drusel {

class WebPages {
 public:
  // Looks up, once, every page's file name, every link's target and the nodes of the row of
  // links above the text. The document must stay loaded while the pages are made.
  explicit WebPages(const Document& document);

  // The file name of the node's page; empty for a node whose name an earlier node bears,
  // which gets no page (links reach the first, as in the browser).
  const std::string& PageName(int16_t node) const { return pageNames_[static_cast<size_t>(node)]; }

  std::string NodePage(int16_t node) const;
  std::string IndexPage() const;

 private:
  void AppendHead(std::string& out, const std::string& title) const;
  void AppendHeaderRow(std::string& out) const;
  void AppendRow(std::string& out, const TextLine* line, const Cell* cells) const;
  // The node's title without the blanks that centre it, or its name when that leaves nothing.
  std::string PlainTitle(int16_t node) const;

  const Document& document_;
  std::vector<std::string> pageNames_;
  std::vector<int16_t> linkTargets_;  // per link: the node it leads to, -1 when none is named so
  std::vector<int> firstLinkOnLine_;  // per line number: its first link, -1 when it has none
  int16_t start_ = -1;
  int16_t contents_ = -1;
  int16_t index_ = -1;
};

// The style sheet every page names: the page's colours and monospace font, and one class for
// each of the 16 PC colours as foreground ("light-cyan") and as background ("on-red").
std::string StyleSheet();

}  // namespace drusel
