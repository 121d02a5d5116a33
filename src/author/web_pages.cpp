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
#include "document/linking_nodes.h"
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

// The contrast WCAG asks of text and its background.
constexpr double kReadableContrast = 4.5;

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
uint32_t ReadableOn(uint32_t foreground, uint32_t background) {
  constexpr int kSteps = 32;
  for (int step = 0; step <= kSteps; ++step) {
    for (uint32_t end : {0xFFFFFFu, 0x000000u}) {
      const uint32_t colour = Blend(foreground, end, step, kSteps);
      if (ContrastRatio(colour, background) >= kReadableContrast) return colour;
    }
  }
  return Luminance(background) > 0.18 ? 0x000000 : 0xFFFFFF;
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

void WebPages::AppendPageStart(std::string& out, std::string_view title, int16_t node) const {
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
    out += PageName(target);
    out += "\">\n";
  };
  if (node >= 0) {
    relation("prev", Neighbour(node, -1));
    relation("next", Neighbour(node, +1));
  }
  relation("start", start_);
  relation("contents", contents_);
  relation("index", index_);
  out += "</head>\n<body>\n";
  AppendNav(out, node, "Reading order");
  out += "<main>\n";
}

// The row of links to the pages around this one, as the header row leads to the pages its
// keys open: the previous and the next node in document order, the start, the contents and
// the index node, and the export's own pages.
void WebPages::AppendNav(std::string& out, int16_t node, const char* label) const {
  out += "<nav aria-label=\"";
  out += label;
  out += "\">";
  bool first = true;
  auto link = [&](std::string_view href, const char* rel, const char* text, bool current) {
    if (!first) out += ' ';
    first = false;
    out += "<a href=\"";
    out += href;
    out += '"';
    if (rel != nullptr) {
      out += " rel=\"";
      out += rel;
      out += '"';
    }
    if (current) out += " aria-current=\"page\"";
    out += '>';
    out += text;
    out += "</a>";
  };
  auto nodeLink = [&](int16_t target, const char* rel, const char* text) {
    if (target >= 0) link(PageName(target), rel, text, target == node);
  };
  if (node >= 0) {
    nodeLink(Neighbour(node, -1), "prev", "Previous");
    nodeLink(Neighbour(node, +1), "next", "Next");
  }
  nodeLink(start_, nullptr, "Start");
  nodeLink(contents_, nullptr, "Contents");
  nodeLink(index_, nullptr, "Index");
  link(kNodeListName, nullptr, "All nodes", false);
  link(kWordIndexName, nullptr, "Words", false);
  link(kSinglePageName, nullptr, "Single page", false);
  out += "</nav>\n";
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

void WebPages::AppendPageEnd(std::string& out, int16_t node) const {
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
  AppendNav(out, node, "Reading order, again");
  out += "</footer>\n</body>\n</html>\n";
}

// One row as the page shows it, its first length cells: a span for each run of characters
// in a colour other than the one around them, and each link's characters inside an <a> to
// its target's page, in the link's colour, or inside a span marked broken when no node
// bears the target.
void WebPages::AppendRow(std::string& out, const TextLine* line, const Cell* cells,
                         int length) const {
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
    out += linkTargets_[static_cast<size_t>(openLink)] >= 0 ? "</a>" : "</span>";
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
          out += PageName(target);
          out += '"';
          if (attribute != attr::kText) {
            out += " class=\"";
            AppendColourClass(out, attribute);
            out += '"';
          }
          out += '>';
        } else {
          out += "<span class=\"broken ";
          AppendColourClass(out, attribute);
          out += "\" title=\"No node is named &quot;";
          AppendHtmlText(out, document_.links[link].target);
          out += "&quot;\">";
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
// the id of the page's name, without the .html. Each row is made once for both and handed
// on as it is made.
void WebPages::AppendRows(HtmlSink* page, HtmlSink* single, int16_t node) const {
  std::string row;
  long number = 1;
  ForEachNodeRow(document_, node, [&](const TextLine* line, const Cell* cells) {
    int length = kScreenColumns;
    while (length > 0 && Cp437IsBlank(cells[length - 1].character)) --length;
    int blanks = 0;
    while (blanks < length && Cp437IsBlank(cells[blanks].character)) ++blanks;
    row.clear();
    if (line == nullptr) {
      AppendRow(row, nullptr, cells + blanks, length - blanks);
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
    AppendRow(row, line, cells, length);
    if (page != nullptr) {
      AppendLineStart(page->text, number, blanks);
      page->text += row;
      page->text += "</span>\n";
      page->Boundary();
    }
    if (single != nullptr) {
      AppendLineStart(single->text, 0, blanks);
      single->text += row;
      single->text += "</span>\n";
      single->Boundary();
    }
  });
  if (page != nullptr) page->text += "</pre>\n";
  if (single != nullptr) single->text += "</pre>\n</section>\n";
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
  AppendPageStart(out.text, "Single page", -1);
  out.text += "<h1 class=\"";
  AppendColourClass(out.text, attr::kTitle);
  out.text += "\">";
  AppendHtmlText(out.text, documentTitle_.empty() ? "Single page" : documentTitle_);
  out.text += "</h1>\n";
}

void WebPages::EndSinglePage(HtmlSink& out) const { AppendPageEnd(out.text, -1); }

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

std::string StyleSheet() {
  const uint32_t text = Rgb(ForegroundColour(attr::kText));
  const uint32_t page = Rgb(kPageBackground);
  const uint32_t selectedText = Rgb(ForegroundColour(attr::kSelectedLink));
  const uint32_t selectedBack = Rgb(BackgroundColour(attr::kSelectedLink));
  const uint32_t focus = 0xFFFF55;  // yellow: stands out on blue and on every link colour
  std::string out =
      "/* The pages of a drusel document: the 80-column page in the PC's colours. Where 80\n"
      "   columns do not fit, each line wraps and goes on indented under itself. */\n"
      "html, body {";
  AppendColour(out, " background", page);
  out += " }\nbody {";
  AppendColour(out, " color", text);
  out +=
      " margin: 0 auto; padding: 1rem; max-width: 80ch;\n"
      "  font-family: \"DejaVu Sans Mono\", \"Cascadia Mono\", Consolas, monospace;"
      " font-size: 1rem; line-height: 1.25; }\n"
      "@media (max-width: 30rem) { body { padding: 0.5rem; } }\n"
      "nav { display: flex; flex-wrap: wrap; gap: 0 2ch; margin: 0 0 1.25em; }\n"
      "footer nav { margin: 1.25em 0 0; }\n"
      "footer p { margin: 1.25em 0 0; }\n"
      "h1, h2, pre { margin: 0; font: inherit; white-space: pre-wrap;"
      " overflow-wrap: anywhere; }\n"
      "h1, h2 { text-align: center; margin-bottom: 1.25em; }\n"
      "section + section { margin-top: 2.5em; }\n"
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
      "dl { margin: 0; }\n"
      "dd { margin: 0 0 0.5em 2ch; }\n"
      "a { color: inherit; text-decoration: underline; text-underline-offset: 0.2em; }\n"
      "a:hover, a:focus, a:hover span, a:focus span {";
  AppendColour(out, " color", selectedText);
  AppendColour(out, " background-color", selectedBack);
  out += " }\na:focus-visible, :target {";
  out += " outline: 0.15rem solid ";
  AppendHex(out, focus);
  out +=
      "; outline-offset: 0.1rem; }\n"
      ".broken { text-decoration: underline wavy; cursor: help; }\n";
  for (size_t i = 0; i < kPcPalette.size(); ++i) {
    out += '.';
    out += kPcPalette[i].name;
    out += " {";
    AppendColour(out, " color", kPcPalette[i].rgb);
    out += " }\n";
  }
  for (size_t i = 0; i < kPcPalette.size() / 2; ++i) {
    out += ".on-";
    out += kPcPalette[i].name;
    out += " {";
    AppendColour(out, " background-color", kPcPalette[i].rgb);
    out += " }\n";
  }

  // For a reader who asks for more contrast, every colour that reads poorly on its
  // background moves towards white or black until it reads. A colour that moves on the
  // page's blue gets its own pair on every other background too, since the class alone
  // would carry the moved colour there.
  out += "@media (prefers-contrast: more) {\n";
  for (size_t fg = 0; fg < kPcPalette.size(); ++fg) {
    const uint32_t colour = kPcPalette[fg].rgb;
    const bool moves = ContrastRatio(colour, page) < kReadableContrast;
    if (moves) {
      out += "  .";
      out += kPcPalette[fg].name;
      out += " {";
      AppendColour(out, " color", ReadableOn(colour, page));
      out += " }\n";
    }
    for (size_t bg = 0; bg < kPcPalette.size() / 2; ++bg) {
      if (static_cast<int>(bg) == kPageBackground) continue;
      const uint32_t back = kPcPalette[bg].rgb;
      if (!moves && ContrastRatio(colour, back) >= kReadableContrast) continue;
      out += "  .";
      out += kPcPalette[fg].name;
      out += ".on-";
      out += kPcPalette[bg].name;
      out += " {";
      AppendColour(out, " color", ReadableOn(colour, back));
      out += " }\n";
    }
  }
  out +=
      "}\n"
      "@media print {\n"
      "  html, body, body * { color: #000000 !important; background: #FFFFFF !important; }\n"
      "  body { max-width: none; padding: 0; }\n"
      "  nav { display: none; }\n"
      "  a, a span { text-decoration: underline; }\n"
      "}\n";
  return out;
}

}  // namespace drusel
