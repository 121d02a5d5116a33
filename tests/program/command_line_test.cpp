/*
 * Checks how command line arguments become a document, a start node, a band of rows and a page
 * language. Argument lists run through ParseCommandLine, ParseNodeCommandLine or
 * ParseHtmlArguments, and the fields of the result are compared with what each form must give.
 * Rows pass two stages: parsing reduces each to a value from 0 to 255, then ChooseRows fits the
 * pair to the screen's last row or refuses it through a Failure. The tests share no state, only
 * the Parse helper.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drusel {
namespace {

// Takes the vector by value to put the program's name in front, where argv[0] stands. That vector
// is gone once the result is read, so callers pass string literals, whose characters outlive it.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "drusel");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, FormsPickDocumentNodeRowsAndScreenUse) {
  CommandLine none = Parse({});
  EXPECT_STREQ(none.documentName, "DRUSEL.DOC");
  EXPECT_STREQ(none.startNodeName, "Main");
  EXPECT_FALSE(none.topRow || none.bottomRow);
  EXPECT_TRUE(none.wholeScreen);

  CommandLine one = Parse({"guide.doc"});
  EXPECT_STREQ(one.documentName, "guide.doc");
  EXPECT_STREQ(one.startNodeName, "Main");
  EXPECT_TRUE(one.wholeScreen);

  // An argument after the two rows is passed over rather than refused.
  CommandLine four = Parse({"guide.doc", "Help", "5", "20", "ignored"});
  EXPECT_STREQ(four.startNodeName, "Help");
  EXPECT_EQ(four.topRow, 5);
  EXPECT_EQ(four.bottomRow, 20);
  EXPECT_FALSE(four.wholeScreen);

  // Two or three arguments: the rows not given take the defaults, the screen is not reset.
  CommandLine two = Parse({"guide.doc", "Help"});
  EXPECT_FALSE(two.topRow || two.bottomRow);
  EXPECT_FALSE(two.wholeScreen);
  CommandLine three = Parse({"guide.doc", "Help", "7"});
  EXPECT_EQ(three.topRow, 7);
  EXPECT_FALSE(three.bottomRow);
}

// -n NODE [DOCUMENT] opens the node on the whole screen; only the forms without a node look
// for a kept place.
TEST(CommandLine, TheNodeOptionNamesTheNodeOnTheWholeScreen) {
  // Written out in full because Parse goes to the other parser; the count passed on includes the
  // program's name and the option itself.
  const char* withDocument[] = {"drusel", "-n", "Help", "guide.doc"};
  const CommandLine named = ParseNodeCommandLine(4, withDocument);
  EXPECT_STREQ(named.documentName, "guide.doc");
  EXPECT_STREQ(named.startNodeName, "Help");
  EXPECT_TRUE(named.wholeScreen && named.nodeNamed && named.documentNamed);
  EXPECT_FALSE(named.topRow || named.bottomRow);

  const char* withoutDocument[] = {"drusel", "--node", "Help"};
  const CommandLine node = ParseNodeCommandLine(3, withoutDocument);
  EXPECT_STREQ(node.documentName, "DRUSEL.DOC");
  // The name holds the default here, so only this flag tells a default from a document the user
  // typed.
  EXPECT_FALSE(node.documentNamed);
  EXPECT_TRUE(node.wholeScreen && node.nodeNamed);

  EXPECT_FALSE(Parse({}).nodeNamed);
  EXPECT_FALSE(Parse({"guide.doc"}).nodeNamed);
  EXPECT_TRUE(Parse({"guide.doc", "Main"}).nodeNamed);
}

// Digits are read up to the first other character, after blanks and at most one sign, and the
// value is taken modulo 256: 261 gives 5, -1 gives 255, and the twenty-digit number gives 210.
// Text without a number gives 0.
TEST(CommandLine, RowArgumentsKeepTheirLowEightBits) {
  const struct {
    const char* text;
    int row;
  } cases[] = {
      {"5", 5},        {"261", 5},
      {"  12", 12},    {"+3", 3},
      {"-1", 255},     {"7x9", 7},
      {"abc", 0},      {"", 0},
      {"-", 0},        {"12345678901234567890", 12345678901234567890ULL % 256},
      {"\t\n 20", 20}, {"--4", 0},
      {"256", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRow(c.text), c.row) << '"' << c.text << '"';
}

TEST(CommandLine, RowsAreClampedToTheScreenOrRefused) {
  // Starts as another kind, so the check for kBandRefused below proves that ChooseRows set it.
  Failure refusal{FailureKind::kOpen};
  CommandLine four = Parse({"d", "n", "5", "20"});
  auto rows = ChooseRows(four, 24, &refusal);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->topRow, 5);
  EXPECT_EQ(rows->bottomRow, 20);

  auto clamped = ChooseRows(Parse({"d", "n", "10", "200"}), 24, &refusal);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->bottomRow, 24);

  auto whole = ChooseRows(Parse({}), 24, &refusal);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->topRow, 0);
  EXPECT_EQ(whole->bottomRow, 24);

  EXPECT_TRUE(ChooseRows(Parse({"d", "n", "21", "24"}), 24, &refusal));  // exactly four rows
  // Both ends count: 21 to 24 is four rows and passes, 22 to 24 is three and is refused.
  EXPECT_FALSE(ChooseRows(Parse({"d", "n", "22", "24"}), 24, &refusal));
  EXPECT_EQ(refusal.kind, FailureKind::kBandRefused);
  EXPECT_NE(refusal.reason.find("rows 0 to 24"), std::string::npos) << refusal.reason;
  EXPECT_FALSE(ChooseRows(Parse({"d", "n", "20", "5"}), 24, &refusal));
  EXPECT_FALSE(ChooseRows(Parse({"d", "n", "30", "300"}), 24, &refusal));  // 300 is row 44
  // The message gives the rows as parsed, 300 - 256 = 44, not the bottom row clamped to 24.
  EXPECT_NE(refusal.reason.find("asked for rows 30 to 44"), std::string::npos) << refusal.reason;
}

TEST(CommandLine, HtmlArgumentsTakeALanguageBeforeTheDocument) {
  auto parse = [](std::vector<const char*> args) {
    args.insert(args.begin(), {"drusel", "--html"});
    return ParseHtmlArguments(static_cast<int>(args.size()), args.data());
  };
  const auto plain = parse({"DOC", "DIR"});
  ASSERT_TRUE(plain);
  EXPECT_STREQ(plain->documentName, "DOC");
  EXPECT_STREQ(plain->folderPath, "DIR");
  EXPECT_EQ(plain->language, nullptr);
  for (const auto& form : {std::vector<const char*>{"--lang", "de", "DOC", "DIR"},
                           std::vector<const char*>{"--lang=de", "DOC", "DIR"}}) {
    const auto withLanguage = parse(form);
    ASSERT_TRUE(withLanguage);
    EXPECT_STREQ(withLanguage->language, "de");
    EXPECT_STREQ(withLanguage->documentName, "DOC");
    EXPECT_STREQ(withLanguage->folderPath, "DIR");
  }
  // A language after the folder, a missing one, or one argument too many or too few.
  for (const auto& form : {std::vector<const char*>{},
                           {"DOC"},
                           {"DOC", "DIR", "x"},
                           {"DOC", "DIR", "--lang", "de"},
                           {"--lang", "DOC", "DIR"},
                           {"--lang", "de"},
                           {"--lang=de", "DOC"},
                           {"--language=de", "DOC", "DIR"}}) {
    // In "--lang DOC DIR" the word DOC stands in the language's place, which leaves one name where
    // two are needed.
    EXPECT_FALSE(parse(form)) << form.size();
  }
}

}  // namespace
}  // namespace drusel
