// Nothing in a document is an error: random bytes, mutated documents and the known awkward
// shapes all load, under the sanitizers, into a store that keeps its rules.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <unordered_set>

#include "document/findings.h"
#include "page/failure_texts.h"
#include "program/screen_load.h"
#include "support/fake_console.h"
#include "support/limited_memory.h"

namespace drusel {
namespace {

// The first rule of the store that the document breaks, or an empty string.
std::string Broken(const Document& document) {
  // Holds the address of each record in the list, so that node and link pointers can be looked up
  // before anything is read through them.
  std::unordered_set<const TextLine*> records;
  int32_t number = 0;
  const TextLine* previous = nullptr;
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    // Numbers must run 0, 1, 2 and so on; this also ends the walk if the list leads back to an
    // earlier record.
    if (line->Number() != number++) return "records out of order";
    if (line->Prev() != previous) return "prev does not lead back";
    if ((!line->HasText()) != (line->Runs() == nullptr)) return "text without runs";
    if (line->EndMark() != 0 && line->EndMark() != kEndMark) return "odd end mark";
    if (line->HasText()) {
      if (line->EndMark() != 0) return "end-marked record with text";
      size_t length = line->Text().size();
      if (length > 129) return "text longer than a line holds";
      // Runs are added up until the first pair with a zero in it. As attribute 0 ends the loop,
      // last can start at 0 without matching a first run. Neighbours with one attribute, such as
      // {31, 3} then {31, 2}, are broken because they should be a single run of 5.
      size_t covered = 0;
      uint8_t last = 0;
      for (const AttributeRun* run = line->Runs(); run->attribute != 0 && run->count != 0; ++run) {
        if (run->attribute != 25 && run->attribute != 26 && run->attribute != 27 &&
            run->attribute != 31) {
          return "odd attribute";
        }
        if (run->attribute == last) return "runs not maximal";
        last = run->attribute;
        covered += run->count;
      }
      if (covered != length) return "runs do not cover the text";
    }
    records.insert(line);
    previous = line;
  }
  // The null test is for an empty list, where tail and previous would both be null and compare
  // equal; it also lets the next check read through tail.
  if (document.tail != previous || document.tail == nullptr) return "tail is not the last record";
  if (document.tail->HasText() || document.tail->EndMark() != 0) return "tail not empty";

  // Each count is checked before its table is walked, and memchr is bounded by the size of the
  // field it searches.
  if (document.nodeCount < 0 || document.nodeCount > 417) return "node count";
  for (int i = 0; i < document.nodeCount; ++i) {
    const NodeEntry& node = document.nodes[i];
    if (memchr(node.name, 0, sizeof node.name) == nullptr) return "name not terminated";
    if (memchr(node.title, 0, sizeof node.title) == nullptr) return "title not terminated";
    if (records.count(node.firstLine) == 0) return "first line not in the list";
  }
  if (document.linkCount < 0 || document.linkCount > 917) return "link count";
  for (int i = 0; i < document.linkCount; ++i) {
    const LinkEntry& link = document.links[i];
    // The lookup comes first because link.line may be followed only once it is known to be a
    // record of the list.
    if (records.count(link.line) == 0 || !link.line->HasText()) return "link line";
    if (link.lineNumber != link.line->Number()) return "link line number";
    if (link.startColumn < 0 || link.endColumn < link.startColumn) return "link columns";
    if (link.nodeIndex < -1 || link.nodeIndex >= document.nodeCount) return "link node";
    if (memchr(link.target, 0, sizeof link.target) == nullptr) return "target not terminated";
    // Equal numbers pass, since several links can share a line.
    if (i > 0 && link.lineNumber < document.links[i - 1].lineNumber) return "links out of order";
  }
  if (memchr(document.contentsNodeName, 0, kTargetSize) == nullptr) return "contents name";
  if (memchr(document.indexNodeName, 0, kTargetSize) == nullptr) return "index name";
  return "";
}

class Quiet final : public FindingSink {
 public:
  void Report(const Finding& finding) override { sum += finding.text.size(); }
  size_t sum = 0;
};

// A source that never runs dry, with a block size for the records and a growth step for the
// file's bytes (0: a block for each record and a step of one piece, as LimitedMemory gives).
// A large input needs a step: grown by one piece at a time, its bytes are copied again for
// every piece.
class SteppedMemory final : public MemorySource {
 public:
  explicit SteppedMemory(size_t step) : step_(step) {}
  void* Take(size_t size) override { return counted.Take(size); }
  void Give(void* block) override { counted.Give(block); }
  size_t ArenaBlockSize() const override { return step_; }

  testing::LimitedMemory counted;

