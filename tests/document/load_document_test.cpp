// Loading: the pieces the parser is handed, the progress on the top row, the end of
// loading, and the failures, from files and from bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "program/screen_load.h"
#include "support/limited_memory.h"
#include "support/load_text.h"
#include "support/progress_pace.h"

namespace drusel {
namespace {

using testing::LoadText;

using testing::Records;

// Everything a load leaves in the store, written out.
std::string Dump(const Document& document) {
  // The comparison of two loads rests on this string, so a field left out here goes unchecked.
  // Line pointers differ from load to load, which is why the first line of a node is written by
  // its number and the line pointer of a link is left out.
  std::string dump = Records(document) + "\ncontents " + document.contentsNodeName + " index " +
                     document.indexNodeName + "\n";
  for (int i = 0; i < document.nodeCount; ++i) {
    dump += std::string("node ") + document.nodes[i].name + "|" + document.nodes[i].title + "|" +
            std::to_string(document.nodes[i].firstLine->Number()) + "\n";
  }
  for (int i = 0; i < document.linkCount; ++i) {
    const LinkEntry& link = document.links[i];
    dump += "link " + std::to_string(link.startColumn) + " " + std::to_string(link.endColumn) +
            " " + std::to_string(link.lineNumber) + " " + std::to_string(link.nodeIndex) + " " +
            link.target + "\n";
  }
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    // A record may have no run list at all, hence the null test; an existing list ends at the run
    // whose count is 0.
    for (const AttributeRun* run = line->Runs(); run != nullptr && run->count != 0; ++run) {
      dump += std::to_string(run->attribute) + "x" + std::to_string(run->count) + " ";
    }
  }
  return dump;
}

// The file exists as long as the object does, so it has to outlive the load that reads it. It is
// closed before the constructor returns, so a load opens it afresh with all bytes written.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    int descriptor = mkstemp(path_);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(descriptor);
  }
  ~TempFile() { unlink(path_); }
  const char* Path() const { return path_; }

 private:
  // mkstemp replaces the six X in place, so this must be a writable array and not a pointer to a
  // literal. The initialiser runs before the constructor's body, which relies on it.
  char path_[32] = "/tmp/drusel_load_XXXXXX";
};

// The destructor gives the document's blocks back to memory in its body, before any member is
// destroyed. A check that a failed load cleaned up after itself must therefore read blocksHeld
// while the object still lives.
struct Load {
  testing::LimitedMemory memory;
  Document document;
  History history;
  testing::FakeConsole console;
  Window window;
  explicit Load(long blocksAllowed = -1) : memory(blocksAllowed) {
    // This has to be set before loading, or the blocks would not be counted or limited by this
    // object's memory.
    document.memory = &memory;
    window.SetRows(0, 24);
  }
  ~Load() { ReleaseDocument(document, history); }
  // Hands back the failure a load throws. A load that succeeds is reported as a test failure, and
  // the caller then gets an empty Failure to compare.
  Failure FileFails(const char* name) {
    try {
      LoadDocument(name, document, history, console, window);
    } catch (const Failure& failure) {
      return failure;
    }
    ADD_FAILURE() << "loaded " << name;
    return {};
  }
};

TEST(LoadDocument, PiecesAsTheParserSeesThem) {
  struct Case {
    std::string bytes;
    std::string records;
  };
  // A stored line keeps 129 characters, but a piece holds up to 298 bytes. Of 300 x and a line
  // end, the first piece takes 298 and stores 129, and the second stores the two left and a blank.
  // With 298 x, only the line end is left for the second piece.
  const std::string x129(129, 'x');
  // A line end is stored as one blank, so a last line without one has none. Byte 0x1A ends the
  // text wherever it stands. Its literals are split because a hex escape would otherwise take in
  // the letter after it, and texts with a NUL need their length given.
  const std::vector<Case> cases = {
      {"a\nb\n", "a ;b ;-;"},
      {"a\nb", "a ;b;-;"},
      {"a\r\nb\r\n", "a ;b ;-;"},
      {std::string(300, 'x') + "\n", x129 + ";xx ;-;"},
      {std::string(298, 'x') + "\n", x129 + "; ;-;"},
      {"a\n\x1a"
       "b\n",
       "a ;-;"},
      {"\x1a"
       "a\n",
       "-;"},
      {"", "-;"},
      // A NUL ends its piece's text; the pieces after it are read as usual.
      {std::string("ab\0cd\nef\n", 9), "ab;ef ;-;"},
      {std::string("\0\n@node A\n", 10), ";-;-;"},
  };
  for (const Case& c : cases) {
    // Inside this namespace plain "testing" means the support code's namespace, so the test
    // library's own needs the leading colons.
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 16)));
    EXPECT_EQ(Records(LoadText(c.bytes)->document), c.records);
  }
}

