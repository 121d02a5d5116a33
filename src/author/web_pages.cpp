#include "author/web_pages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "author/html_text.h"
#include "document/node_names.h"
#include "author/page_file_name.h"
#include "document/attributes.h"
#include "document/linking_nodes.h"
#include "document/node_lines.h"
#include "document/node_title.h"
#include "page/code_page.h"
#include "page/node_rows.h"
#include "page/pc_palette.h"
#include "page/text_flow.h"

namespace drusel {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The stem of a page's file name, its anchor on the single page.
std::string_view Stem(std::string_view pageName) {
  return pageName.substr(0, pageName.size() - std::string_view(".html").size());
}

}  // namespace

void AppendColourClass(std::string& out, uint8_t attribute) {
  out += kPcPalette[static_cast<size_t>(ForegroundColour(attribute))].name;
  if (BackgroundColour(attribute) != kPageBackground) {
    out += " on-";
    out += kPcPalette[static_cast<size_t>(BackgroundColour(attribute))].name;
  }
}

void AppendPageHeading(std::string& out, std::string_view html) {
  out += "<h1 class=\"";
  AppendColourClass(out, attr::kTitle);
  out += "\">";
  out += html;
  out += "</h1>\n";
}

bool IsLanguageTag(std::string_view text) {
  if (text.empty()) return false;
  size_t subtag = 0;
  bool first = true;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-') {
      if (subtag == 0) return false;  // empty, leading, trailing or doubled hyphen
      subtag = 0;
      first = false;
      continue;
    }
    if (!(IsLetter(text[i]) || (!first && IsDigit(text[i])))) return false;
    if (++subtag > 8) return false;
  }
  return true;
}

WebPages::WebPages(const Document& document, std::string_view language)
    : document_(document), language_(language) {
  const NodeNames names(document);
  const auto nodeCount = static_cast<size_t>(document.nodeCount);
  pageNames_.resize(nodeCount);
  pageOrder_.assign(nodeCount, -1);
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    const char* name = document.nodes[i].name;
    if (names.Find(name) != i) continue;
    pageNames_[static_cast<size_t>(i)] = PageFileName(name);
    pageOrder_[static_cast<size_t>(i)] = static_cast<int>(pages_.size());
    pages_.push_back(i);
  }

  ranges_ = NodeLineRanges(document);

  const int linkTotal = document.linkCount;
  linkTargets_.resize(static_cast<size_t>(linkTotal));
  const int32_t lines = document.tail != nullptr ? document.tail->Number() + 1 : 0;
  firstLinkOnLine_.assign(static_cast<size_t>(lines), -1);
  for (int i = 0; i < linkTotal; ++i) {
    const LinkEntry& link = document.links[i];
    linkTargets_[static_cast<size_t>(i)] = static_cast<int16_t>(names.Find(link.target));
    int& first = firstLinkOnLine_[static_cast<size_t>(link.line->Number())];
    if (first < 0) first = i;
  }

  // The nodes whose page shows a link to each page, each once, in document order, by the
  // reader's rule; a node whose name another bears first has no page to name.
  linkedFrom_ = NodesLinkingToEach(document);
  for (std::vector<int16_t>& from : linkedFrom_) {
    std::erase_if(from, [this](int16_t node) { return pageOrder_[static_cast<size_t>(node)] < 0; });
  }

  start_ = static_cast<int16_t>(names.Find(kDefaultStartNode));
  // A name that no directive gave names no node, even where a node has the empty name.
  if (document.contentsNodeName[0] != '\0') {
    contents_ = static_cast<int16_t>(names.Find(document.contentsNodeName));
  }
  if (document.indexNodeName[0] != '\0') {
    index_ = static_cast<int16_t>(names.Find(document.indexNodeName));
  }
  if (start_ >= 0) documentTitle_ = PlainTitle(start_);
}

std::string WebPages::PlainTitle(int16_t node) const {
  const std::string_view title = BareTitle(document_.nodes[node]);
  return std::string(title.empty() ? std::string_view(document_.nodes[node].name) : title);
}

int16_t WebPages::Neighbour(int16_t node, int step) const {
  const int at = pageOrder_[static_cast<size_t>(node)] + step;
  if (at < 0 || at >= static_cast<int>(pages_.size())) return -1;
  return pages_[static_cast<size_t>(at)];
}

