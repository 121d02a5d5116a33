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
  int foreground = ForegroundColour(outer);
  int background = BackgroundColour(outer);
  while (!classes.empty()) {
    const size_t space = classes.find(' ');
    const std::string_view name = classes.substr(0, space);
    classes = space == std::string_view::npos ? "" : classes.substr(space + 1);
    for (size_t i = 0; i < kPcPalette.size(); ++i) {
      if (name == kPcPalette[i].name) foreground = static_cast<int>(i);
      if (name == "on-" + std::string(kPcPalette[i].name)) background = static_cast<int>(i);
    }
  }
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
      if (classAt != std::string_view::npos) {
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
  DecodeRuns(attributes, line->Runs());
  std::string_view text = line->HasText() ? line->Text() : "";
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
// The rows of a page's <pre>, each without the span that holds the line: the line's number
// (from its id, 0 where it has none), the class of its indent and the class of the
// paragraph or block it begins ("" on a line that goes on in the one above).
struct PageLine {
  int number;
  std::string indent;
  std::string html;
  std::string group = "";
};

std::vector<PageLine> PageLines(std::string_view pre) {
  std::vector<PageLine> lines;
  for (std::string row : Split(std::string(pre))) {
    PageLine line{0, "", ""};
    if (row.starts_with("</span>")) row.erase(0, 7);
    if (row.empty()) continue;
    if (row.starts_with("<span class=\"p") || row.starts_with("<span class=\"b\"")) {
      const size_t close = row.find('>');
      line.group = row.substr(13, close - 14);
      row.erase(0, close + 1);
    }
    EXPECT_TRUE(row.starts_with("<span") && row.ends_with("</span>")) << row;
    const size_t close = row.find('>');
    const std::string open = row.substr(0, close);
    if (const size_t id = open.find(" id=\"L"); id != std::string::npos) {
      line.number = std::stoi(open.substr(id + 6));
    }
    if (const size_t indent = open.find(" class=\""); indent != std::string::npos) {
      line.indent = open.substr(indent + 8, open.find('"', indent + 8) - indent - 8);
    }
    line.html = row.substr(close + 1, row.size() - close - 1 - 7);
    lines.push_back(line);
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
  const std::vector<PageLine> rows = PageLines(Between(page, "<pre>", "</pre>"));
  const TextLine* line = document.nodes[0].firstLine;
  ASSERT_EQ(rows.size(), 4u) << page;
  for (const PageLine& row : rows) {
    EXPECT_EQ(ReadRow(row.html), PageRow(line)) << row.html;
    line = line->Next();
  }
  // The title row in the title colour, without the blanks that centre it on the terminal.
  const std::vector<ShownCell> title = ReadRow(Between(page, "<h1 id=\"L1\">", "</h1>"));
  ASSERT_EQ(title.size(), 18u);
  EXPECT_EQ(title[0], (ShownCell{"C", attr::kTitle}));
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
  const std::vector<PageLine> rows = PageLines(Between(pages.NodePage(0), "<pre>", "</pre>"));
  ASSERT_EQ(rows.size(), 1u);
  // Each link carries its colour itself, so that its underline is drawn in that colour.
  EXPECT_EQ(rows[0].html,
            "<a href=\"n_~~Help.html\" class=\"light-cyan\">help</a> "
            "<a class=\"broken light-cyan\" href=\"#broken_2\" title=\"No node is named "
            "&quot;Nowhere&lt;&amp;&gt;&quot;\">lost</a> "
            "<a href=\"n_~~Twin.html\" class=\"light-cyan\">twin</a>");
  // A broken link leads to what is wrong with it, in words below the text, which a reader
  // reaches by touch or keyboard as well as by pointing.
  EXPECT_EQ(Between(pages.NodePage(0), "</pre>\n", "</main>"),
            "<ul class=\"reasons\" aria-label=\"Broken links\">\n"
            "<li id=\"broken_2\">Broken link on line 2: No node is named "
            "&quot;Nowhere&lt;&amp;&gt;&quot;.</li>\n</ul>\n");
  // The second Twin has no page: the first is the one every link reaches.
  EXPECT_EQ(pages.PageName(2), "n_~~Twin.html");
  EXPECT_EQ(pages.PageName(3), "");
  EXPECT_EQ(pages.Pages(), (std::vector<int16_t>{0, 1, 2}));
  const std::string list = pages.NodeList();
  EXPECT_NE(list.find("<li><a class=\"light-cyan\" href=\"n_~~Twin.html\">first</a></li>"),
            std::string::npos);
  EXPECT_EQ(list.find("second"), std::string::npos);
}

// Every line has the id of its number as --dump counts the lines (the title row is 1), and a
// line that begins with blanks the class of its indent, at most 20.
TEST(WebPagesTest, LineIdsAndIndents) {
  auto loaded = LoadText("@node Main\nfirst\n\n   three blanks\n" + std::string(30, ' ') +
                         "deep\n" + std::string(5, ' ') + "\n\tno blank\n@endnode\n");
  const std::string page = WebPages(loaded->document).NodePage(0);
  const std::vector<PageLine> rows = PageLines(Between(page, "<pre>", "</pre>"));
  ASSERT_EQ(rows.size(), 6u) << page;
  const struct {
    int number;
    std::string_view indent;
  } kExpected[] = {{2, ""}, {3, ""}, {4, "i3"}, {5, "i20"}, {6, ""}, {7, ""}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].number, kExpected[i].number) << rows[i].html;
    EXPECT_EQ(rows[i].indent, kExpected[i].indent) << rows[i].html;
  }
  EXPECT_EQ(rows[3].html, std::string(30, ' ') + "deep");
  // Every indent class the pages use has its rule.
  const std::string css = StyleSheet();
  for (int i = 1; i <= 20; ++i) {
    const std::string indent = std::to_string(i + 2);
    EXPECT_NE(css.find(".i" + std::to_string(i) + " { padding-left: " + indent +
                       "ch; text-indent: -" + indent + "ch; }"),
              std::string::npos)
        << i;
  }
}

