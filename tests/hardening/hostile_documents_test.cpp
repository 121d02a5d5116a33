// Documents written to break the browser: every byte value in every place, NUL bytes, mixed
// line ends, lines of megabytes, markup left open, fields at their sizes, huge and cyclic
// documents. Each loads (or ends with its table's failure) in under two seconds and browses,
// with the store, the position and every page sound after each key.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/store.h"
#include "hardening/hostile_session.h"
#include "page/navigation.h"

namespace drusel::hardening {
namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// Bytes that the reading rules treat apart: NUL ends a piece's text, the newline ends the
// line, carriage returns are dropped and Ctrl-Z ends the file.
bool ReadAsItself(int b) { return b != 0 && b != '\n' && b != '\r' && b != 0x1A; }
bool EndsAWord(int b) { return b == ' ' || (b >= 9 && b <= 13); }

// Where the byte goes, and what the document must then show for it when it stands for itself.
enum class Place { kText, kNodeName, kTitle, kLinkText, kTarget, kContentsName };

std::string DocumentWith(Place place, const std::string& b) {
  switch (place) {
    case Place::kText:
      return "@node Main\na" + b + "z\n@endnode\n";
    case Place::kNodeName:
      return "@node N" + b + "x \"T\"\ntext\n@endnode\n";
    case Place::kTitle:
      return "@node Main \"T" + b + "x\"\ntext\n@endnode\n";
    case Place::kLinkText:
      return "@node Main\n@{\"L" + b + "x\" link Main}\n@endnode\n";
    case Place::kTarget:
      return "@node Main\n@{\"go\" link N" + b + "x}\n@endnode\n@node N" + b +
             "x\nthere\n@endnode\n";
    case Place::kContentsName:
      return "@toc N" + b + "x\n@node Main\ntext\n@endnode\n@node N" + b + "x\nthere\n@endnode\n";
  }
  return {};
}

TEST(HostileDocument, EveryByteValueInEveryPlace) {
  for (Place place : {Place::kText, Place::kNodeName, Place::kTitle, Place::kLinkText,
                      Place::kTarget, Place::kContentsName}) {
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE("place " + std::to_string(static_cast<int>(place)) + " byte " +
                   std::to_string(b));
      const std::string bytes = DocumentWith(place, Byte(b));
      HostileSession session;
      ASSERT_EQ(session.LoadAndBrowse(bytes, {}), "");
      ASSERT_FALSE(session.failure);
      const Document& d = session.document;
      const std::string shown = "N" + Byte(b) + "x";
      int16_t index = -1;
      switch (place) {
        case Place::kText:
          if (ReadAsItself(b)) {
            EXPECT_EQ(d.nodes[0].firstLine->Text(), ("a" + Byte(b) + "z ").c_str());
          }
          break;
        case Place::kNodeName:
          // A quote opens the title, but the name still runs to the next white space.
          if (ReadAsItself(b) && !EndsAWord(b)) {
            EXPECT_NE(FindNode(d, shown.c_str(), index), nullptr);
          }
          break;
        case Place::kTitle:
          if (ReadAsItself(b) && b != '"') {
            const std::string title = d.nodes[0].title;
            EXPECT_EQ(title.substr(title.size() - 3), "T" + Byte(b) + "x");
          }
          break;
        case Place::kLinkText:
          if (ReadAsItself(b) && b != '"') {
            EXPECT_EQ(std::string(d.nodes[0].firstLine->Text().substr(0, 3)), "L" + Byte(b) + "x");
            EXPECT_EQ(d.links[0].endColumn, 3);
          }
          break;
        case Place::kTarget:
        case Place::kContentsName:
          // A "}" ends a target.
          if (ReadAsItself(b) && !EndsAWord(b) && b != '}') {
            ApplyKey(d, session.view, session.history, session.window,
                     place == Place::kTarget ? kEnter : kContents);
            EXPECT_EQ(session.view.nodeIndex, 1);
          }
          break;
      }
    }
  }
}

// Bytes that must load exactly like a plain document.
struct Equivalent {
  const char* name;
  std::string hostile;
  std::string plain;
};

