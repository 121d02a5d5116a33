#include "author/node_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/author_files.h"
#include "support/load_text.h"

namespace drusel {
namespace {

using testing::CapturedFile;
using testing::LoadText;
using testing::TempDocument;

TEST(NodeListTest, NamesEachNodeOnceInDocumentOrder) {
  // A name that an earlier node bears opens that node: it is listed once, where it first
  // stands. A node's title and the nodes' lines are no part of the list.
  auto loaded = LoadText(
      "@node Second \"The title\"\ntext\n@endnode\n"
      "@node Main\n@endnode\n"
      "@node Second\n@endnode\n"
      "@node It's\n@endnode\n");
  EXPECT_EQ(NodeList(loaded->document, Charset::kUtf8), "Second\nMain\nIt's\n");
}

TEST(NodeListTest, ShowsCodePage437NamesInTheCharset) {
  // é is the byte 0x82 in code page 437: UTF-8 in a UTF-8 locale, as --dump prints it.
  auto loaded = LoadText("@node Caf\x82\n@endnode\n");
  EXPECT_EQ(NodeList(loaded->document, Charset::kUtf8), "Caf\xc3\xa9\n");
  EXPECT_EQ(NodeList(loaded->document, Charset::kAscii).substr(0, 3), "Caf");
  EXPECT_EQ(NodeList(loaded->document, Charset::kAscii).find('\x82'), std::string::npos);
}

TEST(NodeListTest, RunPrintsTheListOrSaysWhyNot) {
  TempDocument document("@node Main\n@endnode\n@node Help\n@endnode\n");
  CapturedFile out;
  CapturedFile err;
  EXPECT_EQ(RunNodeList(document.Path(), out.Get(), err.Get()), 0);
  EXPECT_EQ(out.Text(), "Main\nHelp\n");
  EXPECT_EQ(err.Text(), "");

  CapturedFile missingOut;
  CapturedFile missingErr;
  const std::string missing = document.Missing();
  EXPECT_EQ(RunNodeList(missing.c_str(), missingOut.Get(), missingErr.Get()), 2);
  EXPECT_EQ(missingOut.Text(), "");
  EXPECT_EQ(missingErr.Text(), "drusel: cannot open " + missing + ": No such file or directory\n");
}

}  // namespace
}  // namespace drusel
