#include "author/web_pages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "author/html_text.h"
#include "author/node_names.h"
#include "author/page_file_name.h"
#include "document/attributes.h"
#include "document/node_lines.h"
#include "document/node_title.h"
#include "page/code_page.h"
#include "page/node_rows.h"
#include "page/pc_palette.h"

namespace drusel {

namespace {

// A wrapped line goes on under its own first character, two columns further in; lines that
// begin with more blanks than this are wrapped as if they began with this many, so that a
// narrow screen keeps room for their text.
constexpr int kDeepestIndent = 20;
constexpr int kWrapIndent = 2;

// The contrast WCAG asks of text and its background, and what it asks for a reader who
// wants more.
constexpr double kReadableContrast = 4.5;
constexpr double kMoreContrast = 7.0;

constexpr int kPageBackground = BackgroundColour(attr::kText);

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendHex(std::string& out, uint32_t rgb) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(rgb));
  out += hex;
}

void AppendColour(std::string& out, const char* property, uint32_t rgb) {
  out += property;
  out += ": ";
  AppendHex(out, rgb);
  out += ';';
}

uint32_t Rgb(int colour) { return kPcPalette[static_cast<size_t>(colour)].rgb; }

// The linear light of each value of a colour channel, worked out once: the style sheet asks
// for the contrast of some thousands of colours.
struct LinearChannels {
  std::array<double, 256> linear{};
  LinearChannels() {
    for (size_t value = 0; value < linear.size(); ++value) {
      const double c = static_cast<double>(value) / 255.0;
      linear[value] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
  }
};

double Luminance(uint32_t rgb) {
  static const LinearChannels kChannels;
  auto channel = [](uint32_t value) { return kChannels.linear[value & 0xFF]; };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

uint32_t Blend(uint32_t from, uint32_t to, int step, int steps) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    out |= static_cast<uint32_t>(a + (b - a) * step / steps) << shift;
  }
  return out;
}

// The colour nearest to foreground, on the way to white or to black, that reads on
// background; foreground itself when it already does.
uint32_t ReadableOn(uint32_t foreground, uint32_t background, double contrast) {
  constexpr int kSteps = 32;
  for (int step = 0; step <= kSteps; ++step) {
    for (uint32_t end : {0xFFFFFFu, 0x000000u}) {
      const uint32_t colour = Blend(foreground, end, step, kSteps);
      if (ContrastRatio(colour, background) >= contrast) return colour;
    }
  }
  return ContrastRatio(0x000000, background) > ContrastRatio(0xFFFFFF, background) ? 0x000000
                                                                                   : 0xFFFFFF;
}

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

