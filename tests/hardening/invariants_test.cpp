// The checks that the bad-input suite and the fuzz targets rely on must see what they look
// for: a sound document passes, and each kind of damage is reported.

#include "hardening/invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "page/navigation.h"
#include "support/load_text.h"

namespace drusel::hardening {
namespace {

// The first line shows "Press Enter on the help.": 6 + 5 + 4 characters precede the link, which
// therefore covers columns 15 to 22 of 24 characters. The damages below count on this layout, and
// on the two links and two nodes.
constexpr char kDocument[] =
    "@node Main \"Welcome\"\n"
    "Press @{b}Enter@{u} on @{\"the help\" link Help}.\n"
    "second line\n"
    "@endnode\n"
    "@node Help\n"
    "Help text @{\"back\" link Main}\n"
    "@endnode\n";

struct Damage {
  const char* name;
  std::function<void(Document&)> damage;
  const char* reported;  // a part of the problem's text
};

// What loading never changes again, changed here on purpose.
AttributeRun* RunsOf(const TextLine* line) { return const_cast<AttributeRun*>(line->Runs()); }
TextLine* Record(const TextLine* line) { return const_cast<TextLine*>(line); }
// Records take their numbers and neighbours from the window that holds them.
LineWindow& WindowOf(const TextLine* line) {
  // Clearing the low address bits gives the start of the window around the record. It needs
  // windows aligned to kLineWindowBytes, and that size to be a power of two.
  return *reinterpret_cast<LineWindow*>(reinterpret_cast<uintptr_t>(line) &
                                        ~uintptr_t{kLineWindowBytes - 1});
}

// Each entry breaks one rule and names words from the message it should cause. The longer run
// makes the runs cover 25 of 24 characters; the raised firstNumber makes the head 1 where 0 is
// due; the start column moved to 2 pulls part of "Press", which is not in the link attribute, into
// the link; the doubled link starts before the one in front of it has ended.
TEST(Invariants, EachDamageToTheStoreIsReported) {
  const std::vector<Damage> damages = {
      {"a run one longer", [](Document& d) { ++RunsOf(d.nodes[0].firstLine)[0].count; },
       "runs cover"},
      {"a foreign attribute", [](Document& d) { RunsOf(d.nodes[0].firstLine)[1].attribute = 0x4F; },
       "run attribute"},
      {"a gap in the numbers", [](Document& d) { WindowOf(d.head).firstNumber += 1; }, "numbered"},
      {"a broken back link", [](Document& d) { WindowOf(d.head).prev = &WindowOf(d.head); },
       "predecessor"},
      {"text on an end mark",
       [](Document& d) {
         // The mark is the top bit of the record's first word.
         auto* second = reinterpret_cast<unsigned char*>(Record(d.nodes[0].firstLine->Next()));
         // On a little-endian machine byte 3 holds the top bit of a 32-bit word. The record chosen
         // is "second line", whose text makes the mark a contradiction.
         second[3] |= 0x80;
       },
       "end-marked"},
      {"a link past its line", [](Document& d) { d.links[0].lineNumber = 99; }, "not in the list"},
      {"a link outside its attribute", [](Document& d) { d.links[0].startColumn = 2; },
       "link attribute"},
      {"a link twice", [](Document& d) { d.links[0] = d.links[1]; }, "order"},
      {"too many links", [](Document& d) { d.linkCount = kLinkTableLimit; }, "linkCount"},
      {"a name without its end",
       [](Document& d) { std::memset(d.nodes[1].name, 'x', kNodeNameSize); }, "not terminated"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    auto loaded = testing::LoadText(kDocument);
    EXPECT_EQ(DocumentChecker(loaded->document).Problem(), "");
    // Keep what the damage changes, so the release still finds every block.
    Document& document = loaded->document;
    // These copies must cover every field the table changes; a new entry that touches something
    // else needs its own copy here and its own restore below.
    const TextLine* first = document.nodes[0].firstLine;
    const AttributeRun savedRun[2] = {first->Runs()[0], first->Runs()[1]};
    TextLine* second = Record(first->Next());
    const TextLine saved = *second;
    // Two entries change the window of the head, while this copies that of first, so both records
    // must lie in one window.
    const LineWindow savedWindow = WindowOf(first);
    const LinkEntry savedLinks[2] = {document.links[0], document.links[1]};
    const int16_t savedLinkCount = document.linkCount;
    char savedName[kNodeNameSize];
    std::memcpy(savedName, document.nodes[1].name, kNodeNameSize);

    d.damage(document);
    // A new checker is needed, as the verdict is formed in the constructor.
    const std::string problem = DocumentChecker(document).Problem();
    EXPECT_NE(problem, "");
    EXPECT_NE(problem.find(d.reported), std::string::npos) << problem;

    RunsOf(first)[0] = savedRun[0];
    RunsOf(first)[1] = savedRun[1];
    *second = saved;
    WindowOf(first) = savedWindow;
    document.links[0] = savedLinks[0];
    document.links[1] = savedLinks[1];
    document.linkCount = savedLinkCount;
    std::memcpy(document.nodes[1].name, savedName, kNodeNameSize);
  }
}

TEST(Invariants, PositionsAndPagesOutOfBoundsAreReported) {
  auto loaded = testing::LoadText(kDocument);
  const Document& document = loaded->document;
  DocumentChecker checker(document);
  ViewState view;
  // GoToNode returns false when the node was found.
  ASSERT_FALSE(GoToNode(document, view, "Main"));
  view.topLine = view.firstLine;
  History& history = loaded->history;
  EXPECT_EQ(checker.ViewProblem(view, history), "");

  ViewState beyond = view;
  // This line is in the list and passes the Record test, but its number is above that of Main's
  // last line.
  beyond.topLine = document.nodes[1].firstLine;
  EXPECT_NE(checker.ViewProblem(beyond, history).find("outside"), std::string::npos);
  ViewState noLink = view;
  noLink.selectedLink = static_cast<int16_t>(NoLinkSelected(document) + 1);
  EXPECT_NE(checker.ViewProblem(noLink, history), "");
  History deep = history;
  // One above the limit is reported before any entry is read, so the array is not overrun.
  deep.historyDepth = kHistorySize + 1;
  EXPECT_NE(checker.ViewProblem(view, deep), "");

  // A page in a band of rows 2 to 10 of 12.
  TextScreen screen(12);
  Window window;
  window.SetRows(2, 10);
  DrawPage(screen, document, view, view.topLine, window.topRow, window.bottomRow);
  EXPECT_EQ(checker.PageProblem(screen, view, window), "");
  // The selected link is highlighted on row 5 (the first text row), columns 15 to 22.
  ASSERT_EQ(screen.At(15, 5).attribute, attr::kSelectedLink);

  struct PageDamage {
    const char* name;
    int column;
    int row;
    uint8_t attribute;
  };
  // Rows 1 and 11 lie just outside the band 2 to 10. Column 30 is past the link's last column, 22;
  // row 2 is the header and row 3 the title, whose first cell should hold the W of "Welcome".
  for (const PageDamage& d : std::vector<PageDamage>{{"a write above the band", 0, 1, 0x1F},
                                                     {"a write below it", 3, 11, 0x1F},
                                                     {"a foreign attribute", 2, 6, 0x07},
                                                     {"a highlight off the link", 30, 5, 0x4F},
                                                     {"a header cell changed", 40, 2, 0x1F},
                                                     {"a title cell changed", 0, 3, 0x1F}}) {
    SCOPED_TRACE(d.name);
    TextScreen damaged = screen;
    damaged.Put(d.row * kScreenColumns + d.column, 'x', d.attribute);
    EXPECT_NE(checker.PageProblem(damaged, view, window), "");
  }
}

}  // namespace
}  // namespace drusel::hardening