TEST(HostileDocument, LineEndAndCtrlZMixesLoadLikeThePlainDocument) {
  const std::string doc = "@node Main\nab\n@endnode\n";
  const std::vector<Equivalent> cases = {
      {"CR LF", "@node Main\r\nab\r\n@endnode\r\n", doc},
      {"CR CR LF", "@node Main\r\r\nab\r\r\n@endnode\r\r\n", doc},
      {"LF CR", "@node Main\n\rab\n\r@endnode\n\r", doc},
      {"a lone CR joins", "@node Main\na\rb\n@endnode\n", doc},
      {"CR only", "\r\r\r", ""},
      {"Ctrl-Z mid-line ends the file",
       "@node Main\nab\x1a"
       "cd\n@endnode\n",
       "@node Main\nab"},
      {"Ctrl-Z after CR", "@node Main\nab\r\x1a\n@endnode\n", "@node Main\nab"},
      {"Ctrl-Z first", "\x1a@node Main\n", ""},
      {"Ctrl-Z in a name", "@node Ma\x1ain\n", "@node Ma"},
  };
  for (const Equivalent& c : cases) {
    SCOPED_TRACE(c.name);
    HostileSession hostile;
    ASSERT_EQ(hostile.LoadAndBrowse(c.hostile), "");
    HostileSession plain;
    ASSERT_EQ(plain.LoadAndBrowse(c.plain), "");
    EXPECT_EQ(Dump(hostile.document), Dump(plain.document));
  }
}

// A NUL byte ends the text of its piece; what follows it up to the line end is never seen.
TEST(HostileDocument, NulBytesEndTheirLine) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t record;
    const char* text;
    int16_t nodes;
  };
  const std::vector<Case> cases = {
      {"NUL as the first byte", std::string("\0@node Main\nab\n", 15), 0, "", 0},
      {"NUL mid-line", std::string("@node Main\nab\0cd\n@endnode\n", 25), 1, "ab", 1},
      {"a line of one NUL", std::string("@node Main\n\0\nab\n", 17), 1, "", 1},
      {"NUL in a node name", std::string("@node Ma\0in \"x\"\nab\n", 20), 1, "ab ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileSession session;
    ASSERT_EQ(session.LoadAndBrowse(c.bytes), "");
    const TextLine* line = session.document.head;
    while (line->Number() != c.record) line = line->Next();
    EXPECT_EQ(line->Text(), c.text);
    EXPECT_EQ(session.document.nodeCount, c.nodes);
  }
  HostileSession named;
  ASSERT_EQ(named.LoadAndBrowse(std::string("@node Ma\0in \"x\"\n", 17)), "");
  EXPECT_STREQ(named.document.nodes[0].name, "Ma");
}

// A line this long arrives as pieces of 298 characters, each a line of its own.
TEST(HostileDocument, HugeLinesLoadAsPiecesAndScrollToTheirEnd) {
  for (size_t length : {size_t{64} * 1024, size_t{10} * 1024 * 1024}) {
    SCOPED_TRACE(length);
    const std::string bytes = "@node Main\n" + std::string(length, 'w') + "\n@endnode\n";
    HostileSession session;
    ASSERT_EQ(session.LoadAndBrowse(bytes, {kEnd, kUp, kPgUp, kEnd, kPgDn, kHome, kEnd}), "");
    const int32_t pieces = static_cast<int32_t>((length + 298) / 298);  // the last gets the blank
    EXPECT_EQ(session.view.lastLine->Number(), 1 + pieces);
    EXPECT_EQ(session.view.topLine->Number(),
              session.view.lastLine->Number() - session.window.textRows);
  }
}

TEST(HostileDocument, HundredThousandColourSwitchesOnOneLine) {
  std::string line;
  for (int i = 0; i < 50000; ++i) line += "@{b}x@{i}y";
  HostileSession session;
  ASSERT_EQ(session.LoadAndBrowse("@node Main\n" + line + "\n@endnode\n"), "");
  // 500,000 characters and the newline in pieces of 298; the last switch, intact, holds.
  EXPECT_EQ(session.view.lastLine->Number(), 1 + 1678);
  EXPECT_EQ(session.endAttribute, attr::kItalic);
}

