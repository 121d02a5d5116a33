/*
 * Runs small documents through the document checker and compares the findings it returns, line
 * numbers and wording included. A table of documents held in memory covers the single faults, with
 * one loop handing each row to CheckDocumentBytes; separate tests cover the UTF-8 note, the table
 * sizes at which checking stops, and example documents read from disk. The tests of RunCheck go
 * through a temporary file and captured output, because they look at the exit status (0 without
 * findings, 1 with findings, 2 when the file cannot be opened) and at the printed text. Messages
 * are spelled out in full, so a change of wording in the checker has to be made here too.
 */
#include "author/check_document.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/author_files.h"

namespace drusel {

// GoogleTest finds this function by argument-dependent lookup, which is why it stands directly in
// drusel: in the unnamed namespace below, that lookup would miss it and a failed comparison would
// lose this readable form. The blank after the character is written only when there is a
// character, so a finding without one prints as "4: " and then its message, with no double blank.
void PrintTo(const CheckFinding& finding, std::ostream* os) {
  *os << finding.line << ": " << finding.character << (finding.character.empty() ? "" : " ")
      << finding.message;
}

namespace {

using testing::CapturedFile;
using testing::TempDocument;

const std::string k50(50, 'n');  // one character more than a node name holds
const std::string k51(51, 't');  // one more than a target, contents or index name
// The count form of the constructor is needed: a string built from the literal "\0" would stop at
// its first zero byte and be empty, and the NUL rows of the table would then test documents that
// hold no NUL.
const std::string kNul(1, '\0');
const std::string kMain = "@node Main\nx\n@endnode\n";
const std::string kUtf8Note =
    "note: the document reads as UTF-8 (this is its first line with a character beyond ASCII), "
    "but without a coding line drusel shows it as code page 437, so each such character shows "
    "as two or more others: put the line \"@remark coding: utf-8\" among its first five lines "
    "(or, for a file that must stay code page 437, convert it with iconv -f UTF-8 -t "
    "CP437//TRANSLIT)";

// One row of the table: a document and the complete result expected for it.
struct CheckCase {
  // Names the row in a failure trace; it takes no part in the comparison.
  const char* what;
  // A std::string and not a C string, because some rows hold NUL bytes and a C string would end at
  // the first of them.
  std::string document;
  // Listed in the order in which the checker returns them, since vectors compare element by
  // element. The initialisers give line, message and character; leaving out the third means an
  // empty character. An empty list says that the document is clean, which rows at the very edge of
  // a limit rely on, such as the last line of 7 + 291 = 298 characters without a line end.
  std::vector<CheckFinding> findings;
};

// One document per finding; each is clean but for the fault it shows (and what follows from
// that fault by the browser's own rules).
const std::vector<CheckCase>& Cases() {
  // Line numbers count from 1, and a row lists what follows from its fault as well, such as a
  // 51-character target that is cut to 50 and then matches no node. In the rows with cut lines one
  // read takes at most 298 characters: 300 x's arrive as 298 and 2, and the first piece loses 298
  // - 129 = 169. 600 x's arrive as 298, 298 and 4; the notice of the cut comes once, after the
  // findings of the first piece and before those of the second, and the piece of 4 adds nothing.
  static const std::vector<CheckCase> cases = {
      {"link target no node bears, with the node of other case named",
       "@index Help\n@node Main\nSee @{\"it\" link help}.\n@endnode\n@node Help\nx\n@endnode\n",
       {{3,
         "link \"it\" leads to \"help\", but no node is named \"help\" (node \"Help\" at line 5 "
         "differs in case)"}}},
      {"contents name no node bears",
       "@node Main\nx\n@endnode\n@toc Contnets\n",
       {{4, "\"@toc\" names \"Contnets\": no node is named \"Contnets\""}}},
      {"index name no node bears; the later directive decides",
       "@index Main\n@node Main\nx\n@endnode\n@index Idx\n",
       {{5, "\"@index\" names \"Idx\": no node is named \"Idx\""}}},
      {"no Main, a node of other case named",
       "@node main\nx\n@endnode\n",
       {{1,
         "no node is named \"Main\", the node the browser opens first (node \"main\" at line 1 "
         "differs in case)"}}},
      {"node name used twice",
       "@node Main\n@{\"again\" link Main}\n@endnode\n@node Main\ny\n@endnode\n",
       {{4, "node name \"Main\" is used again (first at line 1): this node can never be opened"}}},
      {"node not reached: a link outside every node leads nowhere",
       "@node Main\n@{\"a\" link A}\n@endnode\n@node A\n@{\"b\" link B}\n@endnode\n"
       "@{\"c\" link C}\n@node B\nb\n@endnode\n@node C\nc\n@endnode\n",
       {{7, "text outside every node: it is never shown"},
        {7, "link to \"C\" outside every node: it is never shown"},
        {11,
         "node \"C\" is not reached from \"Main\": no link, \"@toc\" or \"@index\" leads to it"}}},
      {"node not closed before the next node",
       "@node Main\n@{\"b\" link B}\n@node B\nx\n@endnode\n",
       {{1, "node \"Main\" has no \"@endnode\" before the next \"@node\" (line 3)"}}},
      {"node not closed before the end of the file",
       "@node Main\nx\n",
       {{1, "node \"Main\" has no \"@endnode\" before the end of the file"}}},
      {"@endnode with no open node",
       "@node Main\nx\n@endnode\n@endnode\n",
       {{4, "\"@endnode\" with no open node"}}},
      {"text outside every node; blank lines there are no finding",
       "Intro\n\n@node Main\nx\n@endnode\n \n",
       {{1, "text outside every node: it is never shown"}}},
      {"source line longer than 298 characters",
       "@node Main\n" + std::string(300, 'x') + "\n@endnode\n",
       {{2,
         "text line holds 298 characters: a line keeps 129, so its last 169 characters are lost"},
        {2, "text line is 129 characters wide: a row shows 80, the rest never shows"},
        {2,
         "line of 300 characters is cut: one read takes 297 characters and the line end (298 in "
         "all), so it is read as 2 separate lines"}}},
      {"source line of three pieces is one finding about the split",
       "@node Main\n" + std::string(600, 'x') + "\n" + std::string(300, ' ') + "\n@endnode\n",
       {{2,
         "text line holds 298 characters: a line keeps 129, so its last 169 characters are lost"},
        {2, "text line is 129 characters wide: a row shows 80, the rest never shows"},
        {2,
         "line of 600 characters is cut: one read takes 297 characters and the line end (298 in "
         "all), so it is read as 3 separate lines"},
        {2,
         "text line holds 298 characters: a line keeps 129, so its last 169 characters are lost"},
        {2, "text line is 129 characters wide: a row shows 80, the rest never shows"},
        // Blanks past the limit are no loss.
        {3,
         "line of 300 characters is cut: one read takes 297 characters and the line end (298 in "
         "all), so it is read as 2 separate lines"}}},
      {"text line of more than 129 characters",
       "@node Main\n" + std::string(120, 'x') + "@{\"twelve chars\" link Main}\n@endnode\n",
       {{2, "text line holds 132 characters: a line keeps 129, so its last 3 characters are lost"},
        {2, "text line is 129 characters wide: a row shows 80, the rest never shows"}}},
      {"text line wider than a row; markup does not count",
       "@node Main\n@{b}" + std::string(81, 'x') + "@{u}\n@endnode\n",
       {{2, "text line is 81 characters wide: a row shows 80, the rest never shows"}}},
      {"node name longer than its field",
       "@node Main\nx\n@endnode\n@node " + k50 + "\ny\n@endnode\n",
       {{4, "node name \"" + k50 + "\" is longer than 49 characters (50): it is cut"},
        {4, "node \"" + k50.substr(0, 49) +
                "\" is not reached from \"Main\": no link, \"@toc\" or \"@index\" leads to it"}}},
      {"title longer than its field",
       "@node Main \"" + std::string(81, 'T') + "\"\nx\n@endnode\n",
       {{1,
         "title \"" + std::string(81, 'T') + "\" is longer than 80 characters (81): it is cut"}}},
      {"link target longer than its field",
       "@node Main\n@{\"a\" link " + k51 + "}\n@endnode\n",
       {{2, "link target \"" + k51 + "\" is longer than 50 characters (51): it is cut"},
        {2, "link \"a\" leads to \"" + k51.substr(0, 50) + "\", but no node is named \"" +
                k51.substr(0, 50) + "\""}}},
      {"contents name longer than its field",
       "@toc " + k51 + "\n@node Main\nx\n@endnode\n",
       {{1, "\"@toc\" name \"" + k51 + "\" is longer than 50 characters (51): it is cut"},
        {1, "\"@toc\" names \"" + k51.substr(0, 50) + "\": no node is named \"" +
                k51.substr(0, 50) + "\""}}},
      {"index name longer than its field",
       "@index " + k51 + "\n@node Main\nx\n@endnode\n",
       {{1, "\"@index\" name \"" + k51 + "\" is longer than 50 characters (51): it is cut"},
        {1, "\"@index\" names \"" + k51.substr(0, 50) + "\": no node is named \"" +
                k51.substr(0, 50) + "\""}}},
      {"link without its closing quote",
       "@node Main\nsee @{\"open\n@endnode\n",
       {{2,
         "link not closed: no double quote ends its shown text, so the rest of the line shows "
         "as the link"},
        {2, "link \"open \" has no target name"}}},
      {"link without \"link \" after its quote",
       "@node Main\n@{\"a\"} rest\n@endnode\n",
       {{2,
         "link not closed: no \"link \" follows its shown text, so the rest of the line is "
         "hidden"},
        {2, "link \"a\" has no target name"}}},
      {"link without \"}\" after its target",
       "@node Main\n@{\"a\" link Main\n@endnode\n",
       {{2, "markup not closed: no \"}\" follows, so the rest of the line is hidden"}}},
      {"colour switch without \"}\"",
       "@node Main\nx @{b rest\n@endnode\n",
       {{2, "markup not closed: no \"}\" follows, so the rest of the line is hidden"}}},
      {"colour switch of another letter; only the first letter counts",
       "@node Main\n@{bold}x @{B}y\n@endnode\n",
       {{2,
         "colour switch with the letter \"B\" changes nothing: only i, b and u switch the "
         "colour"}}},
      {"markup right after another",
       "@node Main\n@{b}@{u}x\n@endnode\n",
       {{2,
         "markup \"@{u}\" directly follows another markup and is shown as text: put a "
         "character between them"}}},
      {"link without \"link \" of its own",
       "@node Main\n@{\"a\"} and @{\"b\" link Main}\n@endnode\n",
       {{2,
         "link \"a\" has no \"link \" of its own: it takes the target of the next link on the "
         "line and hides the text up to that link's \"}\""}}},
      {"directive word in the wrong case",
       "@node Main\n@Remark not a comment\n@endnode\n",
       {{2,
         "\"@Remark\" is shown as text: a directive is written in lower case (\"@remark\") at "
         "the very start of the line"}}},
      {"directive word behind a blank",
       "@node Main\nx\n @endnode\n@endnode\n",
       {{3,
         "\"@endnode\" is shown as text: a directive must begin the line, with no blank "
         "before it"}}},
      {"@toc against the name",
       "@tocMain\n@node Main\nx\n@endnode\n",
       {{1,
         "\"@toc\" is written against the name, so its first letter is lost and \"ain\" is "
         "read: put a blank between them"},
        {1, "\"@toc\" names \"ain\": no node is named \"ain\""}}},
      {"@index against the name",
       "@node Main\nx\n@endnode\n@indexMMain\n",
       {{4,
         "\"@index\" is written against the name, so its first letter is lost and \"Main\" "
         "is read: put a blank between them"}}},
      {"NUL byte hides the rest of its line, links included; told once for the line",
       "@node Main\nshown" + kNul + " @{\"lost\" link Main}" + kNul + "\n@endnode\n",
       {{2, "NUL byte: the rest of the line after it is not read, links included"}}},
      {"NUL byte in a directive",
       "@node Main\nx\n@endnode\n@toc" + kNul + " Main\n",
       {{4, "NUL byte: the rest of the line after it is not read, links included"}}},
      {"title quote against the node name",
       "@node Main\n@{\"h\" link Help}\n@endnode\n@node Help\"The help\"\nx\n@endnode\n",
       {{2, "link \"h\" leads to \"Help\", but no node is named \"Help\""},
        {4,
         "the title's double quote is written against the node name, so the node is named "
         "\"Help\"The\": put a blank between the name and the title"},
        {4,
         "node \"Help\"The\" is not reached from \"Main\": no link, \"@toc\" or \"@index\" "
         "leads to it"}}},
      {"UTF-8 text: one note, at its first line beyond ASCII",
       "@node Main\nplain\ncaf\xc3\xa9 \xe2\x86\x92\n\xf0\x9f\x98\x80\n@endnode\n",
       {{3, kUtf8Note}}},
      {"a line of 297 characters and its line end is read whole; one of 298 is cut",
       "@remark" + std::string(290, '-') + "\n@remark" + std::string(291, '-') + "\n" + kMain,
       {{2,
         "line of 298 characters is cut: one read takes 297 characters and the line end (298 in "
         "all), so it is read as 2 separate lines"}}},
      {"a last line without its end is read whole at 298 characters, cut at 299",
       kMain + "@remark" + std::string(291, '-'),
       {}},
      {"a last line of 299 characters without its end",
       kMain + "@remark" + std::string(292, '-'),
       {{4,
         "line of 299 characters is cut: one read takes 298 characters, so it is read as 2 "
         "separate lines"},
        {4, "text outside every node: it is never shown"}}},
      {"a text line of 129 characters keeps them all; of 130 it loses one",
       "@node Main\n" + std::string(129, 'x') + "\n" + std::string(130, 'y') + "\n@endnode\n",
       {{2, "text line is 129 characters wide: a row shows 80, the rest never shows"},
        {3, "text line holds 130 characters: a line keeps 129, so its last character is lost"},
        {3, "text line is 129 characters wide: a row shows 80, the rest never shows"}}},
      {"words after a node name, before the title's quote",
       "@node Main\n@{\"s\" link Getting}\n@endnode\n@node Getting started \"Start\"\nx\n"
       "@endnode\n",
       {{4,
         "node name \"Getting\" is followed by \"started\", which is not read: a name is one "
         "word (a title goes in double quotes after it)"}}},
      {"words after a link target",
       "@node Main\n@{\"s\" link Main page}\n@endnode\n",
       {{2, "link target \"Main\" is followed by \"page\", which is hidden: a name is one word"}}},
      {"text after a title's closing quote",
       "@node Main \"Say\" extra words\nx\n@endnode\n",
       {{1,
         "title \"Say\" is followed by \"extra words\", which is not read: a title ends at its "
         "closing double quote"}}},
      {"a double quote in a link's shown text; a word before its \"link \"",
       "@node Main\n@{\"a \"b\" c\" link Main} @{\"d\" x link Main}\n@endnode\n",
       {{2,
         "link \"a \" is followed by 'b\" c\"' before its \"link \", which is hidden: a link's "
         "shown text ends at its next double quote and the format has no escape for one, so it "
         "cannot hold a double quote"},
        {2,
         "link \"d\" is followed by \"x\" before its \"link \", which is hidden: only blanks may "
         "stand between the shown text's closing double quote and \"link \""}}},
      {"curly quotes in a title of a document declared UTF-8 become straight ones",
       "@remark coding: utf-8\n@node Main \"Say \xe2\x80\x9chi\xe2\x80\x9d now\"\nx\n@endnode\n",
       {{2, "(U+201C) is not in code page 437: it is read as '\"' (and 1 more on this line)",
         "\xe2\x80\x9c"},
        {2,
         "title \"Say \" is followed by 'hi\" now\"', which is not read: a title ends at its "
         "next double quote and the format has no escape for one, so it cannot hold a double "
         "quote (a curly quote is read as a straight one)"}}},
      {"an \"@{\" that is neither a link nor a colour switch",
       "@node Main\nmail user@{example.com}\n@endnode\n",
       {{2,
         "\"@{example.com}\" is neither a link nor a colour switch, so \"example.com\" is "
         "hidden: an \"@\" right before a \"{\" begins markup and the format has no escape for "
         "it, so to show them write the two apart (as \"@ {\")"}}},
      {"a Ctrl-Z ends the document",
       "@node Main\nx\n@endnode\nmore\x1A text\r\n@node Lost\n@endnode",
       {{4, "text outside every node: it is never shown"},
        {4,
         "Ctrl-Z byte: the document ends here, so the rest of this line and the 2 lines after "
         "it are never read"}}},
      {"a Ctrl-Z on a line of its own",
       "@node Main\nx\n@endnode\n\x1A\n@node Lost\n",
       {{4, "Ctrl-Z byte: the document ends here, so the line after it is never read"}}},
      {"a Ctrl-Z that only a line end follows is the old end-of-file mark", kMain + "\x1A\r\n", {}},
      {"empty lines after a Ctrl-Z leave nothing unread", kMain + "\x1A\n\r\n\n\r", {}},
      {"empty lines after a Ctrl-Z count once anything else follows",
       kMain + "\x1A\n\n\r\nlost",
       {{4, "Ctrl-Z byte: the document ends here, so the 3 lines after it are never read"}}},
      {"a document declared UTF-8 whose characters code page 437 has; a byte order mark",
       "\xef\xbb\xbf@remark coding: utf-8\n@node Main \"Caf\xc3\xa9\"\n"
       "\xe2\x94\x80 \xce\xb1 \xe2\x86\x92 \xc2\xbd \xe2\x99\xaa\n@endnode\n",
       {}},
      {"a document declared UTF-8: stand-ins, characters without one, invalid bytes",
       "@remark -*- coding: utf-8 -*-\n@node Main\n\xe2\x80\x9cHi\xe2\x80\x9d \xe2\x80\x94 "
       "\xf0\x9f\x98\x80\n\xe2\x80\x8bx \xc2\xa0\n\xe9t\xe9 \xf0\x9f\x98\x80\n@endnode\n",
       {{3, "(U+201C) is not in code page 437: it is read as '\"' (and 3 more on this line)",
         "\xe2\x80\x9c"},
        {4, "(U+200B) is not in code page 437: it is left out (and 1 more on this line)",
         "\xe2\x80\x8b"},
        {5,
         "invalid UTF-8: the byte 0xE9 is no part of a character, so it shows as \"?\" (and 1 "
         "more on this line)"},
        {5, "(U+1F600) is not in code page 437 and has no stand-in: it shows as \"?\"",
         "\xf0\x9f\x98\x80"}}},
  };
  // A reference to the function's static table, which is built at the first call and lives until
  // the program ends, so callers may keep references to its rows.
  return cases;
}

// Compares whole lists, so a row fails on a missing finding, on an extra one and on a changed
// order, not only on a wrong text.
TEST(CheckDocumentTest, EachFindingOnItsLine) {
  for (const CheckCase& c : Cases()) {
    // All rows share the one assertion below, so without this trace a failure would not say which
    // document it came from. The trace ends with each turn of the loop.
    SCOPED_TRACE(c.what);
    // EXPECT and not ASSERT, so that one failing row does not hide the rows after it.
    EXPECT_EQ(CheckDocumentBytes(c.document), c.findings);
  }
}

// A document that uses every form well: comments, contents and index, nodes reached by
// links, by the contents key and by the index key, colour switches, an "@" that is no markup,
// blank lines between nodes, a line of exactly 80 characters and one that ends in blanks
// past the row.
const char kCleanDocument[] =
    "@remark a clean document\n"
    "@toc Contents\n"
    "@index Index\n"
    "\n"
    "@node Main \"Welcome\"\n"
    "Press @{b}Enter@{u} on @{\"the help\" link Help}, mail me@home.\n"
    "01234567890123456789012345678901234567890123456789012345678901234567890123456789\n"
    "ends in blanks                                                                       \n"
    "@endnode\n"
    "\n"
    "@node Help\n"
    "@{i}Help@{u} text, and @{\"more\" link More}.\n"
    "@endnode\n"
    "@node More\n@endnode\n"
    "@node Contents\nc\n@endnode\n"
    "@node Index\ni\n@endnode\n";

// Guards against false alarms. The fault table shows that findings appear; this shows that correct
// use of the same forms stays silent, both in the returned list and in what RunCheck prints.
TEST(CheckDocumentTest, CleanDocumentHasNoFinding) {
  // The empty vector is written with its type because the macro passes its arguments to a
  // template, which cannot deduce a type from bare braces.
  EXPECT_EQ(CheckDocumentBytes(kCleanDocument), std::vector<CheckFinding>{});

  // The same text once more, now as a file, to take the path through RunCheck: no findings must
  // mean status 0 and not a byte on either stream, not even a word of success.
  TempDocument document(kCleanDocument);
  CapturedFile out;
  CapturedFile err;
  EXPECT_EQ(RunCheck(document.Path(), out.Get(), err.Get()), 0);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text(), "");
}

// Bytes beyond ASCII that are not all well-formed UTF-8 are code page 437 as drusel reads
// it: no note. A character split by the 298-character read is still one character.
TEST(CheckDocumentTest, Utf8NoteOnlyWhenEveryByteBeyondAsciiIsUtf8) {
  for (const char* text : {"caf\x82 \xc9\xcd\xbb",     // code page 437: e acute, a box corner
                           "caf\xc3\xa9 and caf\x82",  // UTF-8, then one code page 437 byte
                           "\xc3",                     // a sequence cut by the line end
                           "\xc0\xaf",                 // overlong form of "/"
                           "\xed\xa0\x80",             // a surrogate
                           "\xf4\x90\x80\x80"}) {      // past U+10FFFF
    // The "\n" after the text is part of the test: for the lone 0xC3 it is the line end that takes
    // the place of the missing second byte.
    const std::string document = "@node Main\n" + std::string(text) + "\n@endnode\n";
    EXPECT_EQ(CheckDocumentBytes(document), std::vector<CheckFinding>{}) << text;
  }
  // 297 blanks and 0xC3 make up the 298 characters of the first read, so 0xA9 arrives with the
  // second. Judged piece by piece, the first would end in a broken sequence and the second would
  // begin with a stray byte, and the note would be lost.
  const std::vector<CheckFinding> split =
      CheckDocumentBytes("@node Main\n" + std::string(297, ' ') + "\xc3\xa9\n@endnode\n");
  // Must stop the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(split.empty());
  // Only the last finding is compared: the line is also longer than one read takes, and what is
  // said about that comes before the note.
  EXPECT_EQ(split.back(), (CheckFinding{2, kUtf8Note}));
}

// The scan passes over ASCII eight bytes at a time and then byte by byte: a lone 0x80, the
// first byte beyond ASCII, is seen wherever a line puts it, before, inside or after the
// eight-byte words and right after a UTF-8 character; 0x7F, the last ASCII byte, never is.
TEST(CheckDocumentTest, Utf8NoteSeesAStray0x80AnywhereInALine) {
  // With 0 to 17 letters in front, the byte under test takes each place in the first two
  // eight-byte words of its line (offsets 0 to 15) and the first two places after them. With the
  // two-byte character in front as well, the offsets become 2 to 19.
  for (size_t before = 0; before <= 17; ++before) {
    // Up to 9 letters behind the byte, so that it can be the last of its line, have a few bytes
    // after it, or be followed by more than a whole word.
    for (size_t after = 0; after <= 9; ++after) {
      // The empty string leaves the line pure ASCII up to the byte under test; the other puts a
      // complete character at its start, so that the scan has to leave its ASCII path and return
      // to it.
      for (const char* utf8 : {"", "\xc3\xa9"}) {
        // 18 x 10 x 2 = 360 combinations run through the same two assertions, so the trace has to
        // give the position.
        SCOPED_TRACE(std::to_string(before) + " before, " + std::to_string(after) + " after" +
                     (*utf8 != '\0' ? ", behind a UTF-8 character" : ""));
        const auto document = [&](char byte) {
          return "@node Main\ncaf\xc3\xa9\n" + std::string(utf8) + std::string(before, 'a') + byte +
                 std::string(after, 'a') + "\n@endnode\n";
        };
        EXPECT_EQ(CheckDocumentBytes(document('\x80')), std::vector<CheckFinding>{});
        EXPECT_EQ(CheckDocumentBytes(document('\x7f')),
                  (std::vector<CheckFinding>{{2, kUtf8Note}}));
      }
    }
  }
}

TEST(CheckDocumentTest, PrintsFindingsInFileOrderAsDocLineMessage) {
  // The node left open is told at its own line, before the findings of later lines that
  // were read first.
  TempDocument document("@node Main\n@{\"x\" link Gone}\n@node Main\n@endnode\n");
  // Ordinary output and errors are captured apart, so that the test can tell that findings go to
  // the first and leave the second empty.
  CapturedFile out;
  CapturedFile err;
  // Status 1 stands for findings in a document that could be read, unlike the 2 of a file that
  // could not be opened.
  EXPECT_EQ(RunCheck(document.Path(), out.Get(), err.Get()), 1);
  // Each printed line begins with the path just as it was passed in, followed by the line number
  // and the message.
  const std::string doc = document.Path();
  EXPECT_EQ(out.Text(),
            doc + ":1: node \"Main\" has no \"@endnode\" before the next \"@node\" (line 3)\n" +
                doc + ":2: link \"x\" leads to \"Gone\", but no node is named \"Gone\"\n" + doc +
                ":3: node name \"Main\" is used again (first at line 1): this node can never be "
                "opened\n");
  EXPECT_EQ(err.Text(), "");
}

// A file that cannot be opened is an error of the run and not a finding: it gives status 2, and
// its message goes to the error output.
TEST(CheckDocumentTest, FileThatCannotBeOpened) {
  TempDocument document("");
  // Kept in a variable because the pointer from c_str() must stay valid during the call, and
  // because the expected message repeats the same path.
  const std::string missing = document.Missing();
  CapturedFile out;
  CapturedFile err;
  EXPECT_EQ(RunCheck(missing.c_str(), out.Get(), err.Get()), 2);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text(), "drusel: cannot open " + missing + ": No such file or directory\n");
}

