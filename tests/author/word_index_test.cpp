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

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t at = text.find(open);
  if (at == std::string::npos) return "";
  const size_t start = at + open.size();
  return text.substr(start, text.find(close, start) - start);
}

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

// What the layout counts for each entry of a one-page index is what the page holds.
void ExpectEntryBytes(const WordIndex& index, const std::string& page) {
  size_t at = page.find("<dt>");
  for (size_t word = 0; word < index.WordCount(); ++word) {
    ASSERT_NE(at, std::string::npos);
    const size_t end = page.find("</dd>\n", at) + 6;
    EXPECT_EQ(index.EntryBytes(word), end - at) << page.substr(at, end - at);
    at = page.find("<dt>", end);
  }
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
  ASSERT_EQ(index.FileNames(), std::vector<std::string>{"word_index.html"});
  const std::vector<std::string> entries = Entries(Page(index, 0));
  const std::vector<std::string> expected = {
      "80ch: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "acute: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "again: <a href=\"n_~~Main.html#L2\">The Start 2</a>",
      "and: <a href=\"n_~~Main.html#L2\">The Start 2</a>, <a href=\"n_~~Main.html#L3\">3</a>",
      "capital: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      // Once a line, whatever its case; on each page the title once.
      "cat: <a href=\"n_~~Main.html#L2\">The Start 2</a>, <a href=\"n_~~Other.html#L2\">Other "
      "2</a>",
      "digits: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "été: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "étude: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "letters: <a href=\"n_~~Main.html#L2\">The Start 2</a>",
      "more: <a href=\"n_~~Main.html#L2\">The Start 2</a>",
      // Titles are line 1 of their page.
      "other: <a href=\"n_~~Other.html#L1\">Other 1</a>",
      "start: <a href=\"n_~~Main.html#L1\">The Start 1</a>, <a href=\"n_~~Other.html#L2\">Other "
      "2</a>",
      "straße: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "the: <a href=\"n_~~Main.html#L1\">The Start 1</a>, <a href=\"n_~~Main.html#L2\">2</a>",
      "three: <a href=\"n_~~Main.html#L2\">The Start 2</a>",
      "utf8: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
      "words: <a href=\"n_~~Main.html#L2\">The Start 2</a>",
      "x86: <a href=\"n_~~Main.html#L3\">The Start 3</a>",
  };
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(index.WordCount(), expected.size());
  ExpectEntryBytes(index, Page(index, 0));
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
  EXPECT_TRUE(entries[1].starts_with("common: <a href=\"n_~~Main.html#L2\">Main 2</a>, "));
  EXPECT_TRUE(
      entries[1].ends_with(", <a href=\"n_~~Main.html#L51\">51</a> and 20 more: "
                           "<a href=\"places_of_common.html\">all 70 places</a>"))
      << entries[1];
  // The word's own page links every place.
  ASSERT_EQ(index.FileNames(),
            (std::vector<std::string>{"word_index.html", "places_of_common.html", "places_of_word.html"}));
  const std::string common = Page(index, 1);
  for (int line = 2; line <= 71; ++line) {
    EXPECT_NE(common.find("<a href=\"n_~~Main.html#L" + std::to_string(line) + "\">"),
              std::string::npos)
        << line;
  }
  EXPECT_EQ(common.find("#L72\""), std::string::npos);
  EXPECT_NE(common.find("Every place of &quot;common&quot;, 70 in all. Back to <a "
                        "href=\"word_index.html#c\">the word index</a>."),
            std::string::npos);
  EXPECT_EQ(entries[0], "carried: <a href=\"n_~~Next.html#L2\">Next 2</a>");
  EXPECT_EQ(entries[5], "running: <a href=\"n_~~Open.html#L2\">Open 2</a>");
  EXPECT_EQ(page.find("hidden"), std::string::npos);
  EXPECT_EQ(page.find("loose"), std::string::npos);
  ExpectEntryBytes(index, page);
}

