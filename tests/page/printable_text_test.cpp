#include "page/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace drusel {
namespace {

// A name as the user gave it, echoed in a message: whatever its bytes, nothing in it may
// steer the terminal, and what the user's locale shows as a character stays that character.
TEST(PrintableFileName, EchoesOnlyWhatTheLocaleShowsAsCharacters) {
  struct Case {
    const char* what;
    std::string name;
    std::string utf8;
    std::string ascii;
  };
  const Case cases[] = {
      {"plain ASCII", "Main.doc", "Main.doc", "Main.doc"},
      {"C0 controls and DEL",
       "a\x1b[2J\x07\x7f"
       "b",
       "a?[2J??b", "a?[2J??b"},
      {"8-bit CSI alone",
       "a\x9b"
       "31m",
       "a?31m", "a?31m"},
      {"every C1 byte alone", "\x80\x85\x9f", "???", "???"},
      {"C1 written in UTF-8 (U+009B, U+0085)",
       "a\xc2\x9b"
       "b\xc2\x85",
       "a?b?", "a??b??"},
      {"accented letters", "Caf\xc3\xa9", "Caf\xc3\xa9", "Caf??"},
      {"a letter past the C1 range (U+00A0)", "\xc2\xa0", "\xc2\xa0", "??"},
      {"three and four byte characters", "\xe2\x86\x91\xf0\x9f\x98\x80",
       "\xe2\x86\x91\xf0\x9f\x98\x80", "???????"},
      {"an overlong slash", "\xc0\xaf", "??", "??"},
      {"a surrogate", "\xed\xa0\x80", "???", "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "????", "????"},
      {"a character cut at the end", "x\xe2\x86", "x??", "x??"},
      {"a lead byte followed by ASCII",
       "\xc3"
       "A",
       "?A", "?A"},
      {"a lone continuation byte", "\xa9x", "?x", "?x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableFileName(c.name, Charset::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(PrintableFileName(c.name, Charset::kAscii), c.ascii) << c.what;
  }
}

// A node name of any length is echoed by its first 40 characters, as a DRUSEL_OPTIONS word is;
// the document's name, a path the user may need whole, is not cut.
TEST(PrintableText, AMissingNodeIsNamedByItsFirstFortyCharacters) {
  const std::string forty(40, 'n');
  const std::string folder(100, 'f');
  EXPECT_EQ(NoNodeNamed("D.DOC", forty), "D.DOC: no node is named \"" + forty + "\"");
  EXPECT_EQ(NoNodeNamed(folder + "/D.DOC", std::string(5000, 'n')),
            folder + "/D.DOC: no node is named \"" + forty + "...\"");
  EXPECT_EQ(EchoedWord("a\x1b[2J"), "a?[2J");
}

}  // namespace
}  // namespace drusel