void WebPages::AppendPageStart(std::string& out, std::string_view title, int16_t node,
                               bool singlePage) const {
  out += "<!DOCTYPE html>\n<html lang=\"";
  out += language_;
  out +=
      "\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  AppendHtmlText(out, title);
  if (!documentTitle_.empty() && title != documentTitle_) {
    if (!title.empty()) out += " - ";
    AppendHtmlText(out, documentTitle_);
  }
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  out += kStyleSheetName;
  out += "\">\n";
  auto relation = [&](const char* rel, int16_t target) {
    if (target < 0) return;
    out += "<link rel=\"";
    out += rel;
    out += "\" href=\"";
    if (singlePage) {
      out += '#';
      out += Stem(PageName(target));
    } else {
      out += PageName(target);
    }
    out += "\">\n";
  };
  if (node >= 0) {
    relation("prev", Neighbour(node, -1));
    relation("next", Neighbour(node, +1));
  }
  relation("start", start_);
  relation("contents", contents_);
  relation("index", index_);
  out += "</head>\n<body>\n<a class=\"skip\" href=\"#main_text\">Skip to the text</a>\n";
  AppendNav(out, node, "Reading order", true, singlePage);
  out += "<main id=\"main_text\">\n";
}

// The row of links to the pages around this one, as the header row leads to the pages its
// keys open: the previous and the next node in document order, by their titles and always
// in their places (a page without one says so there), the start, the contents and the index
// node, and the export's own pages. With keys, the links carry their access keys. On the
// single page, the links to nodes lead to their sections.
void WebPages::AppendNav(std::string& out, int16_t node, const char* label, bool keys,
                         bool singlePage) const {
  out += "<nav aria-label=\"";
  out += label;
  out += "\">";
  bool first = true;
  auto link = [&](std::string_view href, std::string_view fragment, const char* rel,
                  const char* key, bool current) {
    if (!first) out += ' ';
    first = false;
    out += "<a href=\"";
    out += href;
    out += fragment;
    out += '"';
    if (rel != nullptr) {
      out += " rel=\"";
      out += rel;
      out += '"';
    }
    if (keys && key != nullptr) {
      out += " accesskey=\"";
      out += key;
      out += '"';
    }
    if (current) out += " aria-current=\"page\"";
    out += '>';
  };
  auto nodeLink = [&](int16_t target, const char* rel, const char* key, const char* text) {
    if (target < 0) return;
    if (singlePage) {
      link("#", Stem(PageName(target)), rel, key, false);
    } else {
      link(PageName(target), {}, rel, key, target == node);
    }
    out += text;
    out += "</a>";
  };
  if (node >= 0) {
    out += "<span class=\"ways\">";
    for (const auto& way : {std::pair{-1, "Previous"}, std::pair{+1, "Next"}}) {
      const int16_t target = Neighbour(node, way.first);
      if (target >= 0) {
        link(PageName(target), {}, way.first < 0 ? "prev" : "next", way.first < 0 ? "p" : "n",
             false);
      } else {
        if (!first) out += ' ';
        first = false;
        out += "<span class=\"absent\">";
      }
      out += way.second;
      out += ": ";
      if (target >= 0) {
        AppendHtmlText(out, PlainTitle(target));
        out += "</a>";
      } else {
        out += way.first < 0 ? "none, this is the first node" : "none, this is the last node";
        out += "</span>";
      }
    }
    out += "</span>";
  }
  nodeLink(start_, nullptr, "s", "Start");
  nodeLink(contents_, nullptr, "c", "Contents");
  nodeLink(index_, nullptr, "i", "Index");
  link(kNodeListName, {}, nullptr, nullptr, false);
  out += "All nodes</a>";
  link(kWordIndexName, {}, nullptr, nullptr, false);
  out += "Words</a>";
  // From a node's page, its own section of the single page.
  const std::string fragment = node >= 0 ? "#" + std::string(Stem(PageName(node))) : "";
  link(kSinglePageName, fragment, nullptr, nullptr, false);
  out += "Single page</a>";
  out += "</nav>\n";
}

