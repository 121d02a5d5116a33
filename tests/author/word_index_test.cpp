#include "author/word_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "author/html_sink.h"
#include "author/web_pages.h"
#include "support/load_text.h"

namespace drusel {
namespace {

using testing::LoadText;

std::string Page(const WordIndex& index, size_t file) {
  StringSink sink;
  index.WritePage(file, sink);
  return sink.whole;
}

// The words of an index page with what follows each of them, "word: places".
std::vector<std::string> Entries(const std::string& page) {
  std::vector<std::string> entries;
  for (size_t at = page.find("<dt>"); at != std::string::npos; at = page.find("<dt>", at + 1)) {
    const size_t word = at + 4;
    const size_t places = page.find("<dd>", word) + 4;
    entries.push_back(page.substr(word, page.find("</dt>", word) - word) + ": " +
                      page.substr(places, page.find("</dd>", places) - places));
  }
  return entries;
}

TEST(WordIndexTest, WordsInAlphabeticalOrderWithTheirLines) {
  auto loaded = LoadText(
      "@node Main \"The Start\"\n"
      "Words of three letters or more: the cat, an ox, CAT and Cat again; cat.\n"
      "Digits: 80ch utf8 417 x86 and \x90t\x82 (capital E acute), \x82tude, \x85 la, stra\xe1"
      "e\n"
      "@endnode\n"
      "@node Other\n"
      "cat @{\"start\" link Main}\n"
      "@endnode\n");
  const WebPages pages(loaded->document);
  const WordIndex index(loaded->document, pages);
  ASSERT_EQ(index.FileNames(), std::vector<std::string>{"~words.html"});
  const std::vector<std::string> entries = Entries(Page(index, 0));
  const std::vector<std::string> expected = {
      "80ch: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "acute: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "again: <a href=\"~~Main.html#L2\">The Start 2</a>",
      "and: <a href=\"~~Main.html#L2\">The Start 2</a>, <a href=\"~~Main.html#L3\">3</a>",
      "capital: <a href=\"~~Main.html#L3\">The Start 3</a>",
      // Once a line, whatever its case; on each page the title once.
      "cat: <a href=\"~~Main.html#L2\">The Start 2</a>, <a href=\"~~Other.html#L2\">Other 2</a>",
      "digits: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "été: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "étude: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "letters: <a href=\"~~Main.html#L2\">The Start 2</a>",
      "more: <a href=\"~~Main.html#L2\">The Start 2</a>",
      // Titles are line 1 of their page.
      "other: <a href=\"~~Other.html#L1\">Other 1</a>",
      "start: <a href=\"~~Main.html#L1\">The Start 1</a>, <a href=\"~~Other.html#L2\">Other 2</a>",
      "straße: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "the: <a href=\"~~Main.html#L1\">The Start 1</a>, <a href=\"~~Main.html#L2\">2</a>",
      "three: <a href=\"~~Main.html#L2\">The Start 2</a>",
      "utf8: <a href=\"~~Main.html#L3\">The Start 3</a>",
      "words: <a href=\"~~Main.html#L2\">The Start 2</a>",
      "x86: <a href=\"~~Main.html#L3\">The Start 3</a>",
  };
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(index.WordCount(), expected.size());
}

// At most 50 places a word, then how many more; the lines of a node that runs on into the
// next count under the node they stand in, once; lines outside nodes and words past the
// row's 80 columns are not there.
TEST(WordIndexTest, PlacesAreBoundedAndCountedOnce) {
  std::string text = "@node Main\n";
  for (int i = 0; i < 70; ++i) text += "common word\n";
  text += std::string(78, '.') + " hidden\n@endnode\nloose outside\n@node Open\nrunning\n";
  text += "@node Next\ncarried\n@endnode\n";
  auto loaded = LoadText(text);
  const WebPages pages(loaded->document);
  const WordIndex index(loaded->document, pages);
  const std::string page = Page(index, 0);
  const std::vector<std::string> entries = Entries(page);
  // carried, common, main, next, open, running, word: titles are the names here.
  ASSERT_EQ(entries.size(), 7u) << ::testing::PrintToString(entries);
  EXPECT_TRUE(entries[1].starts_with("common: <a href=\"~~Main.html#L2\">Main 2</a>, "));
  EXPECT_TRUE(entries[1].ends_with(", <a href=\"~~Main.html#L51\">51</a> and 20 more"))
      << entries[1];
  EXPECT_EQ(entries[0], "carried: <a href=\"~~Next.html#L2\">Next 2</a>");
  EXPECT_EQ(entries[5], "running: <a href=\"~~Open.html#L2\">Open 2</a>");
  EXPECT_EQ(page.find("hidden"), std::string::npos);
  EXPECT_EQ(page.find("loose"), std::string::npos);
}

// Past its bound the index is one page per initial, led to from a page of the initials.
TEST(WordIndexTest, SplitsByInitialPastItsBound) {
  auto loaded = LoadText("@node Main\nalpha beta 3rd zulu alpine\n@endnode\n");
  const WebPages pages(loaded->document);
  const WordIndex one(loaded->document, pages);
  EXPECT_EQ(one.FileNames().size(), 1u);
  EXPECT_NE(Page(one, 0).find("<a href=\"#a\">a</a> <a href=\"#b\">b</a>"), std::string::npos);

  const WordIndex split(loaded->document, pages, 100);
  EXPECT_EQ(split.FileNames(),
            (std::vector<std::string>{"~words.html", "~words-0.html", "~words-a.html",
                                      "~words-b.html", "~words-m.html", "~words-z.html"}));
  const std::string initials = Page(split, 0);
  EXPECT_NE(initials.find("<a href=\"~words-0.html\">0-9</a> <a href=\"~words-a.html\">a</a>"),
            std::string::npos);
  EXPECT_TRUE(Entries(initials).empty());
  const std::string a = Page(split, 2);
  EXPECT_EQ(a.substr(a.find("<title>"), 30), "<title>Words: a - Main</title>");
  const std::vector<std::string> entries = Entries(a);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].starts_with("alpha: "));
  EXPECT_TRUE(entries[1].starts_with("alpine: "));
}

