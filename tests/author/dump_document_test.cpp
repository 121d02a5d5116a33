#include "author/dump_document.h"

#include <gtest/gtest.h>

#include <string>

#include "support/author_files.h"
#include "support/load_text.h"
#include "support/worked_example.h"

namespace drusel {
namespace {

using testing::CapturedFile;
using testing::LoadText;
using testing::TempDocument;

// The two-node document of the markup rules, as an author writes it.
const std::string kWelcomePage = std::string(36, ' ') + "Welcome\nPress Enter on the help.\n";
const std::string kHelpPage = std::string(38, ' ') + "Help\nHelp text.\n";

TEST(DumpDocumentTest, WorkedExamplePrintsItsTwoPages) {
  TempDocument document(testing::kWorkedExample);
  CapturedFile out;
  CapturedFile err;
  EXPECT_EQ(RunDump(document.Path(), nullptr, Charset::kUtf8, out.Get(), err.Get()), 0);
  EXPECT_EQ(out.Text(), kWelcomePage + "\n" + kHelpPage);
  EXPECT_EQ(err.Text(), "");
}

TEST(DumpDocumentTest, NamedNodeOnly) {
  TempDocument document(testing::kWorkedExample);
  CapturedFile out;
  CapturedFile err;
  EXPECT_EQ(RunDump(document.Path(), "Help", Charset::kUtf8, out.Get(), err.Get()), 0);
  EXPECT_EQ(out.Text(), kHelpPage);
}

TEST(DumpDocumentTest, NodeThatNoNodeBearsAndFileThatCannotBeOpened) {
  TempDocument document(testing::kWorkedExample);
  {
    CapturedFile out;
    CapturedFile err;
    // Names are exact, as when browsing.
    EXPECT_EQ(RunDump(document.Path(), "help", Charset::kUtf8, out.Get(), err.Get()), 1);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(),
              "drusel: " + std::string(document.Path()) + ": no node is named \"help\"\n");
  }
  {
    const std::string missing = document.Missing();
    CapturedFile out;
    CapturedFile err;
    EXPECT_EQ(RunDump(missing.c_str(), nullptr, Charset::kUtf8, out.Get(), err.Get()), 2);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "drusel: cannot open " + missing + ": No such file or directory\n");
  }
}

// A node argument is typed in UTF-8. A document read as UTF-8 holds its names in code page
// 437, so there the argument is converted when its bytes name no node; any other document
// is looked up by the bytes alone.
TEST(DumpDocumentTest, NodeArgumentOfADocumentReadAsUtf8) {
  const std::string nodes =
      "@node Main \"M\"\n@{\"c\" link Caf\xc3\xa9}\n@endnode\n@node Caf\xc3\xa9 \"Le "
      "caf\xc3\xa9\"\n"
      "hello\n@endnode\n";
  const std::string cafePage = std::string(36, ' ') + "Le caf\xc3\xa9\nhello\n";
  const std::string mojibakePage = std::string(36, ' ') + "Le caf\xe2\x94\x9c\xe2\x8c\x90\nhello\n";
  struct Case {
    const char* what;
    std::string document;
    const char* node;
    int status;
    std::string page;
  } cases[] = {
      {"declared: the typed name is converted", "@remark coding: utf-8\n" + nodes, "Caf\xc3\xa9", 0,
       cafePage},
      {"declared: a name in code page 437 bytes is found as it is",
       "@remark coding: utf-8\n" + nodes, "Caf\x82", 0, cafePage},
      {"declared: a name that no conversion finds", "@remark coding: utf-8\n" + nodes, "Cafe", 1,
       ""},
      {"undeclared: the node bears the typed bytes", nodes, "Caf\xc3\xa9", 0, mojibakePage},
      {"undeclared: no conversion", "@node Caf\x82\nhello\n@endnode\n", "Caf\xc3\xa9", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDocument document(c.document);
    CapturedFile out;
    CapturedFile err;
    EXPECT_EQ(RunDump(document.Path(), c.node, Charset::kUtf8, out.Get(), err.Get()), c.status);
    EXPECT_EQ(out.Text(), c.page);
    if (c.status == 0) {
      EXPECT_EQ(err.Text(), "");
    } else {
      // How a letter beyond ASCII in the name is written depends on the tests' locale.
      EXPECT_TRUE(err.Text().starts_with("drusel: " + std::string(document.Path()) +
                                         ": no node is named \"Caf"))
          << err.Text();
    }
  }
}

TEST(DumpDocumentTest, LinesAsThePageShowsThem) {
  auto loaded =
      LoadText("@node A\n" + std::string(79, 'a') + "bcdef\n\n@endnode\n@node Empty\n@endnode\n");
  // Cut at 80 columns; an empty source line is an empty row.
  EXPECT_EQ(DumpNode(loaded->document, 0, Charset::kUtf8),
            std::string(39, ' ') + "A\n" + std::string(79, 'a') + "b\n\n");
  // A node closed at once shows its title and nothing else.
  EXPECT_EQ(DumpNode(loaded->document, 1, Charset::kUtf8), std::string(37, ' ') + "Empty\n");
}

TEST(DumpDocumentTest, NodeNotClosedRunsOnToTheNextEnd) {
  auto loaded = LoadText("@node A\na\n@node B\nb\n@endnode\nnever\n@node C\nc\n");
  // A runs on through the empty record that B's "@node" leaves, into B's lines.
  EXPECT_EQ(DumpNode(loaded->document, 0, Charset::kAscii), std::string(39, ' ') + "A\na\n\nb\n");
  EXPECT_EQ(DumpNode(loaded->document, 1, Charset::kAscii), std::string(39, ' ') + "B\nb\n");
  // The last node that nothing closes runs to the end of the document.
  EXPECT_EQ(DumpNode(loaded->document, 2, Charset::kAscii), std::string(39, ' ') + "C\nc\n");
}

TEST(DumpDocumentTest, NodeLongerThanAGridKeepsEveryLineInOrder) {
  std::string document = "@node Long\n";
  std::string expected = std::string(38, ' ') + "Long\n";
  for (int i = 0; i < 600; ++i) {
    document += "line " + std::to_string(i) + "\n";
    expected += "line " + std::to_string(i) + "\n";
  }
  document += "@endnode\n";
  auto loaded = LoadText(document);
  EXPECT_EQ(DumpNode(loaded->document, 0, Charset::kAscii), expected);
}

TEST(DumpDocumentTest, CodePageGlyphsAndNeverAControlByte) {
  // An up arrow, an e acute, an escape byte and a bell, in the title and in the text.
  auto loaded = LoadText(
      "@node N \"T\x18\x82\"\nA\x18"
      "B\x82\x1b\x07\n@endnode\n");
  EXPECT_EQ(DumpNode(loaded->document, 0, Charset::kUtf8),
            std::string(38, ' ') + "T\u2191\u00e9\nA\u2191B\u00e9\u2190\u2022\n");

  const std::string ascii = DumpNode(loaded->document, 0, Charset::kAscii);
  const std::string text = ascii.substr(ascii.find('\n') + 1);
  ASSERT_EQ(text.size(), 7u);
  EXPECT_EQ(text.substr(0, 1), "A");
  EXPECT_EQ(text.substr(2, 1), "B");
  EXPECT_EQ(text.back(), '\n');
  for (char c : ascii) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace drusel
