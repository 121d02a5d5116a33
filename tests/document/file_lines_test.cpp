// The file line of a line record: directives fill no record, a long line fills several.

#include "document/file_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/load_document.h"
#include "support/author_files.h"

namespace drusel {
namespace {

int32_t NumberOf(const Document& document, std::string_view start) {
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    if (line->Text().starts_with(start)) return line->Number();
  }
  ADD_FAILURE() << "no line starts with " << start;
  return -1;
}

TEST(FileLines, ARecordFindsTheFileLineItWasReadFrom) {
  for (const std::string& head :
       {std::string("@node Main\n\"Title\"\r\n"), std::string("top\n\n")}) {
    SCOPED_TRACE(head);
    const std::string text =
        head + "first\n" + std::string(700, 'x') + "\nafter the long line\nlast\n";
    testing::TempDocument file(text);
    Document document;
    LoadDocument(file.Path(), document);
    const int32_t first = head.starts_with("@remark") ? 4 : 3;
    EXPECT_EQ(FileLineOfRecord(file.Path(), NumberOf(document, "first")), first);
    // The 700 characters are three pieces of one file line.
    EXPECT_EQ(FileLineOfRecord(file.Path(), NumberOf(document, "after the long line")), first + 2);
    EXPECT_EQ(FileLineOfRecord(file.Path(), NumberOf(document, "last")), first + 3);
    EXPECT_EQ(FileLineOfRecord(file.Path(), 1000), first + 4);
    EXPECT_EQ(FileLineOfRecord(file.Missing().c_str(), 5), 1);
  }
}

}  // namespace
}  // namespace drusel
