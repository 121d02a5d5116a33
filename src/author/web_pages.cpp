#include "author/web_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "author/html_text.h"
#include "author/node_names.h"
#include "author/page_file_name.h"
#include "document/attributes.h"
#include "page/code_page.h"
#include "page/node_rows.h"
#include "page/pc_palette.h"

namespace drusel {

namespace {

// The class of the colours of an attribute; the page's own colours (plain text) need none.
void AppendColourClass(std::string& out, uint8_t attribute) {
  out += kPcPalette[static_cast<size_t>(ForegroundColour(attribute))].name;
  if (BackgroundColour(attribute) != BackgroundColour(attr::kText)) {
    out += " on-";
    out += kPcPalette[static_cast<size_t>(BackgroundColour(attribute))].name;
  }
}

void AppendColour(std::string& out, const char* property, int colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(kPcPalette[colour].rgb));
  out += property;
  out += ": ";
  out += hex;
  out += ';';
}

void AppendLink(std::string& out, std::string_view href, char key, std::string_view rest) {
  out += "  <a href=\"";
  out += href;
  out += "\"><span class=\"";
  AppendColourClass(out, attr::kHeaderKey);
  out += "\">";
  out += key;
  out += "</span>";
  out += rest;
  out += "</a>";
}

constexpr std::string_view kEnd = "</main>\n</body>\n</html>\n";

}  // namespace

WebPages::WebPages(const Document& document) : document_(document) {
  const NodeNames names(document);
  pageNames_.resize(static_cast<size_t>(document.nodeCount));
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    const char* name = document.nodes[i].name;
    if (names.Find(name) == i) pageNames_[static_cast<size_t>(i)] = PageFileName(name);
  }

  const int linkTotal = document.linkCount;
  linkTargets_.resize(static_cast<size_t>(linkTotal));
  const int32_t lines = document.tail != nullptr ? document.tail->number + 1 : 0;
  firstLinkOnLine_.assign(static_cast<size_t>(lines), -1);
  for (int i = 0; i < linkTotal; ++i) {
    const LinkEntry& link = document.links[i];
    linkTargets_[static_cast<size_t>(i)] = static_cast<int16_t>(names.Find(link.target));
    int& first = firstLinkOnLine_[static_cast<size_t>(link.line->number)];
    if (first < 0) first = i;
  }

  start_ = static_cast<int16_t>(names.Find(kDefaultStartNode));
  // A name that no directive gave names no node, even where a node has the empty name.
  if (document.contentsNodeName[0] != '\0') {
    contents_ = static_cast<int16_t>(names.Find(document.contentsNodeName));
  }
  if (document.indexNodeName[0] != '\0') {
    index_ = static_cast<int16_t>(names.Find(document.indexNodeName));
  }
}

std::string WebPages::PlainTitle(int16_t node) const {
  std::string_view title = document_.nodes[node].title;
  while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  return std::string(title.empty() ? std::string_view(document_.nodes[node].name) : title);
}

void WebPages::AppendHead(std::string& out, const std::string& title) const {
  out +=
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  AppendHtmlText(out, title);
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  out += kStyleSheetName;
  out += "\">\n</head>\n<body>\n";
}

// Like the browser's header row: the words of the keys, each with its first letter in the
// key colour, here links to the pages the keys open.
void WebPages::AppendHeaderRow(std::string& out) const {
  out += "<nav>";
  if (start_ >= 0) AppendLink(out, PageName(start_), 'S', "tart");
  if (contents_ >= 0) AppendLink(out, PageName(contents_), 'C', "ontents");
  if (index_ >= 0) AppendLink(out, PageName(index_), 'I', "ndex");
  AppendLink(out, kIndexPageName, 'A', "ll nodes");
  out += "</nav>\n";
}

