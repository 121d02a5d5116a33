#pragma once
// The web pages of a loaded document, as HTML made into a sink: one page per node that shows
// what the browser shows for the whole node (the title row, then every line, 80 columns,
// each character in its colour, links as links to their target's page), with the rows of
// links to the pages around it in reading order above and below; the list of every node;
// the whole document on one page; and the one style sheet. Nothing here touches a file; the
// export writes what these make.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "author/html_sink.h"
#include "author/style_sheet.h"
#include "document/document.h"
#include "document/node_lines.h"
#include "page/text_screen.h"

namespace drusel {

inline constexpr std::string_view kDefaultLanguage = "en";

// Whether text is a language tag that a page's lang can take: subtags of one to eight ASCII
// letters or digits joined by single hyphens, the first of letters only ("en", "pt-BR",
// "zh-Hant-TW", "x-klingon").
bool IsLanguageTag(std::string_view text);

// The class of the colours of an attribute: its foreground ("light-cyan"), and its
// background ("on-red") when that is not the page's.
void AppendColourClass(std::string& out, uint8_t attribute);

// A page's heading: html (already escaped) in the title's colours, as an h1.
void AppendPageHeading(std::string& out, std::string_view html);

class WebPages {
 public:
  // Looks up, once, every page's file name, every link's target, the lines each page shows,
  // the nodes that link to each page and the nodes of the rows of links. The document must
  // stay loaded while the pages are made. language is the pages' lang (a language tag).
  explicit WebPages(const Document& document, std::string_view language = kDefaultLanguage);

  // The file name of the node's page; empty for a node whose name an earlier node bears,
  // which gets no page (links reach the first, as in the browser).
  const std::string& PageName(int16_t node) const { return pageNames_[static_cast<size_t>(node)]; }
  // The nodes that have a page, in document order.
  const std::vector<int16_t>& Pages() const { return pages_; }
  // The node that the browser opens first (Main), or -1.
  int16_t Start() const { return start_; }

  // The numbers of the first line a node's page shows and of the line just after its last
  // (the record that closes it); a page shows every line in between, running on into the
  // nodes that follow when no "@endnode" closes it.
  int32_t FirstLineNumber(int16_t node) const { return ranges_[static_cast<size_t>(node)].first; }
  int32_t EndLineNumber(int16_t node) const { return ranges_[static_cast<size_t>(node)].end; }

  // The node's title without the blanks that centre it, or its name when that leaves nothing.
  std::string PlainTitle(int16_t node) const;
  // The start node's title, which names the document; empty without a start node.
  const std::string& DocumentTitle() const { return documentTitle_; }

  // The node's page; with single, the node's section of the single page too, from the same
  // rows as they are made.
  void WriteNodePage(int16_t node, HtmlSink& out, HtmlSink* single = nullptr) const;
  // The list of every node with a page, Main first (the export's kNodeListName).
  void WriteNodeList(HtmlSink& out) const;
  // Every node's page in document order on one page (the export's kSinglePageName): the
  // contents, then each node in a section whose id is its page's name without ".html",
  // every link to a node leading to its section. The page's own ids ("main_text",
  // "broken_3") hold a '_' past the second character, which no page name does. Whole, or
  // its beginning, then the sections that WriteNodePage adds, then its end.
  void WriteSinglePage(HtmlSink& out) const;
  void BeginSinglePage(HtmlSink& out) const;
  void EndSinglePage(HtmlSink& out) const;

  // The same, whole, for tests.
  std::string NodePage(int16_t node) const;
  std::string NodeList() const;
  std::string SinglePage() const;

  // What every page begins with, up to and with the opening of <main>: the head (the title
  // "title - document title", or only one of the two when the other is empty or the same,
  // and the links to the pages around node in reading order; -1 for a page of no node) and
  // the top row of links. And what every page ends with, from the closing of </main>: the
  // nodes that link to node, the row of links again, the end of the document. On the single
  // page (singlePage), the links to nodes lead to their sections on it.
  void AppendPageStart(std::string& out, std::string_view title, int16_t node,
                       bool singlePage = false) const;
  void AppendPageEnd(std::string& out, int16_t node, bool singlePage = false) const;

  // A link to a node's page, its title as text in the link colour.
  void AppendNodeLink(std::string& out, int16_t node) const;

 private:
  struct BrokenLink {
    int link;   // in document.links
    long line;  // counted as on the page
  };
  void AppendNav(std::string& out, int16_t node, const char* label, bool keys,
                 bool singlePage) const;
  void AppendKeyHelp(std::string& out, int16_t node) const;
  void AppendRows(HtmlSink* page, HtmlSink* single, int16_t node) const;
  void AppendRow(std::string& out, const TextLine* line, const Cell* cells, int length, bool single,
                 std::vector<int>* broken) const;
  void AppendBrokenId(std::string& out, int link) const;
  void AppendBrokenReasons(std::string& out, const std::vector<BrokenLink>& broken) const;
  int16_t Neighbour(int16_t node, int step) const;

  const Document& document_;
  std::string language_;
  std::vector<std::string> pageNames_;
  std::vector<int16_t> pages_;
  std::vector<int> pageOrder_;         // per node: its place in pages_, -1 without a page
  std::vector<NodeLineRange> ranges_;  // per node
  std::vector<std::vector<int16_t>> linkedFrom_;  // per node: the pages that link to it
  std::vector<int16_t> linkTargets_;  // per link: the node it leads to, -1 when none is named so
  std::vector<int> firstLinkOnLine_;  // per line number: its first link, -1 when it has none
  std::string documentTitle_;
  int16_t start_ = -1;
  int16_t contents_ = -1;
  int16_t index_ = -1;
};

}  // namespace drusel