// The link is on the fifth line of the file: comment, contents directive, empty line, node, link.
// The contents directive names a node that exists, so it adds no finding of its own.
TEST(CheckDocumentTest, LinesCountInTheFileNotInRecords) {
  // Carriage returns, comments and directives store no record, yet every file line counts.
  EXPECT_EQ(
      CheckDocumentBytes("@remark\r\n@toc Main\r\n\r\n@node Main\r\n@{\"a\" link B}\r\n"
                         "@endnode\r\n"),
      (std::vector<CheckFinding>{{5, "link \"a\" leads to \"B\", but no node is named \"B\""}}));
}

TEST(CheckDocumentTest, NoControlByteOfTheDocumentIsPrinted) {
  // The link target holds an escape sequence that clears a terminal, and a bell. No node bears
  // that name, so the checker has to quote the target in its message, and this is how the bytes
  // could reach the output.
  TempDocument document("@node Main\n@{\"a\" link \x1b[2J\x07}\n@endnode\n");
  CapturedFile out;
  CapturedFile err;
  EXPECT_EQ(RunCheck(document.Path(), out.Get(), err.Get()), 1);
  const std::string text = out.Text();
  // Without this the loop below would prove nothing: empty output, or output without the message
  // that quotes the target, holds no control byte either.
  ASSERT_NE(text.find("leads to"), std::string::npos);
  for (char c : text) {
    // The cast is needed where char is signed: a byte from 0x80 up would be negative there and
    // fail the comparison although it is no control byte. The line feed is let through because it
    // ends each printed line.
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  }
}