 private:
  size_t step_;
};

// Loads bytes (with a sink of findings when asked) and checks the store; a failure may only
// be a table's limit, with everything given back. step: the memory source's block size and
// growth step.
void LoadAndCheck(const std::string& bytes, bool withFindings, size_t step = 0) {
  SteppedMemory stepped(step);
  testing::LimitedMemory& memory = stepped.counted;
  Quiet quiet;
  Document document;
  document.memory = &stepped;
  FindingSink* findings = withFindings ? &quiet : nullptr;
  History history;
  testing::FakeConsole console;
  Window window;
  window.SetRows(0, 24);
  try {
    LoadDocumentBytes(bytes, document, history, console, window, findings);
    EXPECT_EQ(Broken(document), "");
  } catch (const Failure& failure) {
    const FailureText& text = FailureTextOf(failure.kind);
    EXPECT_EQ(text.exitStatus, 1) << text.message;
    EXPECT_EQ(memory.blocksHeld, 0);
  }
  ReleaseDocument(document, history);
  EXPECT_EQ(memory.blocksHeld, 0);
}

const char kSeed[] =
    "@remark a document with a bit of everything\r\n"
    "@toc Main\n@index Index\n"
    "@node Main \"Welcome\"\n"
    "Press @{b}Enter@{u} on @{\"the help\" link Help}.\n"
    "@{i}italic @{\"two\" x link Index} and @{\"three\" link Main} @{x}odd@{u}\n"
    "\n"
    "@endnode\n"
    "@node Help\n"
    "Help text with a } and a @ and @{ and \"quotes\".\n"
    "@endnode\n"
    "@node Index \"The index\"\n"
    "@{\"Main\" link Main} @{\"Help\" link Help}\x1a after the end\n";

// The checks above can fail: a store with one run count off is caught.
TEST(BadInput, CheckSeesABrokenStore) {
  Document document;
  History history;
  testing::FakeConsole console;
  Window window;
  LoadDocumentBytes(kSeed, document, history, console, window);
  EXPECT_EQ(Broken(document), "");
  // Runs() gives a const view, hence the cast. Each damage is undone before the next, so that one
  // rule is broken at a time and the release gets the store as it was loaded.
  auto* runs = const_cast<AttributeRun*>(document.nodes[0].firstLine->Runs());
  ++runs[0].count;
  EXPECT_EQ(Broken(document), "runs do not cover the text");
  --runs[0].count;
  // Records take their numbers from the window that holds them.
  LineWindow& lines = *reinterpret_cast<LineWindow*>(reinterpret_cast<uintptr_t>(document.head) &
                                                     ~uintptr_t{kLineWindowBytes - 1});
  // The window was found by clearing the low bits of the head's address, which needs windows
  // aligned to kLineWindowBytes, a power of two. Raising firstNumber makes the head report 1 where
  // 0 is expected.
  lines.firstNumber += 1;
  EXPECT_EQ(Broken(document), "records out of order");
  lines.firstNumber -= 1;
  ReleaseDocument(document, history);
}

TEST(BadInput, RandomBytes) {
  // The fixed seed repeats the same numbers on each run, so a round named in a failure can be run
  // again.
  std::mt19937 random(0xD0C);
  const std::string alphabet = "@{}\"\n\r\x1a\t link@node @endnode@toc@index@remark ibuxAZ\0";
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(random() % 3000, '\0');
    for (char& c : bytes) {
      // One byte in three is drawn from all 256 values. The alphabet itself stops before the \0 of
      // its literal, but the index may reach alphabet.size(), where operator[] yields a zero byte.
      c = random() % 3 == 0 ? static_cast<char>(random() % 256)
                            : alphabet[random() % (alphabet.size() + 1)];
    }
    LoadAndCheck(bytes, round % 2 == 0);
  }
}

TEST(BadInput, MutatedDocuments) {
  std::mt19937 random(0x5EED);
  const std::string seed(kSeed);
  const std::string specials = "@{}\"\n\r\x1a";
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::string bytes = seed;
    int edits = 1 + static_cast<int>(random() % 8);
    // An erase can empty the string, and the remainder by a size of 0 is undefined.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes.erase(at, 1 + random() % 6);
          break;
        case 1:
          bytes.insert(at, 1, specials[random() % specials.size()]);
          break;
        case 2:
          bytes[at] = static_cast<char>(random() % 256);
          break;
        case 3:
          // The piece is copied out before the insert, so it can come from the string being
          // changed.
          bytes.insert(at, bytes.substr(random() % bytes.size(), random() % 400));
          break;
      }
    }
    LoadAndCheck(bytes, round % 2 == 1);
  }
}

TEST(BadInput, AwkwardShapes) {
  const std::string shapes[] = {
      std::string(10 * 1024 * 1024, 'w'),
      [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "@{\n";
        return s;
      }(),
      std::string(5000, '@') + "{",
      "@node A\n@{\"abc",
      "@node A\n@{\"abc\" link",
      "@node A\n@{\"abc\" link Target",
      "@node A\n@{b",
      "@node A\n@{",
      "@node A\nx@",
      "@node",
      "@index",
      "@toc",
      "@node \"",
      std::string(298, 'q') + "@{\"" + std::string(400, 'l') + "\" link T}",
      std::string("\0\0\0\n\0@node\0\n", 12),
      "\r\r\r\r",
  };
  for (const std::string& bytes : shapes) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 24)));
    // The 10 MiB line grows by 256 KiB at a time rather than by each piece; the small shapes
    // keep a block for each record.
    const size_t step = bytes.size() > (size_t{1} << 20) ? size_t{256} << 10 : 0;
    LoadAndCheck(bytes, false, step);
    LoadAndCheck(bytes, true, step);
  }
}

}  // namespace
}  // namespace drusel