// Markup behind a NUL byte is no part of the text: no colour switch, no link, and a
// directive's "@" behind it makes no directive.
TEST(LoadDocument, MarkupBehindANulIsNeverRead) {
  const char bytes[] = "@node A\nab\0@{b}@{\"x\" link A}\ncd\n\0@endnode\n";
  // The length is given so that the inner NUL bytes stay; the 1 taken off is the terminator the
  // compiler adds.
  auto loaded = LoadText(std::string(bytes, sizeof bytes - 1));
  const Document& document = loaded->document;
  // The last piece starts with a NUL, so it is stored as an empty text line and the node is never
  // closed: no record carries the end mark.
  EXPECT_EQ(Records(document), "-;ab;cd ;;-;");
  EXPECT_EQ(document.linkCount, 0);
  const TextLine* cd = document.head->Next()->Next();
  ASSERT_EQ(cd->Text(), "cd ");
  // Three plain characters: the colour switch behind the NUL on the line before has not carried
  // over.
  EXPECT_EQ(cd->Runs()[0].attribute, 0x1F);
  EXPECT_EQ(cd->Runs()[0].count, 3);
}

TEST(LoadDocument, EndOfLoadingLowersTheLinkCount) {
  EXPECT_EQ(LoadText("@node A\nno links\n@endnode\n")->document.linkCount, 0);
  auto three = LoadText("@node A\n@{\"1\" link A} @{\"2\" link A}\n@{\"3\" link A}\n@endnode\n");
  EXPECT_EQ(three->document.linkCount, 3);
  // The record that was waiting for the next line becomes the tail, without text.
  EXPECT_EQ(three->document.tail, three->document.current);
  EXPECT_EQ(three->document.tail->Next(), nullptr);
  EXPECT_FALSE(three->document.tail->HasText());
}

std::string TextLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line\n";
  return text;
}

// The cells are written after every 66th line whatever the pace; a frame is shown for each
// report only when the load has run long enough (here: every report is shown), and none
// for a load that ends within the first moment.
TEST(LoadDocument, ProgressAfterEverySixtySixthLine) {
  struct Case {
    int lines;
    int presents;       // with every report shown
    const char* shown;  // null: the row stays untouched
  };
  for (bool everyReportShown : {true, false}) {
    for (Case c :
         std::vector<Case>{{65, 0, nullptr}, {66, 1, "66"}, {131, 1, "66"}, {132, 2, "132"}}) {
      SCOPED_TRACE(::testing::Message()
                   << c.lines << " lines, every report shown " << everyReportShown);
      std::optional<EveryReportShown> pace;
      // The optional keeps the changed pace in force until this round ends; when it stays empty,
      // the load runs at the usual pace.
      if (everyReportShown) pace.emplace();
      Load load;
      // With the window starting at row 5, a report written to the screen's top row instead of the
      // window's would show up.
      load.window.SetRows(5, 20);
      LoadDocumentBytes(TextLines(c.lines), load.document, load.history, load.console, load.window);
      EXPECT_EQ(load.console.presents, everyReportShown ? c.presents : 0);
      const TextScreen& screen = load.console.Screen();
      if (c.shown == nullptr) {
        for (int column = 0; column < kScreenColumns; ++column)
          EXPECT_FALSE(screen.Written(column, 5));
        continue;
      }
      std::string row = load.console.RowText(5);
      // "Lines read: " is 12 characters long, so the number starts at column 12; for 132 lines, 15
      // characters are compared.
      EXPECT_EQ(row.substr(0, 12 + std::strlen(c.shown)), std::string("Lines read: ") + c.shown);
      for (int column = 0; column <= 78; ++column) EXPECT_EQ(screen.At(column, 5).attribute, 7);
      // The cells after the number are filled with character 0, not with blanks. A report covers
      // columns 0 to 78 and leaves column 79 alone.
      EXPECT_EQ(screen.At(12 + static_cast<int>(std::strlen(c.shown)), 5).character, 0);
      EXPECT_FALSE(screen.Written(79, 5));
      EXPECT_FALSE(screen.Written(0, 4));
      EXPECT_FALSE(screen.Written(0, 6));
    }
  }
}

TEST(LoadDocument, RecordsPastThirtyTwoThousandKeepNumberingInOrder) {
  std::string text = "@node Big\n" + TextLines(40000) + "@{\"last\" link Big}\n@endnode\n";
  auto loaded = LoadText(text);
  const Document& document = loaded->document;
  int32_t expected = 0;
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    ASSERT_EQ(line->Number(), expected++);
  }
  EXPECT_EQ(document.tail->Number(), 40003);
  ASSERT_EQ(document.linkCount, 1);
  EXPECT_EQ(document.links[0].lineNumber, 40001);
  EXPECT_EQ(document.links[0].line->Number(), 40001);
  // The last progress shown: after piece 39996 (a multiple of 66), record 39996 waits.
  EXPECT_EQ(loaded->console.RowText(0).substr(0, 17), "Lines read: 39996");
}