// None of these nodes is named "Main" and no link leads to any of them, which would normally give
// further findings. That only one is expected shows that the check stops at the full table and
// drops the rest.
TEST(CheckDocumentTest, NodeTableFullEndsTheCheck) {
  std::string document;
  for (int i = 0; i < 418; ++i) document += "@node N" + std::to_string(i) + "\n@endnode\n";
  EXPECT_EQ(CheckDocumentBytes(document),
            (std::vector<CheckFinding>{
                {835,
                 "more than 417 nodes: the browser refuses this document (\"Out of Node "
                 "memory..\"); the check ends here"}}));
}

// The same rule for links. All of them lead to a node that exists, so apart from their number the
// document is sound.
TEST(CheckDocumentTest, LinkTableFullEndsTheCheck) {
  std::string document = "@node Main\n";
  for (int i = 0; i < 918; ++i) document += "@{\"a\" link Main}\n";
  document += "@endnode\n";
  EXPECT_EQ(CheckDocumentBytes(document),
            (std::vector<CheckFinding>{
                {919,
                 "more than 917 links: the browser refuses this document (\"Ran out of link "
                 "memory..\"); the check ends here"}}));
}

// Ties an example document to the checker: an edit to that file, or a new finding that it happens
// to trigger, fails here. DRUSEL_SOURCE_DIR has to be a string literal, since it is joined to the
// path at compile time.
TEST(CheckDocumentTest, TheGuideChecksClean) {
  EXPECT_EQ(CheckDocumentFile(DRUSEL_SOURCE_DIR "/examples/DRUSEL.DOC"),
            std::vector<CheckFinding>{});
}

// The same for the UTF-8 example, so its characters must all be ones that the checker accepts
// without a finding.
TEST(CheckDocumentTest, TheUtf8SampleChecksClean) {
  EXPECT_EQ(CheckDocumentFile(DRUSEL_SOURCE_DIR "/examples/UTF8.DOC"), std::vector<CheckFinding>{});
}

// In a document declared UTF-8 the limits count characters, each of two bytes here.
TEST(CheckDocumentTest, Utf8LimitsCountCharacters) {
  std::string e129;
  for (int i = 0; i < 129; ++i) e129 += "\xc3\xa9";
  EXPECT_EQ(
      CheckDocumentBytes("@remark coding: utf-8\n@node Main\n" + e129 + "\n" + e129 +
                         "\xc3\xa9\n@endnode\n"),
      (std::vector<CheckFinding>{
          {3, "text line is 129 characters wide: a row shows 80, the rest never shows"},
          {4, "text line holds 130 characters: a line keeps 129, so its last character is lost"},
          {4, "text line is 129 characters wide: a row shows 80, the rest never shows"}}));
}

}  // namespace
}  // namespace drusel