// Each paragraph's lines and each run of block lines are held together, on the node's page
// and on the single page alike, the ids of the lines kept: a paragraph with the class of
// its hang (and "item" for a list item), a block as "b".
TEST(WebPagesTest, ParagraphsAndBlocksHoldTheirLines) {
  auto loaded = LoadText(
      "@node Main\n"
      "Words of a paragraph long enough that a writer would break it @{b}here,\n"
      "in the next@{u} line.\n"
      "\n"
      "   a table    with columns\n"
      "   and rows   of them\n"
      "\n"
      " - an item long enough that its writer broke the line before its end\n"
      "   goes on\n"
      "@endnode\n");
  const WebPages pages(loaded->document);
  const std::string page = pages.NodePage(0);
  const std::string single = pages.SinglePage();
  for (const std::string_view pre :
       {Between(page, "<pre>", "</pre>"), Between(single, "<pre>", "</pre>")}) {
    const std::vector<PageLine> rows = PageLines(pre);
    ASSERT_EQ(rows.size(), 8u) << pre;
    const std::string_view groups[] = {"p", "", "b", "", "", "", "p h3 item", ""};
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].group, groups[i]) << i;
    EXPECT_TRUE(pre.ends_with("</span>\n</span>")) << pre;
  }
  EXPECT_EQ(PageLines(Between(page, "<pre>", "</pre>"))[1].number, 3);
  EXPECT_NE(StyleSheet().find(".h3 { padding-left: 3ch; }"), std::string::npos);
}

constexpr char kOrder[] =
    "@toc Contents\n@index Index\n"
    "@node First\n@{\"to main\" link Main} @{\"to main again\" link Main}\n@endnode\n"
    "@node Main \"Welcome <home>\"\n@{\"contents\" link Contents} @{\"self\" link Main}\n@endnode\n"
    "@node Twin\nfirst twin\n@endnode\n"
    "@node Twin\nsecond twin: @{\"never shown\" link Contents}\n@endnode\n"
    "@node Contents\n@{\"lost\" link Nowhere}\n"
    "@node Index\nruns on from Contents: @{\"first\" link First}\n@endnode\n"
    "@node Last\n@{\"main\" link Main}\n@endnode\n";

