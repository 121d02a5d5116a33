// Documents written in UTF-8: the coding line, what each character becomes, the invalid
// bytes, and the limits counted after the conversion.

#include "document/utf8_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/text_reader.h"
#include "page/code_page.h"

namespace drusel {
namespace {

// Checks the conversion of UTF-8 bytes to code page 437 at three levels: the converter alone, the
// recognition of a coding line, and the reader that applies both and cuts the result into pieces.
// The converter's tables of cases run through two helpers, one passing the bytes in a single call
// and one a byte at a time, and both must give the same text. The later tests go through Pieces,
// which collects what the reader hands out, so they also cover dropped bytes, the piece limit and
// chunk boundaries.
std::string Converted(std::string_view bytes, std::vector<Utf8Event>* events = nullptr) {
  Utf8Converter converter;
  // Convert is given a bare pointer and no size, so the buffer must be large enough beforehand;
  // resize then trims it to the count returned.
  std::string out(kConversionGrowth * (bytes.size() + 3), '\0');
  out.resize(converter.Convert(bytes, out.data(), true, events));
  return out;
}

// The same bytes handed over one at a time: a character split between chunks.
std::string ConvertedByteByByte(std::string_view bytes) {
  // One converter serves the whole loop because it has to remember the bytes of an unfinished
  // character between calls.
  Utf8Converter converter;
  std::string result;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Room for the one new byte and the up to three bytes of an unfinished four-byte character
    // that earlier calls held back.
    char out[kConversionGrowth * 4];
    size_t written = converter.Convert(bytes.substr(i, 1), out, i + 1 == bytes.size());
    result.append(out, written);
  }
  return result;
}

TEST(Utf8Conversion, EachCharacterBecomesItsCodePage437CharacterOrItsStandIn) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
  };
  const std::vector<Case> cases = {
      {"ASCII and its control characters", "Hello @{b}\t\x1b~\x7f", "Hello @{b}\t\x1b~\x7f"},
      {"accented letters", "\xc3\xa9\xc3\xa8\xc3\xbc\xc3\x87\xc3\xb1\xc3\x85",
       "\x82\x8a\x81\x80\xa4\x8f"},
      {"box drawing and blocks", "\xe2\x94\x80\xe2\x95\x94\xe2\x95\xac\xe2\x96\x88\xe2\x96\x91",
       "\xc4\xc9\xce\xdb\xb0"},
      {"Greek letters and signs", "\xce\xb1\xc3\x9f\xcf\x80\xce\xa3\xc2\xb5\xe2\x88\x9e\xc2\xb0",
       "\xe0\xe1\xe3\xe4\xe6\xec\xf8"},
      {"the arrows and the glyphs of the control bytes",
       "\xe2\x86\x91\xe2\x86\x93\xe2\x86\x92\xe2\x86\x90\xe2\x86\x94\xe2\x98\xba\xe2\x80\xa2"
       "\xe2\x99\xaa\xe2\x8c\x82",
       "\x18\x19\x1a\x1b\x1d\x01\x07\x0d\x7f"},
      {"quotation marks",
       "\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9a\xe2\x80\x9b\xe2\x80\x9c\xe2\x80\x9d"
       "\xe2\x80\x9e\xe2\x80\x9f\xe2\x80\xb2\xe2\x80\xb3\xca\xbc\xc2\xb4\xe2\x80\xb9\xe2\x80\xba",
       "'','\"\"\"\"'\"''<>"},
      {"dashes and the minus",
       "\xe2\x80\x90\xe2\x80\x91\xe2\x80\x92\xe2\x80\x93\xe2\x80\x94"
       "\xe2\x80\x95\xe2\x88\x92",
       "-------"},
      {"blanks",
       "a\xc2\xa0"
       "b\xe2\x80\x82\xe2\x80\x83\xe2\x80\x84\xe2\x80\x85\xe2\x80\x86"
       "\xe2\x80\x87\xe2\x80\x88\xe2\x80\x89\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\x9f"
       "c",
       "a b           c"},
      {"invisible characters are left out",
       "a\xc2\xad\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d\xe2\x81\xa0\xef\xbb\xbf"
       "b",
       "ab"},
      {"the ellipsis and other signs",
       "\xe2\x80\xa6\xe2\x80\xa4\xc2\xa9\xc2\xae\xe2\x84\xa2\xe2\x82\xac\xc3\x97\xe2\x80\xa0"
       "\xe2\x80\xa1\xe2\x81\x84\xe2\x88\x95\xe2\x88\x97\xcb\x86\xcb\x9c",
       "....(C)(R)TMEURx++//*^~"},
      {"letters code page 437 draws for look-alikes", "\xce\xb2\xce\xbc\xe2\x84\xa6\xe2\x88\x91",
       "\xe1\xe6\xea\xe4"},
      {"characters it lacks without a stand-in",
       "\xc3\x95\xc4\x8d\xd0\x96\xe2\x97\x99\xf0\x9f\x98\x80\xe4\xb8\xad", "??????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Converted(c.utf8), c.cp437);
    EXPECT_EQ(ConvertedByteByByte(c.utf8), c.cp437);
  }
}