TEST(LoadDocument, FileAndBytesLoadAlike) {
  // The 350 h make a line longer than one piece, so both ways of reading must also cut it at the
  // same place. The text ends without a line end.
  const std::string lf =
      "@toc Main\n@node Main \"Welcome\"\n@{b}Bold@{u} and @{\"a link\" link Help}.\n"
      "@endnode\n@node Help\n" +
      std::string(350, 'h') + "\n@endnode";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

  TempFile file(crlf);
  Load fromFile;
  LoadDocument(file.Path(), fromFile.document, fromFile.history, fromFile.console, fromFile.window);
  auto fromBytes = LoadText(lf);
  EXPECT_EQ(Dump(fromFile.document), Dump(fromBytes->document));
  EXPECT_NE(fromFile.history.entries, nullptr);
}

TEST(LoadDocument, WhatCannotBeReadIsTheOpenFailure) {
  char fifo[] = "/tmp/drusel_fifo_XXXXXX";
  int placeholder = mkstemp(fifo);
  ASSERT_GE(placeholder, 0);
  close(placeholder);
  // mkfifo refuses a name that exists, so the file mkstemp made to find a free name is removed
  // first.
  unlink(fifo);
  // Nothing ever writes to this pipe. An ordinary open for reading would wait for a writer, so the
  // load has to refuse it without blocking.
  ASSERT_EQ(mkfifo(fifo, 0600), 0);

  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"no such file.doc", "No such file or directory"},
               {"/tmp", "Is a directory"},
               {fifo, "Not a regular file"}};
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    Load load;
    Failure failure = load.FileFails(name);
    EXPECT_EQ(failure.kind, FailureKind::kOpen);
    EXPECT_EQ(failure.reason, reason);
    EXPECT_EQ(failure.name, name);
    // The load itself must have given everything back, as the destructor has not run yet.
    EXPECT_EQ(load.memory.blocksHeld, 0);
    EXPECT_EQ(load.history.entries, nullptr);
  }
  unlink(fifo);
}

TEST(LoadDocument, TheHistoryIsTakenWithTheTables) {
  Load load;
  load.memory.RunDry();
  // No such file exists, yet the failure is about the tables: they are taken before the file is
  // opened.
  Failure failure = load.FileFails("never opened");
  EXPECT_EQ(failure.kind, FailureKind::kTableAllocation);

  Load third(2);  // the node and link tables, not the history
  try {
    LoadDocumentBytes("x\n", third.document, third.history, third.console, third.window);
    ADD_FAILURE() << "loaded";
  } catch (const Failure& thrown) {
    EXPECT_EQ(thrown.kind, FailureKind::kTableAllocation);
  }
  EXPECT_EQ(third.memory.blocksHeld, 0);

  auto loaded = LoadText("");
  for (int i = 0; i < kHistorySize; ++i) {
    EXPECT_EQ(loaded->history.entries[i].topLine, nullptr);
    EXPECT_EQ(loaded->history.entries[i].selectedLink, 0);
  }
  EXPECT_EQ(loaded->history.historyDepth, 0);
}

TEST(ShowFailure, WritesOnTheTopRowAndWaitsWhenAsked) {
  testing::FakeConsole console(25);
  Window window;
  window.SetRows(3, 20);
  // Gives the row a known colour, so that cells the message leaves alone can be told from those it
  // writes.
  PutStringPadded(console.Screen(), "", 0x1F, 0, 3, 80);

  ShowFailure(Failure{FailureKind::kOpen, "some.doc"}, console, window);
  EXPECT_EQ(console.RowText(3).substr(0, 23), "Unable to open some.doc");
  // Column 15 is the first letter of the name, after the 15 characters of "Unable to open ". The
  // message ends at column 22.
  EXPECT_EQ(console.Screen().At(15, 3).attribute, 15);
  EXPECT_EQ(console.Screen().At(23, 3).attribute, 0x1F);  // the rest of the row stays
  EXPECT_EQ(console.keysRead, 0);

  ShowFailure(Failure{FailureKind::kLineRecord}, console, window);
  EXPECT_EQ(console.RowText(3).substr(0, 24), "Out of memory, exiting..");
  EXPECT_EQ(console.Screen().At(0, 3).attribute, 4);
  // The count runs over both calls: the open failure read no key, and running out of memory waited
  // for one.
  EXPECT_EQ(console.keysRead, 1);
}

}  // namespace
}  // namespace drusel
