// The search's patterns: POSIX extended regular expressions read as code page 437, smart
// case, the patterns it refuses, titles, the wrap, the count and the time limits.

#include "browser/search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/load_text.h"

namespace drusel::testing {
namespace {

std::optional<SearchPattern::Found> Find(std::string_view pattern, std::string_view text,
                                         size_t column = 0) {
  SearchPattern compiled(pattern);
  EXPECT_TRUE(compiled.Valid()) << pattern << ": " << compiled.Error();
  return compiled.FindIn(text, column);
}

TEST(SearchPattern, ExtendedRegularExpressionsWithSmartCase) {
  struct Case {
    const char* pattern;
    const char* text;
    int column;  // -1: no match
    int length;
  } cases[] = {
      {"needle", "a Needle here", 2, 6},      // no capital: case does not count
      {"Needle", "a needle here", -1, 0},     // a capital: it does
      {"l.ne [0-9]+", "see line 42.", 4, 7},  // . and a repeated bracket expression
      {"(cat|dog)s?", "hotdogs", 3, 4},
      {"^line", "a line", -1, 0},  // ^ only at the line's start
      {"^a", "a line", 0, 1},
      {"ne$", "a line", 4, 2},
      {"[[:digit:]]{2}", "x1y23", 3, 2},
      {"x*", "abc", 0, 0},  // an empty match is a match
      {"B[a-z]+", "bad Bed", 4, 3},
      {"\\.", "a.b", 1, 1},
  };
  for (const Case& c : cases) {
    const auto found = Find(c.pattern, c.text);
    if (c.column < 0) {
      EXPECT_FALSE(found) << c.pattern;
      continue;
    }
    ASSERT_TRUE(found) << c.pattern;
    EXPECT_EQ(found->column, c.column) << c.pattern;
    EXPECT_EQ(found->length, c.length) << c.pattern;
  }
  // From a column, what stands before it is still seen: ^ does not match there.
  EXPECT_FALSE(Find("^b", "ab", 1));
  EXPECT_EQ(Find("b", "abab", 2)->column, 3);
  EXPECT_TRUE(SearchPattern("abc").Literal());
  EXPECT_FALSE(SearchPattern("a.c").Literal());
}

TEST(SearchPattern, RefusesInvalidSlowAndHugePatternsWithAReason) {
  for (const char* pattern : {"(", "a{2", "[z-a]", "*a)"}) {
    SearchPattern compiled(pattern);
    EXPECT_FALSE(compiled.Valid()) << pattern;
    EXPECT_FALSE(compiled.Error().empty()) << pattern;
    EXPECT_FALSE(compiled.FindIn("anything (", 0)) << pattern;
  }
  // Back-references take exponential time; nested bounded repetitions expand to copies.
  EXPECT_NE(SearchPattern("(.*)(.*)\\2\\1x").Error().find("back-references"), std::string::npos);
  for (const char* pattern :
       {"(a{1,80}){1,80}", "x{1,255}{1,255}", "(((a{1,30}){1,30}){1,30})", "a{1000}"}) {
    EXPECT_EQ(SearchPattern(pattern).Error(), "the pattern is too large") << pattern;
  }
  // Bounded repetitions of a sane size are searched.
  EXPECT_TRUE(SearchPattern("[a-z]{1,80}").Valid());
  EXPECT_TRUE(SearchPattern("(ab|cd){1,20}x").Valid());
}

// Code page 437 bytes are characters of their own, whatever the locale: under smart case a
// small letter finds its capital (é finds É, the capital 0x90) and nothing else; REG_ICASE
// never folds a byte from 0x80 by the ASCII rule (0xA4 ñ is no case of 0x84 ä).
TEST(SearchPattern, CodePageBytesFoldOnlyWithTheirOwnCapital) {
  for (int p = 0x80; p <= 0xFF; ++p) {
    const std::string pattern(1, static_cast<char>(p));
    const bool capital = HasCapital(pattern);
    for (const std::string& written : {pattern, "(" + pattern + ")"}) {
      SearchPattern compiled(written);
      ASSERT_TRUE(compiled.Valid()) << p;
      for (int t = 0x80; t <= 0xFF; ++t) {
        const std::string text = "x" + std::string(1, static_cast<char>(t)) + "y";
        const bool same = p == t || (!capital && FoldCase(static_cast<uint8_t>(t)) == p);
        EXPECT_EQ(compiled.FindIn(text, 0).has_value(), same) << std::hex << written << " in " << t;
      }
    }
  }
  EXPECT_EQ(FoldCase(0x90), 0x82);  // É é
  EXPECT_EQ(FoldCase(0x9A), 0x81);  // Ü ü
  EXPECT_EQ(FoldCase(0xE1), 0xE1);  // ß has no capital
  EXPECT_EQ(*Find("caf\x82", "CAF\x90!"), (SearchPattern::Found{0, 4}));
  EXPECT_FALSE(Find("CAF\x90", "caf\x82"));
}

constexpr char kTitled[] =
    "@node Main \"Start here\"\n"
    "first line\n"
    "@endnode\n"
    "@node B \"The Tools\"\n"
    "tools and tools\n"
    "@endnode\n"
    "@node C \"Last\"\n"
    "no more tools\n"
    "@endnode\n";

TEST(Search, TitlesComeBeforeTheirNodesLinesAndTheWrapIsTold) {
  auto loaded = LoadText(kTitled);
  const Document& d = loaded->document;
  const SearchPoint top{d.nodes[0].firstLine, 0, true, 0};
  SearchResult found = FindMatch(d, SearchPattern("tools"), top, SearchDirection::kForward);
  ASSERT_TRUE(found.match);
  EXPECT_TRUE(found.match->inTitle);
  EXPECT_EQ(found.match->nodeIndex, 1);
  EXPECT_EQ(found.match->line, d.nodes[1].firstLine);
  EXPECT_FALSE(found.wrapped);
  // Backward from Main's title: round to the end, the last "tools" in C.
  found = FindMatch(d, SearchPattern("tools"), top, SearchDirection::kBackward);
  ASSERT_TRUE(found.match);
  EXPECT_EQ(found.match->nodeIndex, 2);
  EXPECT_FALSE(found.match->inTitle);
  EXPECT_TRUE(found.wrapped);
  // "here" stands only in Main's title: from after it, the wrap finds it again.
  const SearchPoint after{d.nodes[1].firstLine, 0, false, 1};
  found = FindMatch(d, SearchPattern("here"), after, SearchDirection::kForward);
  ASSERT_TRUE(found.match);
  EXPECT_TRUE(found.match->inTitle);
  EXPECT_TRUE(found.wrapped);
}

TEST(Search, CountsTheMatchesAsNStepsThroughThem) {
  auto loaded = LoadText(kTitled);
  const Document& d = loaded->document;
  const auto far = SearchClock::now() + std::chrono::hours(1);
  SearchPattern tools("tools");
  // The title's, two on B's line, one in C: the second of B's line is the third.
  const TextLine* bLine = d.nodes[1].firstLine;
  const MatchCount count = CountMatches(d, tools, Match{1, bLine, 10, 5, false}, far, far);
  EXPECT_EQ(count.number, 3);
  EXPECT_EQ(count.total, 4);
  EXPECT_TRUE(count.complete);

  // A count whose time has run out once it reached the match stops there: "1 of 1+".
  std::string many = "@node Main\n";
  for (int i = 0; i < 500; ++i) many += "tools\n";
  many += "@endnode\n";
  auto big = LoadText(many);
  const Document& m = big->document;
  const Match first{0, m.nodes[0].firstLine, 0, 5, false};
  const MatchCount cut = CountMatches(m, tools, first, SearchClock::now(), far);
  EXPECT_EQ(cut.number, 1);
  EXPECT_LT(cut.total, 500);
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(CountMatches(m, tools, first, far, far).total, 500);
}

// Every line read with a line end keeps a blank for it, and a title without its closing
// quote ends in that blank too: the search sees neither, so $ matches after the last
// character the row shows. Blanks the author wrote before the line end stay, and a line
// read without a line end (the file's last) keeps its last character. The document's last
// node ends the file without a newline.
constexpr char kLineEnds[] =
    "@node Main \"Chapters\"\n"
    "chapter 10\n"
    "chapter 11\n"
    "two blanks at the end  \n"
    "\n"
    "zzuniq\n"
    "a zzuniq b\n"
    "@endnode\n"
    "@node Open \"An open title\n"
    "text\n"
    "@endnode\n"
    "@node Last\n"
    "no line end";

TEST(Search, DollarMatchesAtTheEndOfWhatTheRowShows) {
  auto loaded = LoadText(kLineEnds);
  const Document& d = loaded->document;
  const SearchPoint top{d.nodes[0].firstLine, 0, true, 0};
  const auto far = SearchClock::now() + std::chrono::hours(1);
  struct Case {
    const char* pattern;
    std::string text;  // the title or line the first match stands in; empty: not found
    int column;
    int length;
    int total;  // the matches counted through the document
  } cases[] = {
      {"zzuniq$", "zzuniq", 0, 6, 1},
      {"zzuniq $", "", 0, 0, 0},  // the line end is no blank on the page
      {"zzuniq ", "a zzuniq b", 2, 7, 1},
      {"ch[a-z]+ter 1[0-9]$", "chapter 10", 0, 10, 2},
      {"[0-9]$", "chapter 10", 9, 1, 2},
      {"end  $", "two blanks at the end  ", 18, 5, 1},  // the author's blanks stay
      {"the end$", "", 0, 0, 0},
      {" $", "two blanks at the end  ", 22, 1, 1},
      {"^$", "", 0, 0, 1},  // the empty line
      // A title keeps the blanks that centre it, (80 - 14) / 2 and (80 - 8) / 2.
      {"title$", std::string(33, ' ') + "An open title", 41, 5, 1},
      {"^ +Chapters$", std::string(36, ' ') + "Chapters", 0, 44, 1},
      {"b$", "a zzuniq b", 9, 1, 1},
      {"line end$", "no line end", 3, 8, 1},  // read without a line end: nothing is cut
  };
  for (const Case& c : cases) {
    const SearchPattern pattern(c.pattern);
    const SearchResult found = FindMatch(d, pattern, top, SearchDirection::kForward);
    if (c.total == 0) {
      EXPECT_FALSE(found.match) << c.pattern;
      continue;
    }
    ASSERT_TRUE(found.match) << c.pattern;
    const Match& m = *found.match;
    const std::string_view where = m.inTitle ? TitleText(d, m.nodeIndex) : ShownText(m.line);
    EXPECT_EQ(where, c.text) << c.pattern;
    EXPECT_EQ(m.column, c.column) << c.pattern;
    EXPECT_EQ(m.length, c.length) << c.pattern;
    EXPECT_EQ(CountMatches(d, pattern, m, far, far).total, c.total) << c.pattern;
    // Backward from the top goes round to the last match, the same one when it is alone;
    // the painting sees the first where the search does.
    const SearchResult back = FindMatch(d, pattern, top, SearchDirection::kBackward);
    ASSERT_TRUE(back.match) << c.pattern;
    if (c.total == 1) {
      EXPECT_EQ(back.match->line, m.line) << c.pattern;
      EXPECT_EQ(back.match->column, m.column) << c.pattern;
    }
    int painted = -1;
    ForEachMatchIn(pattern, where, [&](int column, int) {
      if (painted < 0) painted = column;
    });
    EXPECT_EQ(painted, c.column) << c.pattern;
  }
  // The stored text itself still ends in the blank; only the search leaves it out.
  EXPECT_EQ(d.nodes[0].firstLine->Text(), "chapter 10 ");
}

// A search that has run out of time stops and says so instead of going on: the clock is
// read every few lines, so a pattern written to be slow cannot hang the program.
TEST(Search, ASearchPastItsDeadlineGivesUp) {
  std::string text = "@node Main\n";
  for (int i = 0; i < 300; ++i) text += std::string(80, 'a') + "\n";
  text += "@endnode\n";
  auto loaded = LoadText(text);
  const Document& d = loaded->document;
  const SearchPoint top{d.nodes[0].firstLine, 0, true, 0};
  for (SearchDirection direction : {SearchDirection::kForward, SearchDirection::kBackward}) {
    const SearchResult late =
        FindMatch(d, SearchPattern("(.?.?.?){1,20}x"), top, direction, SearchClock::now());
    EXPECT_TRUE(late.timedOut);
    EXPECT_FALSE(late.match);
  }
  const SearchResult inTime = FindMatch(d, SearchPattern("a+x"), top, SearchDirection::kForward,
                                        SearchClock::now() + std::chrono::hours(1));
  EXPECT_FALSE(inTime.timedOut);
  EXPECT_FALSE(inTime.match);
}

}  // namespace
}  // namespace drusel::testing