double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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

  // Where each page stops, as the page view decides it: at the record that closes a node or
  // at the end. A page that reaches the next node's first line stops where that one does.
  ranges_.resize(nodeCount);
  for (int i = document.nodeCount - 1; i >= 0; --i) {
    const TextLine* line = document.nodes[i].firstLine;
    const TextLine* nextFirst =
        i + 1 < document.nodeCount ? document.nodes[i + 1].firstLine : nullptr;
    LineRange& range = ranges_[static_cast<size_t>(i)];
    range.first = line->Number();
    while (!ClosesNode(line) && line != nextFirst) line = line->Next();
    range.end = line == nextFirst && !ClosesNode(line) ? ranges_[static_cast<size_t>(i + 1)].end
                                                       : line->Number();
  }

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

  // The nodes whose page shows a link to each page, each once, in document order. The links
  // are stored in the order of their lines.
  linkedFrom_.resize(nodeCount);
  for (int16_t page : pages_) {
    const LineRange& range = ranges_[static_cast<size_t>(page)];
    const LinkEntry* begin = document.links;
    const LinkEntry* end = document.links + linkTotal;
    const LinkEntry* link = std::lower_bound(
        begin, end, range.first,
        [](const LinkEntry& entry, int32_t number) { return entry.line->Number() < number; });
    for (; link != end && link->line->Number() < range.end; ++link) {
      const int16_t target = linkTargets_[static_cast<size_t>(link - begin)];
      if (target < 0 || target == page) continue;
      std::vector<int16_t>& from = linkedFrom_[static_cast<size_t>(target)];
      if (from.empty() || from.back() != page) from.push_back(page);
    }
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
  std::vector<BrokenLink> broken;
  std::vector<int> brokenOnLine;
  long number = 1;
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
    brokenOnLine.clear();
    AppendRow(row, line, cells, length, false, &brokenOnLine);
    for (int link : brokenOnLine) broken.push_back({link, number});
    const bool hasLinks = firstLinkOnLine_[static_cast<size_t>(line->Number())] >= 0;
    if (single != nullptr && hasLinks) {
      singleRow.clear();
      AppendRow(singleRow, line, cells, length, true, nullptr);
    }
    if (page != nullptr) {
      AppendLineStart(page->text, number, blanks);
      page->text += row;
      page->text += "</span>\n";
      page->Boundary();
    }
    if (single != nullptr) {
      AppendLineStart(single->text, 0, blanks);
      single->text += hasLinks ? singleRow : row;
      single->text += "</span>\n";
      single->Boundary();
    }
  });
  if (page != nullptr) {
    page->text += "</pre>\n";
    AppendBrokenReasons(page->text, broken);
  }
  if (single != nullptr) {
    single->text += "</pre>\n";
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
  out.text += "<h1 class=\"";
  AppendColourClass(out.text, attr::kTitle);
  out.text += "\">All nodes</h1>\n";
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
  out.text += "<h1 class=\"";
  AppendColourClass(out.text, attr::kTitle);
  out.text += "\">";
  AppendHtmlText(out.text, documentTitle_.empty() ? "Single page" : documentTitle_);
  out.text += "</h1>\n<h2 class=\"contents\">Contents</h2>\n<ul class=\"contents\">\n";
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

namespace {

// The backgrounds the pages use: each of the palette's, or, where even white or black
// would not reach contrast on it, the same hue made darker until white does.
std::array<uint32_t, kPcPalette.size() / 2> Backgrounds(double contrast) {
  std::array<uint32_t, kPcPalette.size() / 2> backs{};
  for (size_t bg = 0; bg < backs.size(); ++bg) {
    uint32_t back = kPcPalette[bg].rgb;
    constexpr int kSteps = 64;
    for (int step = 1; step <= kSteps && ContrastRatio(back, 0xFFFFFF) < contrast &&
                       ContrastRatio(back, 0x000000) < contrast;
         ++step) {
      back = Blend(kPcPalette[bg].rgb, 0x000000, step, kSteps);
    }
    backs[bg] = back;
  }
  return backs;
}

// The backgrounds that had to move, every colour class, each moved as far as it takes to
// reach contrast on the page's blue, and each pair of a foreground and one of the other
// backgrounds where the colour that reads there is not the class's.
void AppendReadableColours(std::string& out, double contrast, const char* indent) {
  const uint32_t page = Rgb(kPageBackground);
  const auto backs = Backgrounds(contrast);
  for (size_t bg = 0; bg < backs.size(); ++bg) {
    if (backs[bg] == kPcPalette[bg].rgb) continue;
    out += indent;
    out += ".on-";
    out += kPcPalette[bg].name;
    out += " {";
    AppendColour(out, " background-color", backs[bg]);
    out += " }\n";
  }
  for (size_t fg = 0; fg < kPcPalette.size(); ++fg) {
    const uint32_t onPage = ReadableOn(kPcPalette[fg].rgb, page, contrast);
    out += indent;
    out += '.';
    out += kPcPalette[fg].name;
    out += " {";
    AppendColour(out, " color", onPage);
    out += " }\n";
    for (size_t bg = 0; bg < backs.size(); ++bg) {
      if (static_cast<int>(bg) == kPageBackground) continue;
      const uint32_t colour = ReadableOn(kPcPalette[fg].rgb, backs[bg], contrast);
      if (colour == onPage) continue;
      out += indent;
      out += '.';
      out += kPcPalette[fg].name;
      out += ".on-";
      out += kPcPalette[bg].name;
      out += " {";
      AppendColour(out, " color", colour);
      out += " }\n";
    }
  }
}

}  // namespace

std::string StyleSheet() {
  const uint32_t text = Rgb(ForegroundColour(attr::kText));
  const uint32_t page = Rgb(kPageBackground);
  const uint32_t selectedText = Rgb(ForegroundColour(attr::kSelectedLink));
  const uint32_t selectedBack = Rgb(BackgroundColour(attr::kSelectedLink));
  const uint32_t focus = 0xFFFF55;  // yellow: stands out on blue and on every link colour
  std::string out =
      "/* The pages of a drusel document: the 80-column page in the PC's colours, each moved\n"
      "   in lightness, keeping its hue, until it reads on its background. Where 80 columns\n"
      "   do not fit, each line wraps and goes on indented under itself. */\n"
      ":root { color-scheme: dark; }\n"
      "html, body {";
  AppendColour(out, " background", page);
  out += " }\nbody {";
  AppendColour(out, " color", text);
  out +=
      " margin: 0 auto; padding: 1rem; max-width: 80ch;\n"
      "  font-family: \"DejaVu Sans Mono\", \"Cascadia Mono\", Consolas, monospace;"
      " font-size: 1rem; line-height: 1.25; overflow-wrap: anywhere; }\n"
      "@media (max-width: 30rem) { body { padding: 0.5rem; } }\n"
      "nav { display: flex; flex-wrap: wrap; gap: 0.25rem 2ch; margin: 0 0 1.25em; }\n"
      "nav .ways { display: flex; flex-wrap: wrap; gap: 0.25rem 2ch; flex-basis: 100%; }\n"
      ".absent { font-style: italic; }\n"
      "footer nav { margin: 1.25em 0 0; }\n"
      "footer p { margin: 1.25em 0 0; }\n"
      "pre { margin: 0; font: inherit; white-space: pre-wrap; overflow-wrap: anywhere; }\n"
      "h1, h2 { margin: 0 0 0.8em; font-family: inherit; font-weight: bold; line-height: 1.25;"
      " white-space: pre-wrap; overflow-wrap: anywhere; }\n"
      "h1 { font-size: 1.5rem; text-align: center; }\n"
      "h2 { font-size: 1.25rem; }\n"
      "section > h2 { text-align: center; }\n"
      "section { margin-top: 2.5em; }\n"
      "pre > span { display: inline-block; width: 100%; box-sizing: border-box;"
      " vertical-align: top;\n";
  out += "  padding-left: " + std::to_string(kWrapIndent) + "ch; text-indent: -" +
         std::to_string(kWrapIndent) + "ch; }\n";
  for (int blanks = 1; blanks <= kDeepestIndent; ++blanks) {
    const std::string indent = std::to_string(blanks + kWrapIndent);
    out += ".i" + std::to_string(blanks) + " { padding-left: " + indent + "ch; text-indent: -" +
           indent + "ch; }\n";
  }
  out +=
      "ul { list-style: none; padding-left: 2ch; }\n"
      "ul.reasons { margin: 1.25em 0 0; }\n"
      "dl { margin: 0; }\n"
      "dd { margin: 0 0 0.5em 2ch; }\n"
      "a { color: inherit; text-decoration: underline; text-underline-offset: 0.2em; }\n"
      "/* Outside the text, every link is a target of at least 24 by 24 pixels at the usual font "
      "size. */\n"
      "a:not(pre a) { display: inline-block; min-width: 1.5rem; min-height: 1.5rem;"
      " line-height: 1.5rem; text-align: center; text-indent: 0; }\n"
      "nav a, nav .absent { text-align: left; }\n"
      ".skip { position: absolute; left: 0.5rem; top: -10rem; padding: 0 0.5ch; }\n"
      ".skip:focus { top: 0.5rem; z-index: 1; }\n"
      "a:hover, a:focus, a:hover span, a:focus span {";
  AppendColour(out, " color", selectedText);
  out.insert(out.size() - 1, " !important");
  AppendColour(out, " background-color", selectedBack);
  out.insert(out.size() - 1, " !important");
  out += " }\na:focus-visible, :target {";
  out += " outline: 0.15rem solid ";
  AppendHex(out, focus);
  out +=
      "; outline-offset: 0.1rem; }\n"
      ".broken { text-decoration: underline wavy; text-decoration-thickness: 0.1em; cursor: help; "
      "}\n";
  for (size_t i = 0; i < kPcPalette.size() / 2; ++i) {
    out += ".on-";
    out += kPcPalette[i].name;
    out += " {";
    AppendColour(out, " background-color", kPcPalette[i].rgb);
    out += " }\n";
  }
  AppendReadableColours(out, kReadableContrast, "");
  // For a reader who asks for more contrast, every colour moves further.
  out += "@media (prefers-contrast: more) {\n";
  AppendReadableColours(out, kMoreContrast, "  ");
  out +=
      "}\n"
      "@media print {\n"
      "  html, body, body * { color: #000000 !important; background: #FFFFFF !important; }\n"
      "  body { max-width: none; padding: 0; }\n"
      "  nav, .skip, .keys { display: none; }\n"
      "  a, a span { text-decoration: underline; }\n"
      "}\n";
  return out;
}

}  // namespace drusel