// What the access keys of the first row of links on this page do, in words.
void WebPages::AppendKeyHelp(std::string& out, int16_t node) const {
  std::string keys;
  auto key = [&](bool there, const char* text) {
    if (!there) return;
    if (!keys.empty()) keys += ", ";
    keys += text;
  };
  key(node >= 0 && Neighbour(node, +1) >= 0, "n next");
  key(node >= 0 && Neighbour(node, -1) >= 0, "p previous");
  key(start_ >= 0, "s start");
  key(contents_ >= 0, "c contents");
  key(index_ >= 0, "i index");
  if (keys.empty()) return;
  out +=
      "<p class=\"keys\">Access keys (with Alt, Alt+Shift or Control+Option, as the browser "
      "has it): ";
  out += keys;
  out += ".</p>\n";
}

void WebPages::AppendNodeLink(std::string& out, int16_t node) const {
  out += "<a class=\"";
  AppendColourClass(out, attr::kLink);
  out += "\" href=\"";
  out += PageName(node);
  out += "\">";
  AppendHtmlText(out, PlainTitle(node));
  out += "</a>";
}

void WebPages::AppendPageEnd(std::string& out, int16_t node, bool singlePage) const {
  out += "</main>\n<footer>\n";
  if (node >= 0 && !linkedFrom_[static_cast<size_t>(node)].empty()) {
    out += "<p>Linked from: ";
    bool first = true;
    for (int16_t from : linkedFrom_[static_cast<size_t>(node)]) {
      if (!first) out += ", ";
      first = false;
      AppendNodeLink(out, from);
    }
    out += "</p>\n";
  }
  AppendNav(out, node, "Reading order, again", false, singlePage);
  AppendKeyHelp(out, node);
  out += "</footer>\n</body>\n</html>\n";
}

// One row as the page shows it, its first length cells: a span for each run of characters
// in a colour other than the one around them, and each link's characters inside an <a> to
// its target's page (on the single page: its section), in the link's colour; a link whose
// target no node bears is marked broken and leads to the words that say why, below the
// text, and its number is added to broken.
void WebPages::AppendRow(std::string& out, const TextLine* line, const Cell* cells, int length,
                         bool single, std::vector<int>* broken) const {
  // The link of each column, -1 outside every link; most lines have none.
  int linkOf[kScreenColumns];
  const int firstLink =
      line != nullptr ? firstLinkOnLine_[static_cast<size_t>(line->Number())] : -1;
  if (firstLink >= 0) {
    std::fill(linkOf, linkOf + length, -1);
    for (int i = firstLink; i < document_.linkCount && document_.links[i].line == line; ++i) {
      const LinkEntry& link = document_.links[i];
      const int end = std::min<int>(link.endColumn, length);
      for (int column = std::max<int>(link.startColumn, 0); column < end; ++column) {
        linkOf[column] = i;
      }
    }
  }

  int openLink = -1;
  uint8_t linkAttribute = attr::kText;  // the colour that the open link's element carries
  bool spanOpen = false;
  uint8_t spanAttribute = attr::kText;
  auto closeSpan = [&] {
    if (spanOpen) out += "</span>";
    spanOpen = false;
  };
  auto closeLink = [&] {
    if (openLink < 0) return;
    out += "</a>";
    openLink = -1;
    linkAttribute = attr::kText;
  };

  for (int column = 0; column < length;) {
    const int link = firstLink >= 0 ? linkOf[column] : -1;
    const uint8_t attribute = cells[column].attribute;
    if (link != openLink) {
      closeSpan();
      closeLink();
      if (link >= 0) {
        const int16_t target = linkTargets_[static_cast<size_t>(link)];
        if (target >= 0) {
          out += "<a href=\"";
          if (single) {
            out += '#';
            out += Stem(PageName(target));
          } else {
            out += PageName(target);
          }
          out += '"';
          if (attribute != attr::kText) {
            out += " class=\"";
            AppendColourClass(out, attribute);
            out += '"';
          }
          out += '>';
        } else {
          out += "<a class=\"broken ";
          AppendColourClass(out, attribute);
          out += "\" href=\"#";
          AppendBrokenId(out, link);
          out += "\" title=\"No node is named &quot;";
          AppendHtmlText(out, document_.links[link].target);
          out += "&quot;\">";
          if (broken != nullptr) broken->push_back(link);
        }
        openLink = link;
        linkAttribute = attribute;
      }
    }
    const uint8_t around = openLink >= 0 ? linkAttribute : attr::kText;
    if (spanOpen ? attribute != spanAttribute : attribute != around) {
      closeSpan();
      if (attribute != around) {
        out += "<span class=\"";
        AppendColourClass(out, attribute);
        out += "\">";
        spanOpen = true;
        spanAttribute = attribute;
      }
    }
    // The characters of the stretch in this colour and this link, added at once.
    char text[kScreenColumns * sizeof(HtmlGlyph)];
    size_t textLength = 0;
    do {
      const HtmlGlyph& glyph = kHtmlGlyphs[cells[column].character];
      // Most characters are one byte; taking them apart keeps the next position from
      // waiting on the table.
      if (glyph.length == 1) {
        text[textLength++] = glyph.bytes[0];
      } else {
        std::memcpy(text + textLength, glyph.bytes, sizeof glyph.bytes);
        textLength += glyph.length;
      }
      ++column;
    } while (column < length && cells[column].attribute == attribute &&
             (firstLink < 0 || linkOf[column] == link));
    out.append(text, textLength);
  }
  closeSpan();
  closeLink();
}