TEST(Utf8Conversion, EachInvalidByteBecomesOneQuestionMark) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string converted;
  };
  // Only the bytes of the broken sequence are replaced, and reading resumes at the byte that broke
  // it: in "\xe2\xc3\xa9" the first byte becomes a question mark and the other two still form an
  // accented e. The overlong forms have 2 + 3 + 4 bytes and so give nine marks. The last case is
  // the contrast: two valid characters of three and four bytes that the code page lacks, giving
  // one mark each.
  const std::vector<Case> cases = {
      {"a continuation byte with no lead",
       "a\x80\xbf"
       "b",
       "a??b"},
      {"leads that begin no character", "\xc0\xc1\xf5\xff", "????"},
      {"a sequence cut short by ASCII", "\xe2\x82x \xf0\x9f\x98y", "??x ???y"},
      {"a sequence cut short by the line end", "\xc3\n", "?\n"},
      {"a sequence cut short by the end of the file", "ab\xe2\x82", "ab??"},
      {"a sequence cut short by another lead", "\xe2\xc3\xa9", "?\x82"},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf", "?????????"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
      {"the highest characters", "\xef\xbf\xbd\xf4\x8f\xbf\xbf", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Converted(c.bytes), c.converted);
    EXPECT_EQ(ConvertedByteByByte(c.bytes), c.converted);
  }
}

TEST(Utf8Conversion, EventsNameEachCharacterAndWhereItsConversionStands) {
  std::vector<Utf8Event> events;
  // The offsets count converted characters, not input bytes. The accented e takes 0 and causes no
  // event, the quotation mark takes 1 and x takes 2. The zero-width space writes nothing, so its
  // event and that of the invalid byte after it both stand at 3, and the last character is at 4.
  EXPECT_EQ(Converted("\xc3\xa9\xe2\x80\x9cx\xe2\x80\x8b\xff\xf0\x9f\x98\x80", &events),
            "\x82\"x??");
  using Kind = Utf8Event::Kind;
  // Stops the test on a wrong count, since the loop below indexes four events.
  ASSERT_EQ(events.size(), 4u);
  // For an invalid byte the code point field holds the byte itself, here 0xFF.
  const Utf8Event expected[] = {{Kind::kStandIn, 0x201C, 1},
                                {Kind::kStandIn, 0x200B, 3},
                                {Kind::kInvalidByte, 0xFF, 3},
                                {Kind::kUnknown, 0x1F600, 4}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    EXPECT_EQ(events[i].codePoint, expected[i].codePoint);
    EXPECT_EQ(events[i].offset, expected[i].offset);
  }
}

// One table for the document, one for the page: every character of code page 437 that a
// UTF-8 document can hold is read as the byte whose glyph the page draws for it.
TEST(Utf8Conversion, AgreesWithTheGlyphsThePageDraws) {
  // A round trip from byte to glyph and back, for example 0x82 to an accented e to 0x82. The
  // control bytes take part through their glyphs, so 0x18 must come back from the up arrow.
  for (int byte = 1; byte < 256; ++byte) {
    // The line end; ASCII, which stays; the no-break blank, which becomes a blank.
    if (byte == '\n' || (byte >= 0x20 && byte < 0x7F) || byte == 0xFF) continue;
    SCOPED_TRACE(byte);
    const std::string_view glyph = Cp437ToUtf8(static_cast<uint8_t>(byte));
    EXPECT_EQ(Converted(glyph), std::string(1, static_cast<char>(byte)));
  }
  // The loop skips the line end, so its glyph is checked here: turned into byte 0x0A it would
  // break the line in two.
  EXPECT_EQ(ConvertToCp437(0x25D9).kind, Cp437Conversion::Kind::kUnknown);  // the line end's
}