// The bound holds the one page's bytes: a page of exactly that size is still one page, and
// is written as it was measured.
TEST(WordIndexTest, OnePageUpToItsBoundAndNoFurther) {
  auto loaded = LoadText("@node Main\nalpha beta 3rd zulu alpine\n@endnode\n");
  const WebPages pages(loaded->document);
  const std::string whole = Page(WordIndex(loaded->document, pages), 0);
  const WordIndex atBound(loaded->document, pages, whole.size());
  EXPECT_EQ(atBound.FileNames().size(), 1u);
  EXPECT_EQ(Page(atBound, 0), whole);
  EXPECT_EQ(Page(atBound, 0), whole) << "written a second time";
  const WordIndex pastBound(loaded->document, pages, whole.size() - 1);
  EXPECT_EQ(pastBound.FileNames().size(), 6u);
  EXPECT_TRUE(Entries(Page(pastBound, 0)).empty());
}

// Read in parts side by side, a document gives the same index as read at once: the places
// in document order, at most 50 of them kept across the parts, the others counted.
TEST(WordIndexTest, PartsReadSideBySideMakeTheSameIndex) {
  std::string text;
  for (int node = 0; node < 12; ++node) {
    text += "@node N" + std::to_string(node) + " \"Title " + std::to_string(node % 3) + "\"\n";
    for (int line = 0; line < 9; ++line) {
      text += "every line has common words; word" + std::string(1, static_cast<char>('a' + line)) +
              " node" + std::to_string(node) + " twice twice\n";
    }
    text += "@endnode\n";
  }
  auto loaded = LoadText(text);
  const WebPages pages(loaded->document);
  const WordIndex whole(loaded->document, pages, WordIndex::kOnePageBytes, 1000000, 1);
  const std::string expected = Page(whole, 0);
  EXPECT_NE(expected.find(" and 58 more</dd>"), std::string::npos);  // 12 * 9 lines of "every"
  for (size_t parts : {2, 3, 5}) {
    const WordIndex split(loaded->document, pages, WordIndex::kOnePageBytes, 10, parts);
    EXPECT_EQ(Page(split, 0), expected) << parts;
  }
}

}  // namespace
}  // namespace drusel
