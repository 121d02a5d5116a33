// The directives: which lines are directives, the names they read, the nodes they open and
// close, and the centring of titles.

#include "document/line_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/load_text.h"

namespace drusel {
namespace {

using testing::LoadText;

std::string Blanks(size_t count) { return std::string(count, ' '); }

TEST(CentreTitle, PutsHalfTheFreeColumnsInFront) {
  struct Case {
    size_t length;
    size_t blanks;
  };
  for (Case c : std::vector<Case>{{0, 40}, {1, 39}, {7, 36}, {78, 1}, {79, 0}, {80, 0}}) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'T');
    char title[kTitleSize];
    std::snprintf(title, sizeof title, "%s", text.c_str());
    CentreTitle(title);
    EXPECT_EQ(std::string(title), Blanks(c.blanks) + text);
  }
}

using testing::Records;

TEST(LineParser, WhichLinesAreDirectives) {
  struct Case {
    const char* source;
    const char* records;
  };
  const std::vector<Case> cases = {
      {"@remark a comment\n", "-;"},
      {"@remarkable too\n", "-;"},
      {"@Remark shown\n", "@Remark shown ;-;"},
      {" @node shown\n", " @node shown ;-;"},
      {"@nodes\n@endnodes\n", "-;-|;-;"},
      {"@other word\n", "@other word ;-;"},
      {"\n", " ;-;"},
      {"@toc A\n@index B\n", "-;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto loaded = LoadText(c.source);
    EXPECT_EQ(Records(loaded->document), c.records);
  }
}

TEST(LineParser, ContentsAndIndexNames) {
  struct Case {
    const char* source;
    const char* contents;
    const char* index;
  };
  const std::vector<Case> cases = {
      {"@toc Main\n@index Help\n", "Main", "Help"},
      {"@toc  Main\n@index\t\tHelp\n", "Main", "Help"},
      // The character right after the keyword is passed over, whatever it is.
      {"@tocMain\n@indexHelp\n", "ain", "elp"},
      {"@toc A\n@toc B\n", "B", ""},
      {"@toc A\n@toc\n@toc   \n", "A", ""},
      {"@index\n", "", ""},
      // The last line of a file without a line end: nothing follows the keyword.
      {"@index A\n@index", "", "A"},
      {"@toc A\n@toc", "A", ""},
      {"@toc A rest\n", "A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto loaded = LoadText(c.source);
    EXPECT_STREQ(loaded->document.contentsNodeName, c.contents);
    EXPECT_STREQ(loaded->document.indexNodeName, c.index);
  }
  // A name longer than its field is cut to 50 characters.
  auto loaded = LoadText("@toc " + std::string(60, 'c') + "\n@index " + std::string(51, 'i'));
  EXPECT_EQ(std::string(loaded->document.contentsNodeName), std::string(50, 'c'));
  EXPECT_EQ(std::string(loaded->document.indexNodeName), std::string(50, 'i'));
}

TEST(LineParser, NodeNamesAndTitles) {
  struct Case {
    std::string source;
    std::string name;
    std::string title;  // before centring
  };
  const std::vector<Case> cases = {
      {"@node Main \"Welcome\"\n", "Main", "Welcome"},
      {"@node Help\n", "Help", "Help"},
      {"@node   Help   \n", "Help", "Help"},
      {"@node\n", "", ""},
      {"@node", "", ""},
      {"@nodeX\n", "X", "X"},
      {"@node \"Two words\"\n", "\"Two", "Two words"},
      {"@node \"One\"\n", "\"One\"", "One"},
      {"@node Na\"me rest\" after\n", "Na\"me", "me rest"},
      {"@node A \"Open title\n", "A", "Open title "},
      {"@node A \"@{b}as is\" ignored \"x\"\n", "A", "@{b}as is"},
      {"@node A \"\"\n", "A", ""},
      {"@node " + std::string(60, 'n') + "\n", std::string(49, 'n'), std::string(49, 'n')},
      {"@node A \"" + std::string(90, 't') + "\"\n", "A", std::string(80, 't')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto loaded = LoadText(c.source);
    const Document& document = loaded->document;
    ASSERT_EQ(document.nodeCount, 1);
    EXPECT_EQ(std::string(document.nodes[0].name), c.name);
    EXPECT_EQ(std::string(document.nodes[0].title), Blanks((80 - c.title.size()) / 2) + c.title);
    EXPECT_EQ(document.nodes[0].firstLine, document.head->Next());
  }
}

TEST(LineParser, NodeStructureInTheLineList) {
  struct Case {
    const char* source;
    const char* records;
    std::vector<int32_t> firstLines;
  };
  const std::vector<Case> cases = {
      // A node closed at once has the end-marked record as its first line.
      {"@node A\n@endnode\n", "-;-|;-;", {1}},
      // A second "@node" before the first one's end: both end at that "@endnode".
      {"@node A\na\n@node B\nb\n@endnode\n", "-;a ;-;b ;-|;-;", {1, 3}},
      // Directives inside a node leave no record.
      {"@node A\n@remark x\n@toc T\na\n@endnode\n", "-;a ;-|;-;", {1}},
      // Text outside the nodes is stored like any other.
      {"before\n@node A\n@endnode\nbetween\n", "before ;-;-|;between ;-;", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto loaded = LoadText(c.source);
    const Document& document = loaded->document;
    EXPECT_EQ(Records(document), c.records);
    ASSERT_EQ(document.nodeCount, static_cast<int>(c.firstLines.size()));
    for (size_t i = 0; i < c.firstLines.size(); ++i) {
      EXPECT_EQ(document.nodes[i].firstLine->Number(), c.firstLines[i]);
    }
  }
}

}  // namespace
}  // namespace drusel