TEST(Utf8Conversion, CodingLines) {
  struct Case {
    std::string line;
    bool utf8;
  };
  // The accepted lines show what may vary: the case of the words, a colon or an equals sign,
  // blanks around it, and text before or after. The refused ones show what may not: "@remark" must
  // be in lower case and start the line, and the sign must be there.
  const std::vector<Case> cases = {
      {"@remark coding: utf-8", true},
      {"@remark coding=utf8", true},
      {"@remark -*- coding: UTF-8 -*-", true},
      {"@remark -*- mode: text; coding: utf-8-unix -*-", true},
      {"@remark vim: set fileencoding=utf-8 :", true},
      {"@remark Coding :\tUtf_8", true},
      {"@remark coding: utf-8, written by hand", true},
      {"@remark coding: latin-1", false},
      {"@remark coding: utf-16", false},
      {"@remark coding utf-8", false},
      {"@remark utf-8", false},
      {"@Remark coding: utf-8", false},
      {" @remark coding: utf-8", false},
      {"coding: utf-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8CodingLine(c.line), c.utf8) << c.line;
  }

  // The coding line counts within the first five lines. Here it is the fifth, with empty lines
  // counted and both kinds of line end; in the next check it is the sixth and comes too late.
  EXPECT_TRUE(DeclaresUtf8("@node Main\r\n\r\nx\n\n@remark coding: utf-8\r\n"));
  EXPECT_FALSE(DeclaresUtf8("1\n2\n3\n4\n5\n@remark coding: utf-8\n"));
  // A byte order mark may precede the coding line, although a blank there may not.
  EXPECT_TRUE(DeclaresUtf8("\xef\xbb\xbf@remark coding: utf-8\n"));
  // Ctrl-Z ends the file, so a coding line behind it does not count.
  EXPECT_FALSE(DeclaresUtf8("x\n\x1a@remark coding: utf-8\n"));
  EXPECT_FALSE(DeclaresUtf8(""));
}

std::vector<std::string> Pieces(std::string_view bytes, bool* declared = nullptr) {
  TextReader reader(bytes);
  std::vector<std::string> pieces;
  // The reader fills this same buffer on each call, so every piece is copied out by its length
  // before the next one is read.
  char piece[kPieceLimit];
  size_t length = 0;
  while (reader.Next(piece, length) == TextReader::Result::kPiece) {
    pieces.emplace_back(piece, length);
  }
  if (declared != nullptr) *declared = reader.DeclaredUtf8();
  return pieces;
}

// The 298 characters of a read are counted after the conversion, so a line reads as the
// same text written in code page 437; without a coding line the bytes stay as they are.
TEST(Utf8Conversion, TheReadingLayerCutsTheConvertedText) {
  const std::string coding = "@remark coding: utf-8\n";
  std::string e297;
  for (int i = 0; i < 297; ++i) e297 += "\xc3\xa9";
  const std::string c297(297, '\x82');
  bool declared = false;
  // The line has 594 bytes of accented letters but only 297 characters, which with the newline
  // make exactly 298 and fit one piece.
  EXPECT_EQ(Pieces(coding + e297 + "\n", &declared),
            (std::vector<std::string>{coding, c297 + "\n"}));
  EXPECT_TRUE(declared);
  // The ellipsis becomes three dots, and the cut falls inside them: 297 letters and one dot fill
  // the first piece, and two dots and the newline go to the next.
  EXPECT_EQ(Pieces(coding + e297 + "\xe2\x80\xa6\n"),
            (std::vector<std::string>{coding, c297 + ".", "..\n"}));
  // A byte order mark is dropped, carriage returns too, and a Ctrl-Z still ends the file.
  EXPECT_EQ(Pieces("\xef\xbb\xbf" + coding + "caf\xc3\xa9\r\n\x1a\xc3\xa9\n"),
            (std::vector<std::string>{coding, "caf\x82\n"}));
  // A character the Ctrl-Z cuts short is an invalid byte.
  EXPECT_EQ(Pieces(coding + "\xc3\x1a\xa9"), (std::vector<std::string>{coding, "?"}));

  // Without a coding line bytes are counted: of the 594, the first piece takes 298 and the second
  // the remaining 296 and the newline.
  const std::string undeclared = "@remark no coding\n" + e297 + "\n";
  EXPECT_EQ(Pieces(undeclared, &declared),
            (std::vector<std::string>{"@remark no coding\n", e297.substr(0, 298),
                                      e297.substr(298) + "\n"}));
  EXPECT_FALSE(declared);
}

// A file larger than the reader's chunks, with characters across every chunk boundary,
// reads as its conversion does at once.
TEST(Utf8Conversion, LargeDocumentsReadAsOneConversion) {
  std::string document = "@remark coding: utf-8\n";
  // The coding line is plain ASCII and converts to itself, so both texts can start with it.
  std::string expected = document;
  // The growing number changes the length of the lines, which varies where the multi-byte
  // characters fall against a chunk boundary.
  for (int i = 0; document.size() < 600 * 1024; ++i) {
    document += "line \xe2\x80\x94 \xc3\xa9\xf0\x9f\x98\x80" + std::to_string(i) + "\n";
    expected += "line - \x82?" + std::to_string(i) + "\n";
  }
  std::string read;
  // Joining the pieces leaves the text alone to be compared, wherever the cuts were made.
  for (const std::string& piece : Pieces(document)) read += piece;
  EXPECT_EQ(read, expected);
}

}  // namespace
}  // namespace drusel