// Past its bound the index is one page per initial, led to from a page of the initials.
TEST(WordIndexTest, SplitsByInitialPastItsBound) {
  auto loaded = LoadText("@node Main\nalpha beta 3rd zulu alpine\n@endnode\n");
  const WebPages pages(loaded->document);
  const WordIndex one(loaded->document, pages);
  EXPECT_EQ(one.FileNames().size(), 1u);
  EXPECT_NE(Page(one, 0).find("<a href=\"#a\">a</a> <a href=\"#b\">b</a>"), std::string::npos);

  // So small a bound that each page holds one word: an initial of two words has two pages.
  const WordIndex split(loaded->document, pages, 100);
  EXPECT_EQ(split.FileNames(),
            (std::vector<std::string>{"word_index.html", "word_index_0.html", "word_index_a.html",
                                      "word_index_a_2.html", "word_index_b.html",
                                      "word_index_m.html", "word_index_z.html"}));
  const std::string initials = Page(split, 0);
  EXPECT_NE(initials.find("<a href=\"word_index_0.html\">0-9</a> <a "
                          "href=\"word_index_a.html\">a</a> <a href=\"word_index_b.html\">b</a>"),
            std::string::npos);
  EXPECT_TRUE(Entries(initials).empty());
  const std::string a = Page(split, 2);
  EXPECT_EQ(a.substr(a.find("<title>"), 30), "<title>Words: a - Main</title>");
  EXPECT_NE(a.find("<h2 id=\"a\">a: alpha to alpha</h2>"), std::string::npos);
  EXPECT_NE(a.find("Pages of a: <a href=\"word_index_a.html\">1</a> <a "
                   "href=\"word_index_a_2.html\">2</a>"),
            std::string::npos);
  std::vector<std::string> entries = Entries(a);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].starts_with("alpha: "));
  entries = Entries(Page(split, 3));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].starts_with("alpine: "));
  EXPECT_EQ(Page(split, 4).find("Pages of"), std::string::npos) << "b has one page";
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
  EXPECT_EQ(pastBound.FileNames()[2], "word_index_a.html") << "both a words on one page";
  for (size_t file = 0; file < pastBound.FileNames().size(); ++file) {
    EXPECT_LT(Page(pastBound, file).size(), whole.size()) << pastBound.FileNames()[file];
  }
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
              " node" + std::to_string(node) + " twice twice" + (node % 2 == 0 ? " half" : "") +
              "\n";
    }
    text += "@endnode\n";
  }
  auto loaded = LoadText(text);
  const WebPages pages(loaded->document);
  const WordIndex whole(loaded->document, pages, WordIndex::kOnePageBytes, 1000000, 1);
  const std::string expected = Page(whole, 0);
  // 6 * 9 lines of "half", in half the nodes; every node has "every".
  EXPECT_NE(expected.find(" and 4 more: <a href=\"places_of_half.html\">all 54 places</a></dd>"),
            std::string::npos);
  EXPECT_EQ(expected.find("<dt>every</dt>"), std::string::npos);
  for (size_t parts : {2, 3, 5}) {
    const WordIndex split(loaded->document, pages, WordIndex::kOnePageBytes, 10, parts);
    ASSERT_EQ(split.FileNames(), whole.FileNames());
    for (size_t file = 0; file < whole.FileNames().size(); ++file) {
      EXPECT_EQ(Page(split, file), Page(whole, file)) << parts << " " << file;
    }
  }
}

