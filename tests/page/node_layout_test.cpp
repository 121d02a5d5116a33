#include "page/node_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/page_view.h"
#include "support/load_text.h"

namespace drusel {
namespace {

// The characters of the layout's rows as drawn, blanks at their ends left out.
std::vector<std::string> DrawnRows(const testing::LoadedText& loaded, const NodeLayout& layout,
                                   TextScreen& screen) {
  ViewState view;
  view.selectedLink = NoLinkSelected(loaded.document);
  DrawLaidOutRows(screen, loaded.document, view, layout, 0, 0, layout.Rows() - 1);
  std::vector<std::string> rows;
  for (int row = 0; row < layout.Rows(); ++row) {
    std::string text;
    for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>(screen.At(c, row).character);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

TEST(NodeLayoutTest, ParagraphsReflowAndBlockLinesWrapWithAMark) {
  auto loaded = testing::LoadText(
      "@node Main\n"
      "A paragraph of words that go on past two thirds of the page, @{b}reflow to\n"
      "the width@{u} of the page.\n"
      "\n"
      "   a table      with a row that is longer\n"
      "\n"
      " - an item long enough that its writer broke the line before its\n"
      "   end\n"
      "@endnode\n");
  const TextLine* first = loaded->document.nodes[0].firstLine;
  NodeLayout layout;
  layout.LayOut(first, 20);
  TextScreen screen(kMaxScreenRows);
  const std::vector<std::string> rows = DrawnRows(*loaded, layout, screen);
  const std::string mark(1, static_cast<char>(kWrapMark));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "A paragraph of words",
                      "that go on past two",
                      "thirds of the page,",
                      "reflow to the width",
                      "of the page.",
                      "",
                      "   a table      wit" + mark,
                      "h a row that is lon" + mark,
                      "ger",
                      "",
                      " - an item long",
                      "   enough that its",
                      "   writer broke the",
                      "   line before its",
                      "   end",
                  }));
  // The colour goes with its words, onto the next row too.
  EXPECT_EQ(screen.At(0, 3).attribute, attr::kTitle);   // "reflow"
  EXPECT_EQ(screen.At(14, 3).attribute, attr::kTitle);  // "width", from the next line
  EXPECT_EQ(screen.At(0, 4).attribute, attr::kText);    // "of"
  // Each column of a line has its cell; the blanks the reflow left out have none.
  int row = 0;
  int at = 0;
  const TextLine* second = first->Next();
  ASSERT_TRUE(layout.CellOf(second, 4, row, at));  // the "w" of "width"
  EXPECT_EQ(row, 3);
  EXPECT_EQ(at, 14);
  EXPECT_FALSE(layout.CellOf(first, 20, row, at));  // the blank after "words"
  EXPECT_EQ(layout.RowOf(second), 3);
  EXPECT_EQ(layout.RowOf(second->Next()), 5);
}

// A word longer than the row goes on in the next, after the mark, as a block line does.
TEST(NodeLayoutTest, AWordLongerThanTheRowGoesOnAfterTheMark) {
  auto loaded = testing::LoadText(
      "@node Main\n"
      "see https://example.org/a/very/long/address/of/a/page for more\n"
      "@endnode\n");
  NodeLayout layout;
  layout.LayOut(loaded->document.nodes[0].firstLine, 20);
  TextScreen screen(kMaxScreenRows);
  const std::string mark(1, static_cast<char>(kWrapMark));
  EXPECT_EQ(DrawnRows(*loaded, layout, screen),
            (std::vector<std::string>{"see", "https://example.org" + mark,
                                      "/a/very/long/addres" + mark, "s/of/a/page for more"}));
}

}  // namespace
}  // namespace drusel
