#include "author/web_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "author/dump_document.h"
#include "author/html_text.h"
#include "author/page_file_name.h"
#include "page/code_page.h"
#include "page/page_view.h"
#include "page/pc_palette.h"
#include "support/load_text.h"

namespace drusel {
namespace {

using testing::LoadText;

// The text between the first open and the close after it.
std::string Between(std::string_view html, std::string_view open, std::string_view close) {
  const size_t start = html.find(open);
  if (start == std::string_view::npos) return "<missing " + std::string(open) + ">";
  const size_t from = start + open.size();
  return std::string(html.substr(from, html.find(close, from) - from));
}

// What a browser shows of HTML text: tags gone, the character references read back.
std::string ShownText(std::string_view html) {
  std::string out;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      i = html.find('>', i);
      continue;
    }
    if (html[i] == '&') {
      const size_t end = html.find(';', i);
      const std::string_view name = html.substr(i + 1, end - i - 1);
      out += name == "lt"     ? "<"
             : name == "gt"   ? ">"
             : name == "amp"  ? "&"
             : name == "quot" ? "\""
             : name == "#39"  ? "'"
                              : "?";
      i = end;
      continue;
    }
    out += html[i];
  }
  return out;
}

TEST(HtmlTextTest, EscapesAndGlyphs) {
  const struct {
    std::string_view text;
    std::string_view html;
  } kCases[] = {
      {"plain text", "plain text"},
      {"<b>&amp;\"'", "&lt;b&gt;&amp;amp;&quot;&#39;"},
      {"<script>", "&lt;script&gt;"},
      // Control bytes are glyphs, as on the page: a face, the left arrow, a bullet, the house.
      {"\x01\x1b\x07\x7f", "\u263A\u2190\u2022\u2302"},
      // Code page 437 above 0x7F: e acute, a box corner; the non-breaking blank is a blank.
      {"\x82\xc9\xff", "\u00E9\u2554 "},
  };
  for (const auto& c : kCases) EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
}

// A row of a page read back into what each column shows: its character's glyph and its
// attribute, from the colour classes of the spans around it.
struct ShownCell {
  std::string glyph;
  uint8_t attribute;
  bool operator==(const ShownCell&) const = default;
};

uint8_t AttributeOfClasses(std::string_view classes, uint8_t outer) {
  int foreground = -1;
  int background = BackgroundColour(outer);
  for (size_t i = 0; i < kPcPalette.size(); ++i) {
    const std::string name(kPcPalette[i].name);
    if (classes == name || classes.starts_with(name + " ")) foreground = static_cast<int>(i);
    if (classes.ends_with(" on-" + name)) background = static_cast<int>(i);
  }
  if (foreground < 0) foreground = ForegroundColour(outer);
  return static_cast<uint8_t>(background << 4 | foreground);
}

std::vector<ShownCell> ReadRow(std::string_view html) {
  std::vector<ShownCell> row;
  std::vector<uint8_t> open = {attr::kText};
  for (size_t i = 0; i < html.size();) {
    if (html.substr(i, 2) == "</") {
      open.pop_back();
      i = html.find('>', i) + 1;
    } else if (html[i] == '<') {
      const size_t end = html.find('>', i);
      const std::string_view tag = html.substr(i, end - i);
      const size_t classAt = tag.find("class=\"");
      uint8_t attribute = open.back();
      if (classAt != std::string_view::npos && !tag.starts_with("<span class=\"broken\"")) {
        const size_t from = classAt + 7;
        attribute = AttributeOfClasses(tag.substr(from, tag.find('"', from) - from), attribute);
      }
      open.push_back(attribute);
      i = end + 1;
    } else {
      size_t length = 1;
      if (html[i] == '&') {
        length = html.find(';', i) - i + 1;
      } else {
        while (i + length < html.size() &&
               (static_cast<uint8_t>(html[i + length]) & 0xC0) == 0x80) {
          ++length;
        }
      }
      row.push_back({ShownText(html.substr(i, length)), open.back()});
      i += length;
    }
  }
  EXPECT_EQ(open.size(), 1u) << "tags left open in " << html;
  return row;
}