// The words of more than half the nodes are left out, and the first page says which; in a
// document of few nodes no word is.
TEST(WordIndexTest, TheCommonestWordsAreLeftOut) {
  std::string text;
  for (int node = 0; node < 10; ++node) {
    text += "@node N" + std::to_string(node) + "\nthe and " + (node < 6 ? "most " : "") +
            (node < 5 ? "half " : "") + "\n@endnode\n";
  }
  auto loaded = LoadText(text);
  const WebPages pages(loaded->document);
  const WordIndex index(loaded->document, pages);
  EXPECT_EQ(index.CommonWords(), (std::vector<std::string>{"and", "most", "the"}));
  const std::string page = Page(index, 0);
  EXPECT_NE(page.find("<p class=\"common\">Left out, as they stand in more than half of the "
                      "nodes: and, most, the.</p>"),
            std::string::npos);
  EXPECT_EQ(page.find("<dt>the</dt>"), std::string::npos);
  EXPECT_NE(page.find("<dt>half</dt>"), std::string::npos);

  auto few = LoadText("@node Main\nthe only node\n@endnode\n");
  const WebPages fewPages(few->document);
  const WordIndex fewIndex(few->document, fewPages);
  EXPECT_TRUE(fewIndex.CommonWords().empty());
  EXPECT_NE(Page(fewIndex, 0).find("<dt>the</dt>"), std::string::npos);
  EXPECT_EQ(Page(fewIndex, 0).find("Left out"), std::string::npos);
}

// A word of more places than one page holds has pages of kPlacesPerPage places, which
// together link every place once, in order, and lead to each other; no page of the index
// passes the bound, however the index is split.
TEST(WordIndexTest, EveryPlaceOfAWordOnPagesWithinTheBound) {
  std::string text;
  constexpr int kNodes = 20;
  constexpr int kLines = 234;  // harbour on every line of half the nodes: 2,340 places
  for (int node = 0; node < kNodes; ++node) {
    text += "@node N" + std::to_string(node) + " \"" + std::string(70, 'T') + "\"\n";
    for (int line = 0; line < kLines; ++line) {
      text += (node < kNodes / 2 ? "harbour " : "") + std::string("word") + std::to_string(line) +
              " w" + std::to_string(node) + "x" + std::to_string(line) + "\n";
    }
    text += "@endnode\n";
  }
  auto loaded = LoadText(text);
  const WebPages pages(loaded->document);
  constexpr size_t kBound = 200000;
  const WordIndex index(loaded->document, pages, kBound);
  const std::vector<std::string>& files = index.FileNames();
  std::vector<std::string> harbour;
  for (size_t file = 0; file < files.size(); ++file) {
    const std::string page = Page(index, file);
    EXPECT_LE(page.size(), files[file].starts_with("word_index") ? kBound : 1000000u)
        << files[file];
    if (files[file].starts_with("places_of_harbour")) harbour.push_back(page);
  }
  ASSERT_EQ(harbour.size(), 3u);
  EXPECT_EQ(files[files.size() - 3], "places_of_harbour.html");
  EXPECT_EQ(files[files.size() - 1], "places_of_harbour_3.html");
  // Every place, once, in document order across the pages.
  std::string places;
  for (const std::string& page : harbour) {
    EXPECT_NE(page.find("Pages: <a href=\"places_of_harbour.html\">1</a> <a "
                        "href=\"places_of_harbour_2.html\">2</a> <a href=\"places_of_harbour_3.html\">3</a>"),
              std::string::npos);
    places += Between(page, "<p class=\"places\">", "</p>");
  }
  std::string expected;
  for (int node = 0; node < kNodes / 2; ++node) {
    for (int line = 2; line < kLines + 2; ++line) {
      expected += "n_~~N" + std::to_string(node) + ".html#L" + std::to_string(line) + ",";
    }
  }
  std::string found;
  for (size_t at = places.find("href=\""); at != std::string::npos;
       at = places.find("href=\"", at + 1)) {
    found += places.substr(at + 6, places.find('"', at + 6) - at - 6) + ",";
  }
  EXPECT_EQ(found, expected);
  EXPECT_NE(harbour[1].find("2340 in all; here 1001 to 2000."), std::string::npos);
  // The entry leads to the first of them.
  bool linked = false;
  for (size_t file = 0; file < files.size() && files[file].starts_with("word_index"); ++file) {
    linked |= Page(index, file)
                  .find(
                      " and 2290 more: <a href=\"places_of_harbour.html\">all 2340 "
                      "places</a>") != std::string::npos;
  }
  EXPECT_TRUE(linked);
}

}  // namespace
}  // namespace drusel
