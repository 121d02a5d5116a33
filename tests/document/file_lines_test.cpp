// The file line of a line record: the same as its number until a long line has been read as
// several pieces.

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
    EXPECT_EQ(FileLineOfRecord(file.Path(), 0), 1);
    EXPECT_EQ(FileLineOfRecord(file.Path(), NumberOf(document, "first")), 3);
    // The 700 characters are three pieces of one file line.
    EXPECT_EQ(FileLineOfRecord(file.Path(), NumberOf(document, "after the long line")), 5);
    EXPECT_EQ(FileLineOfRecord(file.Path(), NumberOf(document, "last")), 6);
    EXPECT_EQ(FileLineOfRecord(file.Path(), 1000), 7);
    EXPECT_EQ(FileLineOfRecord(file.Missing().c_str(), 5), 1);
  }
}

}  // namespace
}  // namespace drusel
