/*
 * Checks how a text of option words becomes a set of switches, and how the refusal of a wrong word
 * reads. ParseOptions yields the switches together with an optional Failure that carries the
 * unknown word, and FailureNote turns such a Failure into the line the user sees. The message
 * tests build their Failure by hand, so the wording is checked apart from the parser.
 */
#include "program/options.h"

#include <gtest/gtest.h>

#include "page/failure_wording.h"

namespace drusel {
namespace {

// The line that refuses an unknown word, as the wording of its failure gives it.
std::string UnknownOptionMessage(const std::string& word) {
  return FailureNote(Failure{FailureKind::kUnknownOption, word});
}

// One unknown word leaves every switch off: "keys colour mouse" gives neither keys nor mouse,
// though both are known and keys comes first.
TEST(Options, WordsSwitchOnTheirPartAndAnUnknownWordIsNamed) {
  struct Case {
    const char* text;
    bool keys;
    bool mouse;
    const char* unknown;
    bool watch = false;
  } cases[] = {
      {nullptr, false, false, nullptr},
      {"", false, false, nullptr},
      {" \t ", false, false, nullptr},
      {"keys", true, false, nullptr},
      {"mouse", false, true, nullptr},
      {"  mouse\tkeys ", true, true, nullptr},
      {"keys keys", true, false, nullptr},
      {"watch", false, false, nullptr, true},
      {"keys watch mouse", true, true, nullptr, true},
      // Words are exact: no other case, no prefix, no separator but blanks.
      {"Keys", false, false, "Keys"},
      {"key", false, false, "key"},
      {"keys,mouse", false, false, "keys,mouse"},
      {"keys colour mouse", false, false, "colour"},
      {"Watch", false, false, "Watch"},
      {"watch colour", false, false, "colour"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.text);
    const char* label = c.text == nullptr ? "(unset)" : c.text;
    EXPECT_EQ(parsed.options.keys, c.keys) << label;
    EXPECT_EQ(parsed.options.mouse, c.mouse) << label;
    EXPECT_EQ(parsed.options.watch, c.watch) << label;
    if (c.unknown == nullptr) {
      EXPECT_FALSE(parsed.unknown) << label;
    } else {
      // The next lines read through the optional, so an empty one has to stop the test here.
      ASSERT_TRUE(parsed.unknown) << label;
      EXPECT_EQ(parsed.unknown->kind, FailureKind::kUnknownOption);
      EXPECT_EQ(parsed.unknown->name, c.unknown);
    }
  }
}

TEST(Options, TheMessageNamesTheWordPrintablyAndTheKnownWords) {
  EXPECT_EQ(UnknownOptionMessage("colour"),
            "DRUSEL_OPTIONS: unknown word \"colour\" (known words: keys, mouse, watch, resume)");
  // ESC [2J clears a terminal, so the echoed word must not carry its escape byte; what stands in
  // its place is left open.
  const std::string message = UnknownOptionMessage("a\x1b[2Jb");
  EXPECT_EQ(message.find('\x1b'), std::string::npos);
}

TEST(Options, ALongWordIsEchoedByItsFirstFortyCharacters) {
  const std::string forty(40, 'w');
  EXPECT_EQ(UnknownOptionMessage(forty), "DRUSEL_OPTIONS: unknown word \"" + forty +
                                             "\" (known words: keys, mouse, watch, resume)");
  EXPECT_EQ(UnknownOptionMessage(forty + "x"),
            "DRUSEL_OPTIONS: unknown word \"" + forty +
                "...\" (known words: keys, mouse, watch, resume)");
  EXPECT_EQ(UnknownOptionMessage(std::string(100 * 1024, 'w')), UnknownOptionMessage(forty + "x"));
  // Characters, not bytes: the cut never splits one.
  std::string accents;
  // Each letter takes two bytes, so 41 of them are 82 bytes and one character over the limit. The
  // first 80 bytes are 40 letters; with the x added, that word too has 41 characters and the same
  // first 40, so both give one message.
  for (int i = 0; i < 41; ++i) accents += "\xc3\xa9";
  const std::string cut = UnknownOptionMessage(accents);
  EXPECT_EQ(cut, UnknownOptionMessage(accents.substr(0, 80) + "x"));
  EXPECT_NE(cut.find("...\""), std::string::npos);
  EXPECT_EQ(cut.find("\xc3\""), std::string::npos);
}

TEST(Options, ResumeIsAWordOfItsOwn) {
  // The last row is a longer word that begins with resume and still switches nothing on.
  struct Case {
    const char* text;
    bool keys;
    bool resume;
  } cases[] = {{"resume", false, true},
               {"keys resume", true, true},
               {"keys", true, false},
               {"resumed", false, false}};
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.text);
    EXPECT_EQ(parsed.options.keys, c.keys) << c.text;
    EXPECT_EQ(parsed.options.resume, c.resume) << c.text;
    EXPECT_FALSE(parsed.options.mouse) << c.text;
  }
}

}  // namespace
}  // namespace drusel