TEST(HostileDocument, MarkupLeftOpenAtTheEndOfALineOrOfTheFile) {
  const char* openings[] = {"@",
                            "@{",
                            "@{\"",
                            "@{\"shown",
                            "@{\"shown\"",
                            "@{\"shown\" li",
                            "@{\"shown\" link",
                            "@{\"shown\" link ",
                            "@{\"shown\" link Main",
                            "@{b",
                            "@{x",
                            "@{b}",
                            "@{\"shown\" link Main}"};
  for (const char* opening : openings) {
    for (bool atEndOfFile : {false, true}) {
      SCOPED_TRACE(std::string(opening) + (atEndOfFile ? " at the end of the file" : ""));
      const std::string bytes = std::string("@node Main\ntext ") + opening +
                                (atEndOfFile ? "" : "\nnext line\n@endnode\n");
      HostileSession session;
      ASSERT_EQ(session.LoadAndBrowse(bytes), "");
      const TextLine* first = session.document.nodes[0].firstLine;
      EXPECT_EQ(std::string(first->Text()).substr(0, 5), "text ");
      // The markup never reaches into the line after it.
      if (!atEndOfFile) {
        EXPECT_EQ(first->Next()->Text(), "next line ");
      }
    }
  }
}

TEST(HostileDocument, FieldsOneShortOfTheirSizeAtItAndOneOver) {
  struct Field {
    const char* name;
    size_t limit;
    std::string (*document)(const std::string& value);
    std::string (*stored)(const Document& d);
  };
  const Field fields[] = {
      {"node name", 49, [](const std::string& v) { return "@node " + v + "\n@endnode\n"; },
       [](const Document& d) { return std::string(d.nodes[0].name); }},
      {"title", 80, [](const std::string& v) { return "@node Main \"" + v + "\"\n@endnode\n"; },
       [](const Document& d) {
         std::string title = d.nodes[0].title;
         return title.substr(title.find_first_not_of(' '));
       }},
      {"target", 50,
       [](const std::string& v) { return "@node Main\n@{\"x\" link " + v + "}\n@endnode\n"; },
       [](const Document& d) { return std::string(d.links[0].target); }},
      {"contents name", 50, [](const std::string& v) { return "@toc " + v + "\n@node Main\n"; },
       [](const Document& d) { return std::string(d.contentsNodeName); }},
      {"index name", 50, [](const std::string& v) { return "@index " + v + "\n@node Main\n"; },
       [](const Document& d) { return std::string(d.indexNodeName); }},
  };
  for (const Field& field : fields) {
    for (size_t length : {field.limit - 1, field.limit, field.limit + 1}) {
      SCOPED_TRACE(std::string(field.name) + " of " + std::to_string(length));
      std::string value;
      for (size_t i = 0; i < length; ++i) value += static_cast<char>('a' + i % 26);
      HostileSession session;
      ASSERT_EQ(session.LoadAndBrowse(field.document(value)), "");
      EXPECT_EQ(field.stored(session.document), value.substr(0, field.limit));
    }
  }
}

TEST(HostileDocument, HundredThousandEmptyLines) {
  const std::string bytes = "@node Main\n" + std::string(100000, '\n') + "last\n@endnode\n";
  HostileSession session;
  ASSERT_EQ(session.LoadAndBrowse(bytes, {kEnd, kPgUp, kDown, kEnd, kHome, kPgDn}), "");
  EXPECT_EQ(session.view.lastLine->Number(), 100002);
  EXPECT_EQ(session.view.topLine->Number(), 1 + session.window.textRows);
}

TEST(HostileDocument, ALinkCycleFollowedThousandsOfTimes) {
  const std::string bytes =
      "@node Main\n@{\"to B\" link B}\n@endnode\n@node B\n@{\"to Main\" link Main}\n@endnode\n";
  std::vector<uint16_t> keys(5000, kEnter);
  keys.insert(keys.end(), 25, kLeft);
  HostileSession session;
  ASSERT_EQ(session.LoadAndBrowse(bytes, keys), "");
  // Twenty Lefts went back through the newest twenty positions; the rest found none.
  EXPECT_EQ(session.history.historyDepth, 0);
  EXPECT_EQ(session.view.nodeIndex, 0);
}

TEST(HostileDocument, LinkPackedLinesEndWithTheLinkTableFailure) {
  // Links packed into 64 KiB lines: past the 917th the link table cannot grow.
  std::string line;
  while (line.size() < 64 * 1024) line += "@{\"a\" link Main}";
  HostileSession packed;
  EXPECT_EQ(packed.LoadAndBrowse("@node Main\n" + line + "\n"), "");
  ASSERT_TRUE(packed.failure);
  EXPECT_EQ(packed.failure->kind, FailureKind::kLinkTableFull);
}

}  // namespace
}  // namespace drusel::hardening