TEST(WebPagesTest, HeadAndRowsOfLinksInReadingOrder) {
  auto loaded = LoadText(kOrder);
  const WebPages pages(loaded->document);
  EXPECT_EQ(pages.DocumentTitle(), "Welcome <home>");
  const std::string main = pages.NodePage(1);
  EXPECT_TRUE(
      main.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"))
      << main;
  EXPECT_EQ(Between(main, "<title>", "</title>"), "Welcome &lt;home&gt;");
  EXPECT_EQ(main.find("<script"), std::string::npos);
  // The second Twin has no page, so reading order skips it.
  const std::string twin = pages.NodePage(2);
  EXPECT_EQ(Between(twin, "<title>", "</title>"), "Twin - Welcome &lt;home&gt;");
  EXPECT_EQ(Between(twin, "</title>\n", "</head>"),
            "<link rel=\"stylesheet\" href=\"drusel.css\">\n"
            "<link rel=\"prev\" href=\"n_~~Main.html\">\n"
            "<link rel=\"next\" href=\"n_~~Contents.html\">\n"
            "<link rel=\"start\" href=\"n_~~Main.html\">\n"
            "<link rel=\"contents\" href=\"n_~~Contents.html\">\n"
            "<link rel=\"index\" href=\"n_~~Index.html\">\n");
  // Before the row of links, a link past it to the text.
  EXPECT_NE(twin.find("<body>\n<a class=\"skip\" href=\"#main_text\">Skip to the text</a>\n"
                      "<nav aria-label=\"Reading order\">"),
            std::string::npos);
  EXPECT_NE(twin.find("<main id=\"main_text\">"), std::string::npos);
  const std::string top = Between(twin, "<nav aria-label=\"Reading order\">", "</nav>");
  EXPECT_EQ(ShownText(top),
            "Previous: Welcome <home> Next: Contents Start Contents Index All nodes Words "
            "Single page");
  EXPECT_NE(top.find("<a href=\"n_~~Main.html\" rel=\"prev\" accesskey=\"p\">Previous: "
                     "Welcome &lt;home&gt;</a> <a href=\"n_~~Contents.html\" rel=\"next\" "
                     "accesskey=\"n\">Next: Contents</a>"),
            std::string::npos);
  EXPECT_NE(
      top.find("<a href=\"n_~~Main.html\" accesskey=\"s\">Start</a> "
               "<a href=\"n_~~Contents.html\" accesskey=\"c\">Contents</a> "
               "<a href=\"n_~~Index.html\" accesskey=\"i\">Index</a> "
               "<a href=\"all_nodes.html\">All nodes</a> <a href=\"word_index.html\">Words</a> "
               "<a href=\"single_page.html#n_~~Twin\">Single page</a>"),
      std::string::npos);
  // The same row under the text, without the access keys, which one row holds; the keys
  // told in words; no letter is coloured like a key.
  const std::string again = Between(twin, "<nav aria-label=\"Reading order, again\">", "</nav>");
  EXPECT_EQ(ShownText(again), ShownText(top));
  EXPECT_EQ(again.find("accesskey"), std::string::npos);
  EXPECT_NE(twin.find("<p class=\"keys\">Access keys (with Alt, Alt+Shift or Control+Option, as "
                      "the browser has it): n next, p previous, s start, c contents, i "
                      "index.</p>"),
            std::string::npos);
  EXPECT_EQ(Between(top, "<span class=\"ways\">", "</span>").find("class="), std::string::npos);

  // The first page has no previous one, the last no next: each says so in the place of the
  // link, so that the others stay where they are; a page marks its own link.
  const std::string first = pages.NodePage(0);
  EXPECT_EQ(first.find("rel=\"prev\""), std::string::npos);
  EXPECT_EQ(ShownText(Between(first, "<nav aria-label=\"Reading order\">", "</nav>")),
            "Previous: none, this is the first node Next: Welcome <home> Start Contents Index "
            "All nodes Words Single page");
  EXPECT_EQ(first.find("p previous"), std::string::npos);
  const std::string last = pages.NodePage(6);
  EXPECT_EQ(last.find("rel=\"next\""), std::string::npos);
  EXPECT_TRUE(ShownText(Between(last, "<nav aria-label=\"Reading order\">", "</nav>"))
                  .starts_with("Previous: Index Next: none, this is the last node Start "));
  EXPECT_NE(main.find("<a href=\"n_~~Main.html\" accesskey=\"s\" aria-current=\"page\">Start</a>"),
            std::string::npos);

  // An index name that no node bears and no Main: only the export's own pages, and no
  // access key.
  auto bare = LoadText("@index Gone\n@node Other \"\"\nText.\n@endnode\n");
  const WebPages barePages(bare->document);
  const std::string other = barePages.NodePage(0);
  EXPECT_EQ(ShownText(Between(other, "<nav aria-label=\"Reading order\">", "</nav>")),
            "Previous: none, this is the first node Next: none, this is the last node All nodes "
            "Words Single page");
  EXPECT_EQ(other.find("accesskey"), std::string::npos);
  EXPECT_EQ(other.find("Access keys"), std::string::npos);
  EXPECT_EQ(Between(other, "<title>", "</title>"), "Other");
  EXPECT_EQ(Between(other, "</title>\n", "</head>"),
            "<link rel=\"stylesheet\" href=\"drusel.css\">\n");
}

// "Linked from:" names each node whose page shows a link to this one, once, in document
// order: not the page itself, not a broken link, not a node without a page of its own, and
// a node whose page runs on into the next node's lines for the links it shows there.
TEST(WebPagesTest, LinkedFrom) {
  auto loaded = LoadText(kOrder);
  const WebPages pages(loaded->document);
  auto linkedFrom = [&](int16_t node) {
    const std::string page = pages.NodePage(node);
    return ShownText(Between(page, "<footer>\n", "<nav"));
  };
  EXPECT_EQ(linkedFrom(1), "Linked from: First, Last\n");
  EXPECT_EQ(linkedFrom(0), "Linked from: Contents, Index\n");
  EXPECT_EQ(linkedFrom(4), "Linked from: Welcome <home>\n");
  EXPECT_EQ(linkedFrom(6), "");
  EXPECT_NE(pages.NodePage(1).find("Linked from: <a class=\"light-cyan\" href=\"n_~~First.html\">"
                                   "First</a>, <a class=\"light-cyan\" href=\"n_~~Last.html\">"
                                   "Last</a></p>"),
            std::string::npos);
}

TEST(WebPagesTest, NodeListLeadsToMainFirstThenEveryNode) {
  auto loaded = LoadText(
      "@node First \"One & only\"\n@endnode\n@node Main \"Welcome\"\n@endnode\n"
      "@node Last\n@endnode\n");
  const std::string list = WebPages(loaded->document).NodeList();
  EXPECT_EQ(Between(list, "<title>", "</title>"), "All nodes - Welcome");
  EXPECT_EQ(Between(list, "<main id=\"main_text\">\n", "</main>"),
            "<h1 class=\"light-green\">All nodes</h1>\n"
            "<p>Start: <a class=\"light-cyan\" href=\"n_~~Main.html\">Welcome</a></p>\n"
            "<ul>\n"
            "<li><a class=\"light-cyan\" href=\"n_~~First.html\">One &amp; only</a></li>\n"
            "<li><a class=\"light-cyan\" href=\"n_~~Main.html\">Welcome</a></li>\n"
            "<li><a class=\"light-cyan\" href=\"n_~~Last.html\">Last</a></li>\n"
            "</ul>\n");
}

// The page's text is the node's page as --dump prints it, line for line, for every node of
// documents whose nodes run past one page, run on into the next node, start with an empty
// line or have no line at all; the title row without the blanks that centre it. The single
// page shows each node's page the same, under its anchor.
TEST(WebPagesTest, PageTextIsWhatTheBrowserShows) {
  std::string longNode = "@node Long\n";
  for (int i = 0; i < 300; ++i) longNode += "line " + std::to_string(i) + " @{b}x@{u}\n";
  longNode += "@endnode\n";
  for (const std::string& text :
       {std::string(kColours), std::string(kOrder), longNode,
        std::string("@node Open\n\nfirst line empty\n@node Next\n  indented\t<tab>\n@endnode\n"
                    "@node Empty\n@endnode\n")}) {
    auto loaded = LoadText(text);
    const Document& document = loaded->document;
    const WebPages pages(document);
    const std::string single = pages.SinglePage();
    for (int16_t i : pages.Pages()) {
      std::string dump = DumpNode(document, i, Charset::kUtf8);
      dump.erase(0, dump.find_first_not_of(' '));
      const std::string page = pages.NodePage(i);
      const std::string shown = ShownText(Between(page, "<h1 id=\"L1\">", "</h1>")) + "\n" +
                                ShownText(Between(page, "<pre>", "</pre>"));
      EXPECT_EQ(shown, dump) << document.nodes[i].name;

      const std::string anchor = "<section id=\"" +
                                 pages.PageName(i).substr(0, pages.PageName(i).size() - 5) +
                                 "\">\n<h2>";
      const size_t at = single.find(anchor);
      ASSERT_NE(at, std::string::npos) << anchor;
      const std::string_view section = std::string_view(single).substr(at + anchor.size());
      EXPECT_EQ(ShownText(Between(section, "", "</h2>")) + "\n" +
                    ShownText(Between(section, "<pre>", "</pre>")),
                dump)
          << document.nodes[i].name;
    }
  }
}

// The single page holds every node with a page under an anchor, with the same links as the
// pages; made beside the node pages it is the same as made on its own.
TEST(WebPagesTest, SinglePageHoldsEveryNodeUnderItsAnchor) {
  auto loaded = LoadText(kOrder);
  const WebPages pages(loaded->document);
  const std::string single = pages.SinglePage();
  EXPECT_EQ(Between(single, "<title>", "</title>"), "Single page - Welcome &lt;home&gt;");
  // Its links lead within it, so that a saved copy of it works on its own.
  EXPECT_NE(single.find("<a href=\"#n_~~Main\" class=\"light-cyan\">to main</a>"),
            std::string::npos);
  EXPECT_EQ(single.find("href=\"n_~~"), std::string::npos);
  EXPECT_NE(single.find("<a href=\"#n_~~Main\" accesskey=\"s\">Start</a>"), std::string::npos);
  // The contents first, then each node in its section.
  EXPECT_EQ(ShownText(Between(single, "<ul class=\"contents\">\n", "</ul>")),
            "First\nWelcome <home>\nTwin\nContents\nIndex\nLast\n");
  EXPECT_LT(single.find("<ul class=\"contents\">"), single.find("<section"));
  for (const char* anchor :
       {"n_~~First", "n_~~Main", "n_~~Twin", "n_~~Contents", "n_~~Index", "n_~~Last"}) {
    EXPECT_NE(single.find("<section id=\"" + std::string(anchor) + "\">\n<h2>"), std::string::npos)
        << anchor;
    EXPECT_NE(single.find("<a class=\"light-cyan\" href=\"#" + std::string(anchor) + "\">"),
              std::string::npos)
        << anchor;
  }
  // A broken link there leads to its reason in its own section.
  EXPECT_NE(single.find("<li id=\"broken_6\">Broken link on line 2: No node is named "
                        "&quot;Nowhere&quot;.</li>"),
            std::string::npos);
  EXPECT_EQ(single.find("second twin"), std::string::npos);
  EXPECT_EQ(single.find(" id=\"L"), std::string::npos);

  StringSink beside;
  pages.BeginSinglePage(beside);
  for (int16_t node : pages.Pages()) {
    StringSink page;
    pages.WriteNodePage(node, page, &beside);
    EXPECT_EQ(page.whole, pages.NodePage(node));
  }
  pages.EndSinglePage(beside);
  beside.Finish();
  EXPECT_EQ(beside.whole, single);
}

// A page is handed on in pieces of about the sink's bound, each cut after a row, never whole.
TEST(WebPagesTest, PagesAreHandedOnAsTheyAreMade) {
  std::string text = "@node Main\n";
  for (int i = 0; i < 3000; ++i) {
    text += "a line of @{b}text@{u}";
    if (i % 10 == 0) text += " with a @{\"link\" link Main}";
    text += '\n';
  }
  text += "@endnode\n";
  auto loaded = LoadText(text);
  const WebPages pages(loaded->document);
  constexpr size_t kBound = 4096;
  StringSink sink(kBound);
  pages.WriteNodePage(0, sink);
  EXPECT_EQ(sink.whole, pages.NodePage(0));
  EXPECT_GT(sink.whole.size(), 40 * kBound);
  EXPECT_LT(sink.largestSpill, kBound + 512) << "a spill holds the bound and at most one row";
  EXPECT_GE(sink.largestSpill, kBound);
}

TEST(WebPagesTest, LanguageTags) {
  const struct {
    std::string_view text;
    bool tag;
  } kCases[] = {{"en", true},      {"pt-BR", true},   {"zh-Hant-TW", true}, {"x-klingon", true},
                {"de-1996", true}, {"EN", true},      {"", false},          {"-en", false},
                {"en-", false},    {"en--us", false}, {"en_US", false},     {"1en", false},
                {"en\"x", false},  {"en us", false},  {"abcdefghi", false}, {"é", false}};
  for (const auto& c : kCases) EXPECT_EQ(IsLanguageTag(c.text), c.tag) << c.text;

  auto loaded = LoadText(kColours);
  const WebPages pages(loaded->document, "pt-BR");
  EXPECT_NE(pages.NodePage(0).find("<html lang=\"pt-BR\">"), std::string::npos);
  EXPECT_NE(pages.NodeList().find("<html lang=\"pt-BR\">"), std::string::npos);
  EXPECT_NE(pages.SinglePage().find("<html lang=\"pt-BR\">"), std::string::npos);
}

// The value of a property in the rule that begins with selector, in the part of the sheet
// from `from` on; empty when there is none.
std::string RuleValue(std::string_view css, std::string_view selector, std::string_view property,
                      size_t from = 0) {
  const std::string open = std::string(selector) + " {";
  size_t at = css.find(open, from);
  while (at != std::string_view::npos && at > 0 && css[at - 1] != '\n' && css[at - 1] != ' ') {
    at = css.find(open, at + 1);
  }
  if (at == std::string_view::npos) return "";
  const std::string_view rule = css.substr(at, css.find('}', at) - at);
  const size_t value = rule.find(std::string(property) + ": ");
  if (value == std::string_view::npos) return "";
  const size_t start = value + property.size() + 2;
  return std::string(rule.substr(start, rule.find(';', start) - start));
}

uint32_t Hex(const std::string& value) {
  return static_cast<uint32_t>(std::stoul(value.substr(1), nullptr, 16));
}

// The lightness of a colour, from 0 to 1, and its hue in degrees (-1 for a grey).
std::pair<double, double> LightnessAndHue(uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0;
  const double g = ((rgb >> 8) & 0xFF) / 255.0;
  const double b = (rgb & 0xFF) / 255.0;
  const double most = std::max({r, g, b});
  const double least = std::min({r, g, b});
  const double lightness = (most + least) / 2;
  if (most - least < 1e-9) return {lightness, -1};
  double hue = most == r   ? (g - b) / (most - least)
               : most == g ? 2 + (b - r) / (most - least)
                           : 4 + (r - g) / (most - least);
  hue *= 60;
  if (hue < 0) hue += 360;
  return {lightness, hue};
}

TEST(WebPagesTest, StyleSheetKeepsThePaletteAndReadsForEveryone) {
  const std::string css = StyleSheet();
  EXPECT_NE(css.find(".light-cyan { color: #55FFFF; }"), std::string::npos) << css;
  EXPECT_NE(css.find(".on-red { background-color: #AA0000; }"), std::string::npos);
  EXPECT_NE(css.find("html, body { background: #0000AA; }"), std::string::npos);
  EXPECT_NE(css.find(":root { color-scheme: dark; }"), std::string::npos);
  for (const PcColour& colour : kPcPalette) {
    EXPECT_NE(css.find("." + std::string(colour.name) + " {"), std::string::npos) << colour.name;
  }
  // Sizes follow the reader's font size; links are underlined; focus shows; headings are
  // larger than the text.
  EXPECT_EQ(css.find("px"), std::string::npos);
  EXPECT_NE(css.find("a { color: inherit; text-decoration: underline;"), std::string::npos);
  EXPECT_NE(css.find("a:focus-visible, :target { outline: 0.15rem solid #FFFF55;"),
            std::string::npos);
  EXPECT_NE(css.find("\nh1 { font-size: 1.5rem;"), std::string::npos);
  EXPECT_NE(css.find("\nh2 { font-size: 1.25rem;"), std::string::npos);
  EXPECT_NE(css.find("font-weight: bold;"), std::string::npos);
  EXPECT_EQ(RuleValue(css, "a:not(pre a)", "min-height"), "1.5rem");

  // The palette's light blue on the page's blue reads poorly (2.6:1). By default every pair
  // of a foreground and a background reads (4.5:1 at least), the colours that move keeping
  // their hue; the pairs that read already keep their colours. With more contrast asked
  // for, every pair reaches 7:1.
  EXPECT_NEAR(ContrastRatio(0x5555FF, 0x0000AA), 2.61, 0.01);
  EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x000000), 21.0, 0.01);
  const size_t more = css.find("@media (prefers-contrast: more) {");
  ASSERT_NE(more, std::string::npos);
  const size_t print = css.find("@media print {");
  ASSERT_NE(print, std::string::npos);
  const struct {
    std::string_view rules;
    size_t from;
    double contrast;
  } kSheets[] = {{std::string_view(css).substr(0, more), 0, 4.5},
                 {std::string_view(css).substr(0, print), more, 7.0}};
  for (const auto& sheet : kSheets) {
    for (size_t fg = 0; fg < kPcPalette.size(); ++fg) {
      const std::string name = "." + std::string(kPcPalette[fg].name);
      const std::string own = RuleValue(sheet.rules, name, "color", sheet.from);
      ASSERT_FALSE(own.empty()) << name;
      for (size_t bg = 0; bg < kPcPalette.size() / 2; ++bg) {
        const bool page = bg == 1;
        const std::string selector = page ? name : name + ".on-" + std::string(kPcPalette[bg].name);
        std::string colour = page ? own : RuleValue(sheet.rules, selector, "color", sheet.from);
        if (colour.empty()) colour = own;
        const uint32_t shown = Hex(colour);
        // A background on which nothing reaches 7:1 is darker there.
        const std::string movedBack =
            sheet.from > 0 ? RuleValue(sheet.rules, ".on-" + std::string(kPcPalette[bg].name),
                                       "background-color", sheet.from)
                           : "";
        const uint32_t back = movedBack.empty() ? kPcPalette[bg].rgb : Hex(movedBack);
        EXPECT_GE(ContrastRatio(shown, back), sheet.contrast) << selector << " " << colour;
        const uint32_t rgb = kPcPalette[fg].rgb;
        if (ContrastRatio(rgb, back) >= sheet.contrast) {
          EXPECT_EQ(shown, rgb) << selector;
        }
        // The hue stays, but for the rounding of dark colours to whole steps.
        const double hue = LightnessAndHue(rgb).second;
        const double shownHue = LightnessAndHue(shown).second;
        if (hue >= 0 && shownHue >= 0) {
          EXPECT_NEAR(shownHue, hue, 4) << selector;
        }
      }
    }
  }
  EXPECT_EQ(RuleValue(css, ".light-blue", "color"), "#8A8AFF");
  EXPECT_EQ(RuleValue(css, ".on-green", "background-color", more), "#006800");
  EXPECT_NE(css.find("  .light-blue {", more), std::string::npos);
  // The link colours on the red of the chosen link read too.
  EXPECT_GE(ContrastRatio(0xFFFFFF, 0xAA0000), 7.0);
  // Print: dark on white, links underlined, no rows of links.
  EXPECT_NE(css.find("html, body, body * { color: #000000 !important; background: #FFFFFF "
                     "!important; }",
                     print),
            std::string::npos);
  EXPECT_NE(css.find("a, a span { text-decoration: underline; }", print), std::string::npos);
  EXPECT_NE(css.find("nav, .skip, .keys { display: none; }", print), std::string::npos);
}

}  // namespace
}  // namespace drusel
