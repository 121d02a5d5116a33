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
      "A paragraph of words that @{b}reflow to\n"
      "the width@{u} of the page.\n"
      "\n"
      "   a table      with a row that is longer\n"
      "\n"
      " - an item that goes on\n"
      "   under its text\n"
      "@endnode\n");
  const TextLine* first = loaded->document.nodes[0].firstLine;
  NodeLayout layout;
  layout.LayOut(first, 20);
  TextScreen screen(kMaxScreenRows);
  const std::vector<std::string> rows = DrawnRows(*loaded, layout, screen);
  const std::string mark(1, static_cast<char>(kWrapMark));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "A paragraph of words",
                      "that reflow to the",
                      "width of the page.",
                      "",
                      "   a table      wit" + mark,
                      "h a row that is lon" + mark,
                      "ger",
                      "",
                      " - an item that goes",
                      "   on under its text",
                  }));
  // The colour goes with its words, onto the next row too.
  EXPECT_EQ(screen.At(12, 1).attribute, attr::kTitle);  // "to"
  EXPECT_EQ(screen.At(0, 2).attribute, attr::kTitle);   // "width"
  EXPECT_EQ(screen.At(6, 2).attribute, attr::kText);    // "of"
  // Each column of a line has its cell; the blanks the reflow left out have none.
  int row = 0;
  int at = 0;
  const TextLine* second = first->Next();
  ASSERT_TRUE(layout.CellOf(second, 4, row, at));  // the "w" of "width"
  EXPECT_EQ(row, 2);
  EXPECT_EQ(at, 0);
  EXPECT_FALSE(layout.CellOf(first, 20, row, at));
  EXPECT_EQ(layout.RowOf(second), 1);
  EXPECT_EQ(layout.RowOf(first->Next()->Next()), 3);
}

}  // namespace
}  // namespace drusel