namespace {

// The opening of a line's span: its id on a node's page, and the class of its indent.
void AppendLineStart(std::string& out, long number, int blanks) {
  out += "<span";
  if (number > 0) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out += " id=\"L";
    out.append(digits, end);
    out += '"';
  }
  if (blanks > 0) {
    out += " class=\"i";
    out += std::to_string(std::min(blanks, kDeepestIndent));
    out += '"';
  }
  out += '>';
}

// The opening of a paragraph's or a block's span: a paragraph with the class of its hang,
// and "item" when its first line begins a list item (its first row starts further out).
void AppendGroupStart(std::string& out, const FlowLine& flow, bool item) {
  if (flow.role == FlowRole::kBlock) {
    out += "<span class=\"b\">";
    return;
  }
  out += "<span class=\"p";
  if (flow.hang > 0) {
    out += " h";
    out += std::to_string(std::min<int>(flow.hang, kDeepestIndent));
  }
  if (item) out += " item";
  out += "\">";
}

}  // namespace

// The title row as a heading, centred by the style sheet, and every line of the node as a
// span of its own in the <pre>, with the class of its indent when it begins with blanks: on
// the node's page (into page) with the id of its line number, counted as --dump counts the
// lines it prints (the title is line 1); on the single page (into single) in a section with
// the id of the page's name, without the .html. Each row is made once for both, and once
// more for the single page where it holds links, and handed on as it is made. Below the
// text, the broken links with what is wrong with each.
void WebPages::AppendRows(HtmlSink* page, HtmlSink* single, int16_t node) const {
  std::string row;
  std::string singleRow;
  std::string group;  // what closes the line's group before it and opens its own
  std::vector<BrokenLink> broken;
  std::vector<int> brokenOnLine;
  long number = 1;
  const std::vector<FlowLine> flow = ReadNodeFlow(document_.nodes[node].firstLine);
  size_t flowAt = 0;
  bool groupOpen = false;
  FlowRole groupRole = FlowRole::kBlock;
  ForEachNodeRow(document_, node, [&](const TextLine* line, const Cell* cells) {
    int length = kScreenColumns;
    while (length > 0 && Cp437IsBlank(cells[length - 1].character)) --length;
    int blanks = 0;
    while (blanks < length && Cp437IsBlank(cells[blanks].character)) ++blanks;
    row.clear();
    if (line == nullptr) {
      AppendRow(row, nullptr, cells + blanks, length - blanks, false, nullptr);
      if (page != nullptr) {
        page->text += "<h1 id=\"L1\">";
        page->text += row;
        page->text += "</h1>\n<pre>";
      }
      if (single != nullptr) {
        single->text += "<section id=\"";
        single->text += Stem(PageName(node));
        single->text += "\">\n<h2>";
        single->text += row;
        single->text += "</h2>\n<pre>";
      }
      return;
    }
    ++number;
    const FlowLine& role = flow[flowAt++];
    group.clear();
    if (!groupOpen || role.role == FlowRole::kParagraphStart ||
        (role.role == FlowRole::kBlock) != (groupRole == FlowRole::kBlock)) {
      if (groupOpen) group += "</span>";
      AppendGroupStart(group, role, role.role != FlowRole::kBlock && blanks < role.hang);
      groupOpen = true;
      groupRole = role.role;
    }
    brokenOnLine.clear();
    AppendRow(row, line, cells, length, false, &brokenOnLine);
    for (int link : brokenOnLine) broken.push_back({link, number});
    const bool hasLinks = firstLinkOnLine_[static_cast<size_t>(line->Number())] >= 0;
    if (single != nullptr && hasLinks) {
      singleRow.clear();
      AppendRow(singleRow, line, cells, length, true, nullptr);
    }
    if (page != nullptr) {
      page->text += group;
      AppendLineStart(page->text, number, blanks);
      page->text += row;
      page->text += "</span>\n";
      page->Boundary();
    }
    if (single != nullptr) {
      single->text += group;
      AppendLineStart(single->text, 0, blanks);
      single->text += hasLinks ? singleRow : row;
      single->text += "</span>\n";
      single->Boundary();
    }
  });
  const char* end = groupOpen ? "</span></pre>\n" : "</pre>\n";
  if (page != nullptr) {
    page->text += end;
    AppendBrokenReasons(page->text, broken);
  }
  if (single != nullptr) {
    single->text += end;
    AppendBrokenReasons(single->text, broken);
    single->text += "</section>\n";
  }
}