// One row as the page shows it, without its trailing blanks: a span for each run of
// characters in a colour other than the page's, and each link's characters inside an <a>
// to its target's page, or inside a span marked broken when no node bears the target.
void WebPages::AppendRow(std::string& out, const TextLine* line, const Cell* cells) const {
  int length = kScreenColumns;
  while (length > 0 && Cp437IsBlank(cells[length - 1].character)) --length;

  // The link of each column, -1 outside every link; most lines have none.
  int linkOf[kScreenColumns];
  const int firstLink = line != nullptr ? firstLinkOnLine_[static_cast<size_t>(line->number)] : -1;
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
  uint8_t openAttribute = attr::kText;
  auto closeSpan = [&] {
    if (openAttribute != attr::kText) out += "</span>";
    openAttribute = attr::kText;
  };
  auto closeLink = [&] {
    if (openLink < 0) return;
    out += linkTargets_[static_cast<size_t>(openLink)] >= 0 ? "</a>" : "</span>";
    openLink = -1;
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
          out += "\">";
        } else {
          out += "<span class=\"broken\" title=\"No node is named &quot;";
          AppendHtmlText(out, document_.links[link].target);
          out += "&quot;\">";
        }
        openLink = link;
      }
    }
    if (attribute != openAttribute) {
      closeSpan();
      if (attribute != attr::kText) {
        out += "<span class=\"";
        AppendColourClass(out, attribute);
        out += "\">";
        openAttribute = attribute;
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

std::string WebPages::NodePage(int16_t node) const {
  std::string out;
  out.reserve(16384);
  AppendHead(out, PlainTitle(node));
  AppendHeaderRow(out);
  out += "<main>\n";
  ForEachNodeRow(document_, node, [&](const TextLine* line, const Cell* cells) {
    if (line == nullptr) {
      // The title row. A line break right after <pre> is not part of its text; this one
      // keeps an empty first line of the node.
      out += "<h1>";
      AppendRow(out, nullptr, cells);
      out += "</h1>\n<pre>\n";
      return;
    }
    AppendRow(out, line, cells);
    out += '\n';
  });
  out += "</pre>\n";
  out += kEnd;
  return out;
}

std::string WebPages::IndexPage() const {
  std::string out;
  const std::string heading = start_ >= 0 ? PlainTitle(start_) : std::string("All nodes");
  AppendHead(out, heading);
  AppendHeaderRow(out);
  out += "<main>\n<h1 class=\"";
  AppendColourClass(out, attr::kTitle);
  out += "\">";
  AppendHtmlText(out, heading);
  out += "</h1>\n";
  // Each node's title in the link colour, leading to its page.
  auto appendLink = [&](int16_t node) {
    out += "<a class=\"";
    AppendColourClass(out, attr::kLink);
    out += "\" href=\"";
    out += PageName(node);
    out += "\">";
    AppendHtmlText(out, PlainTitle(node));
    out += "</a>";
  };
  if (start_ >= 0) {
    out += "<p>Start: ";
    appendLink(start_);
    out += "</p>\n";
  }
  out += "<ul>\n";
  for (int16_t i = 0; i < document_.nodeCount; ++i) {
    if (PageName(i).empty()) continue;
    out += "<li>";
    appendLink(i);
    out += "</li>\n";
  }
  out += "</ul>\n";
  out += kEnd;
  return out;
}

std::string StyleSheet() {
  const int text = ForegroundColour(attr::kText);
  const int page = BackgroundColour(attr::kText);
  std::string out =
      "/* The pages of a drusel document: the 80-column page in the PC's colours. */\n"
      "html, body {";
  AppendColour(out, " background", page);
  out += " }\nbody {";
  AppendColour(out, " color", text);
  out +=
      " margin: 0 auto; padding: 1em; max-width: 80ch;\n"
      "  font-family: \"DejaVu Sans Mono\", \"Cascadia Mono\", Consolas, monospace;"
      " font-size: 16px; line-height: 1.2; }\n"
      "nav, h1, pre { margin: 0; font: inherit; white-space: pre; overflow-x: auto; }\n"
      "h1 { margin-bottom: 1.2em; }\n"
      "ul { list-style: none; padding-left: 2ch; }\n"
      "a { color: inherit; text-decoration: none; }\n"
      "a:hover, a:focus, a:hover span, a:focus span {";
  AppendColour(out, " color", ForegroundColour(attr::kSelectedLink));
  AppendColour(out, " background-color", BackgroundColour(attr::kSelectedLink));
  out += " outline: none; }\n.broken { text-decoration: underline wavy; cursor: help; }\n";
  for (size_t i = 0; i < kPcPalette.size(); ++i) {
    out += '.';
    out += kPcPalette[i].name;
    out += " {";
    AppendColour(out, " color", static_cast<int>(i));
    out += " }\n";
  }
  for (size_t i = 0; i < kPcPalette.size() / 2; ++i) {
    out += ".on-";
    out += kPcPalette[i].name;
    out += " {";
    AppendColour(out, " background-color", static_cast<int>(i));
    out += " }\n";
  }
  return out;
}

}  // namespace drusel