// What the page view shows of a line: each character's glyph in its attribute from the
// line's runs, at most 80, without the trailing blanks.
std::vector<ShownCell> PageRow(const TextLine* line) {
  uint8_t attributes[kScreenColumns];
  std::fill(std::begin(attributes), std::end(attributes), attr::kText);
  DecodeRuns(attributes, line->runs);
  std::string_view text = line->text != nullptr ? line->text : "";
  text = text.substr(0, kScreenColumns);
  while (!text.empty() && Cp437IsBlank(static_cast<uint8_t>(text.back()))) text.remove_suffix(1);
  std::vector<ShownCell> row;
  for (size_t i = 0; i < text.size(); ++i) {
    row.push_back({std::string(Cp437ToUtf8(static_cast<uint8_t>(text[i]))), attributes[i]});
  }
  return row;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

constexpr char kColours[] =
    "@toc Main\n"
    "@node Main \"Colours <&> 'here'\"\n"
    "plain @{b}green@{i}blue @{\"a link\" link Help} still blue@{u} white\n"
    "carried @{b}over the line end\n"
    "still green @{u}then <white> & \"quoted\"\x01\x1b\n"
    "@{i}0123456789012345678901234567890123456789012345678901234567890123456789012"
    "@{\"crossing\" link Help} cut\n"
    "@endnode\n"
    "@node Help\n"
    "Help text.\n"
    "@endnode\n";

TEST(WebPagesTest, EachCharacterInItsColourFromTheRuns) {
  auto loaded = LoadText(kColours);
  const Document& document = loaded->document;
  const WebPages pages(document);
  const std::string page = pages.NodePage(0);
  const std::vector<std::string> rows = Split(Between(page, "<pre>\n", "</pre>"));
  const TextLine* line = document.nodes[0].firstLine;
  ASSERT_EQ(rows.size(), 4u) << page;
  for (const std::string& row : rows) {
    EXPECT_EQ(ReadRow(row), PageRow(line)) << row;
    line = line->next;
  }
  // The title row in the title colour, centred as on the page.
  const std::vector<ShownCell> title = ReadRow(Between(page, "<h1>", "</h1>"));
  ASSERT_EQ(title.size(), 31u + 18u);
  EXPECT_EQ(title[31], (ShownCell{"C", attr::kTitle}));
  EXPECT_EQ(title.back(), (ShownCell{"'", attr::kTitle}));
}

TEST(WebPagesTest, LinksLeadToTheirTargetsPageOrAreMarkedBroken) {
  auto loaded = LoadText(
      "@node Main\n"
      "@{\"help\" link Help} @{\"lost\" link Nowhere<&>} @{\"twin\" link Twin} @{\"\" link Help}\n"
      "@endnode\n"
      "@node Help\nHelp.\n@endnode\n"
      "@node Twin \"first\"\nOne.\n@endnode\n"
      "@node Twin \"second\"\nTwo.\n@endnode\n");
  const WebPages pages(loaded->document);
  const std::string row = Between(pages.NodePage(0), "<pre>\n", "\n</pre>");
  EXPECT_EQ(row,
            "<a href=\"~~Help.html\"><span class=\"light-cyan\">help</span></a> "
            "<span class=\"broken\" title=\"No node is named &quot;Nowhere&lt;&amp;&gt;&quot;\">"
            "<span class=\"light-cyan\">lost</span></span> "
            "<a href=\"~~Twin.html\"><span class=\"light-cyan\">twin</span></a>");
  // The second Twin has no page: the first is the one every link reaches.
  EXPECT_EQ(pages.PageName(2), "~~Twin.html");
  EXPECT_EQ(pages.PageName(3), "");
  const std::string index = pages.IndexPage();
  EXPECT_NE(index.find("<li><a class=\"light-cyan\" href=\"~~Twin.html\">first</a></li>"),
            std::string::npos);
  EXPECT_EQ(index.find("second"), std::string::npos);
}

TEST(WebPagesTest, HeadAndHeaderRow) {
  auto loaded = LoadText(kColours);
  const WebPages pages(loaded->document);
  const std::string page = pages.NodePage(1);
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"))
      << page;
  EXPECT_EQ(Between(page, "<title>", "</title>"), "Help");
  EXPECT_EQ(Between(pages.NodePage(0), "<title>", "</title>"),
            "Colours &lt;&amp;&gt; &#39;here&#39;");
  EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"drusel.css\">"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Start and Contents are there (both Main), Index is not (not named).
  EXPECT_EQ(ShownText(Between(page, "<nav>", "</nav>")), "  Start  Contents  All nodes");
  const std::string nav = Between(page, "<nav>", "</nav>");
  EXPECT_NE(nav.find("href=\"~~Main.html\""), std::string::npos);
  EXPECT_NE(nav.find("href=\"index.html\""), std::string::npos);

  // An index name no node bears and no Main: only the way in.
  auto bare = LoadText("@index Gone\n@node Other \"\"\nText.\n@endnode\n");
  const WebPages barePages(bare->document);
  const std::string other = barePages.NodePage(0);
  EXPECT_EQ(ShownText(Between(other, "<nav>", "</nav>")), "  All nodes");
  EXPECT_EQ(Between(other, "<title>", "</title>"), "Other");
}

TEST(WebPagesTest, IndexLeadsToMainFirstThenEveryNode) {
  auto loaded = LoadText(
      "@node First \"One & only\"\n@endnode\n@node Main \"Welcome\"\n@endnode\n"
      "@node Last\n@endnode\n");
  const std::string index = WebPages(loaded->document).IndexPage();
  EXPECT_EQ(Between(index, "<title>", "</title>"), "Welcome");
  EXPECT_EQ(Between(index, "</h1>\n", "</main>"),
            "<p>Start: <a class=\"light-cyan\" href=\"~~Main.html\">Welcome</a></p>\n"
            "<ul>\n"
            "<li><a class=\"light-cyan\" href=\"~~First.html\">One &amp; only</a></li>\n"
            "<li><a class=\"light-cyan\" href=\"~~Main.html\">Welcome</a></li>\n"
            "<li><a class=\"light-cyan\" href=\"~~Last.html\">Last</a></li>\n"
            "</ul>\n");
}

// The page's text is the node's page as --dump prints it, line for line, for every node of
// documents whose nodes run past one page, run on into the next node, start with an empty
// line or have no line at all.
TEST(WebPagesTest, PageTextIsWhatTheBrowserShows) {
  std::string longNode = "@node Long\n";
  for (int i = 0; i < 300; ++i) longNode += "line " + std::to_string(i) + " @{b}x@{u}\n";
  longNode += "@endnode\n";
  for (const std::string& text :
       {std::string(kColours), longNode,
        std::string("@node Open\n\nfirst line empty\n@node Next\n  indented\t<tab>\n@endnode\n"
                    "@node Empty\n@endnode\n")}) {
    auto loaded = LoadText(text);
    const Document& document = loaded->document;
    const WebPages pages(document);
    for (int16_t i = 0; i < document.nodeCount; ++i) {
      const std::string page = pages.NodePage(i);
      const std::string shown = ShownText(Between(page, "<h1>", "</h1>")) + "\n" +
                                ShownText(Between(page, "<pre>\n", "</pre>"));
      EXPECT_EQ(shown, DumpNode(document, i, Charset::kUtf8)) << document.nodes[i].name;
    }
  }
}

TEST(WebPagesTest, StyleSheetHasEveryPaletteColour) {
  const std::string css = StyleSheet();
  EXPECT_NE(css.find(".light-cyan { color: #55FFFF; }"), std::string::npos) << css;
  EXPECT_NE(css.find(".brown { color: #AA5500; }"), std::string::npos);
  EXPECT_NE(css.find(".on-red { background-color: #AA0000; }"), std::string::npos);
  EXPECT_NE(css.find("html, body { background: #0000AA; }"), std::string::npos);
  for (const PcColour& colour : kPcPalette) {
    EXPECT_NE(css.find("." + std::string(colour.name) + " {"), std::string::npos) << colour.name;
  }
}

}  // namespace
}  // namespace drusel