void WebPages::AppendBrokenId(std::string& out, int link) const {
  out += "broken_";
  out += std::to_string(link + 1);
}

// Each broken link of a node, by its line, with the words its title holds too, where every
// reader reaches them: its mark in the text leads here.
void WebPages::AppendBrokenReasons(std::string& out, const std::vector<BrokenLink>& broken) const {
  if (broken.empty()) return;
  out += "<ul class=\"reasons\" aria-label=\"Broken links\">\n";
  for (const BrokenLink& link : broken) {
    out += "<li id=\"";
    AppendBrokenId(out, link.link);
    out += "\">Broken link on line ";
    out += std::to_string(link.line);
    out += ": No node is named &quot;";
    AppendHtmlText(out, document_.links[link.link].target);
    out += "&quot;.</li>\n";
  }
  out += "</ul>\n";
}

void WebPages::WriteNodePage(int16_t node, HtmlSink& out, HtmlSink* single) const {
  AppendPageStart(out.text, PlainTitle(node), node);
  AppendRows(&out, single, node);
  AppendPageEnd(out.text, node);
  out.Finish();
}

void WebPages::WriteNodeList(HtmlSink& out) const {
  AppendPageStart(out.text, "All nodes", -1);
  AppendPageHeading(out.text, "All nodes");
  if (start_ >= 0) {
    out.text += "<p>Start: ";
    AppendNodeLink(out.text, start_);
    out.text += "</p>\n";
  }
  out.text += "<ul>\n";
  for (int16_t node : pages_) {
    out.text += "<li>";
    AppendNodeLink(out.text, node);
    out.text += "</li>\n";
    out.Boundary();
  }
  out.text += "</ul>\n";
  AppendPageEnd(out.text, -1);
  out.Finish();
}

void WebPages::BeginSinglePage(HtmlSink& out) const {
  AppendPageStart(out.text, "Single page", -1, true);
  AppendPageHeading(out.text, HtmlText(documentTitle_.empty() ? "Single page" : documentTitle_));
  out.text += "<h2 class=\"contents\">Contents</h2>\n<ul class=\"contents\">\n";
  for (int16_t node : pages_) {
    out.text += "<li><a class=\"";
    AppendColourClass(out.text, attr::kLink);
    out.text += "\" href=\"#";
    out.text += Stem(PageName(node));
    out.text += "\">";
    AppendHtmlText(out.text, PlainTitle(node));
    out.text += "</a></li>\n";
    out.Boundary();
  }
  out.text += "</ul>\n";
}

void WebPages::EndSinglePage(HtmlSink& out) const { AppendPageEnd(out.text, -1, true); }

void WebPages::WriteSinglePage(HtmlSink& out) const {
  BeginSinglePage(out);
  for (int16_t node : pages_) AppendRows(nullptr, &out, node);
  EndSinglePage(out);
  out.Finish();
}

std::string WebPages::NodePage(int16_t node) const {
  StringSink sink;
  WriteNodePage(node, sink);
  return sink.whole;
}

std::string WebPages::NodeList() const {
  StringSink sink;
  WriteNodeList(sink);
  return sink.whole;
}

std::string WebPages::SinglePage() const {
  StringSink sink;
  WriteSinglePage(sink);
  return sink.whole;
}

}  // namespace drusel
