#include "browser/reload.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/browse_session.h"
#include "browser/file_watch.h"
#include "browser/history.h"
#include "document/load_document.h"
#include "document/store.h"
#include "page/failure_wording.h"
#include "page/navigation.h"
#include "support/author_files.h"
#include "support/fake_console.h"
#include "support/limited_memory.h"

namespace drusel::testing {
namespace {

// A node of count text lines, "NAME line I"; links[i] puts a link to a target on line i.
struct NodeText {
  std::string name;
  int count;
  std::vector<std::pair<int, std::string>> links = {};
};

std::string DocumentText(const std::vector<NodeText>& nodes) {
  std::string text;
  for (const NodeText& node : nodes) {
    text += "@node " + node.name + "\n";
    for (int i = 0; i < node.count; ++i) {
      std::string line = node.name + " line " + std::to_string(i);
      for (const auto& [at, target] : node.links) {
        if (at == i) line += " @{\"to " + target + "\" link " + target + "}";
      }
      text += line + "\n";
    }
    text += "@endnode\n";
  }
  return text;
}

void Rewrite(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A document loaded from a file, with the reader's place in it, released at the end.
struct Loaded {
  explicit Loaded(const std::string& text, MemorySource* memory = nullptr) : file(text) {
    document.memory = memory;
    LoadDocument(file.Path(), document);
    history = HistoryOf(document);
  }
  ~Loaded() { ReleaseDocument(document); }

  // Opens the node at top line top (counted from the node's first line) and selects the
  // node's link numbered link (counted in the node, -1 for the first link from the top).
  ViewState Place(const char* node, int top, int link) const {
    ViewState place;
    EXPECT_FALSE(GoToNode(document, place, node)) << node;
    place.topLine = place.firstLine;
    for (int i = 0; i < top; ++i) place.topLine = place.topLine->Next();
    place.selectedLink = FirstLinkFrom(document, place.topLine);
    if (link >= 0) {
      place.selectedLink = static_cast<int16_t>(FirstLinkFrom(document, place.firstLine) + link);
    }
    return place;
  }
  // The bottom row's words when the reload failed, "" when it did not.
  std::string Reload(int textRows = 10, const char* startNode = "Main") {
    const MaybeFailure failed = ReloadDocument(file.Path(), startNode, document,
                                               ReadingPlace{view, history, forward}, textRows);
    return failed ? ReloadNote(*failed) : "";
  }

  TempDocument file;
  Document document;
  History history;
  ViewState view;
  ForwardHistory forward;
};

// The reader's marks are carried over as the place is: by the node's name and the top line's
// number; a mark whose node is gone goes.
TEST(Reload, CarriesTheMarksOverAndDropsThoseOfNodesThatWent) {
  Loaded loaded(DocumentText({{"Main", 3}, {"One", 30}, {"Two", 4}}));
  loaded.view = loaded.Place("Main", 0, -1);
  Marks marks;
  marks.places[0] = loaded.Place("One", 12, -1);
  marks.places[1] = loaded.Place("Two", 1, -1);
  Rewrite(loaded.file.Path(), DocumentText({{"Main", 3}, {"Zero", 9}, {"One", 30}}));
  const MaybeFailure failed =
      ReloadDocument(loaded.file.Path(), "Main", loaded.document,
                     ReadingPlace{loaded.view, loaded.history, loaded.forward, &marks}, 10);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(marks.places[0]);
  EXPECT_STREQ(loaded.document.nodes[marks.places[0]->nodeIndex].name, "One");
  EXPECT_EQ(marks.places[0]->topLine->Number() - marks.places[0]->firstLine->Number(), 12);
  EXPECT_FALSE(marks.places[1]);
}

// The selected link as "TARGET@LINE" (its line counted from the node's first), "first" when
// it is the first link from the top line that is not one of the node's, or the page default.
std::string Selection(const Document& document, const ViewState& view) {
  if (view.selectedLink >= document.linkCount) return "none";
  const LinkEntry& link = document.links[view.selectedLink];
  return std::string(link.target) + "@" +
         std::to_string(link.lineNumber - view.firstLine->Number());
}

int Top(const ViewState& view) { return view.topLine->Number() - view.firstLine->Number(); }

TEST(Reload, KeepsTheNodeByNameTheTopLineByNumberAndTheSelectionWhereItStillIs) {
  const NodeText main{"Main", 3, {{1, "One"}}};
  const NodeText one{"One", 30, {{5, "Two"}, {15, "Two"}, {20, "Three"}}};
  const NodeText two{"Two", 4};
  struct Case {
    const char* what;
    std::vector<NodeText> after;
    int top;   // the place before: One's top line
    int link;  // and the node's link selected (-1: the first from the top)
    const char* node;
    int keptTop;
    std::string selection;  // "first": the first link from the kept top line
  } cases[] = {
      {"the same file", {main, one, two}, 3, 1, "One", 3, "Two@15"},
      {"a node put before it",
       {main, NodeText{"Zero", 50, {{2, "One"}}}, one, two},
       3,
       1,
       "One",
       3,
       "Two@15"},
      // The top line keeps its number, so the text under it moves; the link is the node's
      // second link to Two wherever it now stands.
      {"lines put above the top line",
       {main, NodeText{"One", 32, {{7, "Two"}, {17, "Two"}, {22, "Three"}}}, two},
       3,
       1,
       "One",
       3,
       "Two@17"},
      {"the node shortened below the top line",
       {main, NodeText{"One", 14, {{5, "Two"}}}, two},
       12,
       1,
       "One",
       4,
       "first"},
      {"the selected link gone",
       {main, NodeText{"One", 30, {{5, "Two"}, {20, "Three"}}}, two},
       3,
       1,
       "One",
       3,
       "first"},
      {"the selected link now above the top line",
       {main, NodeText{"One", 30, {{5, "Two"}, {9, "Two"}, {20, "Three"}}}, two},
       12,
       1,
       "One",
       12,
       "first"},
      {"the first link of the page selected", {main, one, two}, 0, -1, "One", 0, "Two@5"},
      {"the node gone: the start node", {main, NodeText{"Uno", 30}, two}, 3, 1, "Main", 0, "One@1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(DocumentText({main, one, two}));
    loaded.view = loaded.Place("One", c.top, c.link);
    Rewrite(loaded.file.Path(), DocumentText(c.after));
    ASSERT_EQ(loaded.Reload(), "");
    const Document& document = loaded.document;
    EXPECT_STREQ(document.nodes[loaded.view.nodeIndex].name, c.node);
    EXPECT_EQ(Top(loaded.view), c.keptTop);
    if (c.selection == "first") {
      EXPECT_EQ(loaded.view.selectedLink, FirstLinkFrom(document, loaded.view.topLine));
    } else {
      EXPECT_EQ(Selection(document, loaded.view), c.selection);
    }
    // The place stands in the new document's lines.
    EXPECT_EQ(loaded.view.firstLine, document.nodes[loaded.view.nodeIndex].firstLine);
  }
}

TEST(Reload, KeepsTheHistoryAndTheForwardListWhoseNodesAreStillThere) {
  const NodeText main{"Main", 3}, one{"One", 20}, two{"Two", 20}, three{"Three", 20};
  Loaded loaded(DocumentText({main, one, two, three}));
  PushHistory(loaded.history, loaded.Place("Main", 0, -1));
  PushHistory(loaded.history, loaded.Place("Two", 4, -1));
  PushHistory(loaded.history, loaded.Place("One", 6, -1));
  loaded.forward.Push(loaded.Place("Three", 2, -1));
  loaded.forward.Push(loaded.Place("Two", 1, -1));
  loaded.view = loaded.Place("Three", 7, -1);

  Rewrite(loaded.file.Path(), DocumentText({three, NodeText{"Zero", 5}, main, one}));
  ASSERT_EQ(loaded.Reload(), "");
  const Document& document = loaded.document;
  auto describe = [&](const ViewState& view) {
    return std::string(document.nodes[view.nodeIndex].name) + ":" + std::to_string(Top(view));
  };
  EXPECT_EQ(describe(loaded.view), "Three:7");
  ASSERT_EQ(loaded.history.historyDepth, 2);
  EXPECT_EQ(describe(loaded.history.entries[0]), "Main:0");
  EXPECT_EQ(describe(loaded.history.entries[1]), "One:6");
  EXPECT_EQ(loaded.history.entries, static_cast<HistoryEntry*>(document.historyTable));
  ASSERT_EQ(loaded.forward.Depth(), 1);
  ViewState view = loaded.view;
  History history = loaded.history;
  ASSERT_TRUE(loaded.forward.GoForward(history, view));
  EXPECT_EQ(describe(view), "Three:2");
}

TEST(Reload, AFailedReloadKeepsTheDocumentAndSaysWhy) {
  const std::string text = DocumentText({{"Main", 30, {{3, "Main"}}}});
  std::string tooManyNodes;
  for (int i = 0; i < 418; ++i) tooManyNodes += "@node N" + std::to_string(i) + "\n@endnode\n";
  struct Case {
    const char* what;
    // Makes the file what the reload finds.
    std::function<void(const std::string& path)> change;
    size_t ceiling;
    std::string said;
  } cases[] = {
      {"the file gone", [](const std::string& path) { std::filesystem::remove(path); },
       kDocumentMemoryCeiling, "Not reloaded: No such file or directory"},
      {"a folder in its place",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       kDocumentMemoryCeiling, "Not reloaded: Is a directory"},
      {"more than 417 nodes", [&](const std::string& path) { Rewrite(path, tooManyNodes); },
       kDocumentMemoryCeiling, "Not reloaded: more than 417 nodes"},
      {"past the memory ceiling",
       [&](const std::string& path) { Rewrite(path, text + std::string(64 * 1024, 'x') + "\n"); },
       0, "Not reloaded: no memory for its lines"},
      {"neither the node nor the start node",
       [](const std::string& path) {
         Rewrite(path, DocumentText({{"Other", 3}}));
       },
       kDocumentMemoryCeiling, "Not reloaded: no node named Main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LimitedMemory memory;
    {
      Loaded loaded(text, &memory);
      if (c.ceiling == 0) loaded.document.memoryCeiling = loaded.document.memoryHeld + 1024;
      loaded.view = loaded.Place("Main", 5, 0);
      PushHistory(loaded.history, loaded.Place("Main", 2, -1));
      const ViewState before = loaded.view;
      const void* table = loaded.document.historyTable;
      const long blocks = memory.blocksHeld;
      c.change(loaded.file.Path());
      EXPECT_EQ(loaded.Reload(), c.said);
      // Nothing changed: the same lines, the same place, the new document given back.
      EXPECT_EQ(loaded.document.historyTable, table);
      EXPECT_EQ(loaded.view.topLine, before.topLine);
      EXPECT_EQ(loaded.view.selectedLink, before.selectedLink);
      // A line's end is stored as a blank.
      EXPECT_EQ(loaded.view.topLine->Text(), "Main line 5 ");
      EXPECT_EQ(loaded.history.historyDepth, 1);
      EXPECT_EQ(memory.blocksHeld, blocks);
    }
    EXPECT_EQ(memory.blocksHeld, 0);
  }
}

// The start node as the command line named it, in UTF-8, when the shown node is gone from a
// document read as UTF-8.
TEST(Reload, TheStartNodeTypedInUtf8IsFoundInADocumentReadAsUtf8) {
  const std::string coding = "@remark coding: utf-8\n";
  Loaded loaded(coding + DocumentText({{"Main", 3}, {"Caf\xc3\xa9", 3}, {"One", 3}}));
  loaded.view = loaded.Place("One", 1, -1);
  Rewrite(loaded.file.Path(), coding + DocumentText({{"Main", 3}, {"Caf\xc3\xa9", 3}}));
  ASSERT_EQ(loaded.Reload(10, "Caf\xc3\xa9"), "");
  EXPECT_STREQ(loaded.document.nodes[loaded.view.nodeIndex].name, "Caf\x82");
  EXPECT_EQ(Top(loaded.view), 0);
}

TEST(Reload, AThousandRewritesHoldMemoryFlat) {
  const std::string small = DocumentText({{"Main", 40, {{2, "Main"}}}});
  const std::string large = DocumentText({{"Main", 400, {{2, "Main"}}}, {"Two", 300}});
  LimitedMemory memory;
  {
    Loaded loaded(small, &memory);
    loaded.view = loaded.Place("Main", 10, 0);
    // What each of the two files holds once it is the one loaded.
    size_t held[2] = {};
    long blocks[2] = {};
    for (int i = 0; i < 1000; ++i) {
      Rewrite(loaded.file.Path(), i % 2 == 0 ? large : small);
      ASSERT_EQ(loaded.Reload(), "") << i;
      ASSERT_EQ(loaded.document.memoryHeld, memory.bytesHeld) << i;
      if (i < 2) {
        held[i] = memory.bytesHeld;
        blocks[i] = memory.blocksHeld;
      } else {
        ASSERT_EQ(memory.bytesHeld, held[i % 2]) << i;
        ASSERT_EQ(memory.blocksHeld, blocks[i % 2]) << i;
      }
    }
    EXPECT_GT(held[0], held[1]);
    EXPECT_EQ(Top(loaded.view), 10);
  }
  EXPECT_EQ(memory.blocksHeld, 0);
}

// Waits, as the browser's loop does, until the watch tells of a change; false when none came
// within limit.
bool WaitForChange(FileWatch& watch, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (watch.Changed(now)) return true;
    if (now >= end) return false;
    const Wake wake = watch.NextWake();
    auto until = wake.at && *wake.at < end ? *wake.at : end;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    pollfd fd{wake.descriptor, POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0)));
  }
}

TEST(FileWatch, TellsOfWritesRenamesDeletionsAndRestoresButNotOfNothing) {
  using std::chrono::milliseconds;
  TempDocument file("@node Main\nOne\n@endnode\n");
  const std::string path = file.Path();
  FileWatch watch(path);
  ASSERT_TRUE(watch.Notified());
  watch.Loading();
  EXPECT_FALSE(WaitForChange(watch, milliseconds(300))) << "nothing changed";

  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"rewritten in place", [&] { Rewrite(path, "@node Main\nTwo, longer\n@endnode\n"); }},
      {"a new file renamed over it",
       [&] {
         Rewrite(path + ".new", "@node Main\nThree\n@endnode\n");
         std::filesystem::rename(path + ".new", path);
       }},
      {"deleted", [&] { std::filesystem::remove(path); }},
      {"restored", [&] { Rewrite(path, "@node Main\nFour\n@endnode\n"); }},
      {"made unreadable", [&] { chmod(path.c_str(), 0); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_TRUE(WaitForChange(watch, milliseconds(3000)));
    watch.Loading();
    EXPECT_FALSE(WaitForChange(watch, milliseconds(200)));
  }
  // A file of another name in the folder is no change.
  Rewrite(path + ".other", "x");
  EXPECT_FALSE(WaitForChange(watch, milliseconds(300)));
}

// A document opened through a symbolic link in another folder: the target's edits count, and
// so does the link when it is changed to lead to another file, whose edits count from then on.
TEST(FileWatch, FollowsASymbolicLinkToItsTargetAndToANewTarget) {
  using std::chrono::milliseconds;
  TempDocument first("@node Main\nOne\n@endnode\n", "FIRST.DOC");
  TempDocument second("@node Main\nTwo\n@endnode\n", "SECOND.DOC");
  TempDocument linkFolder("", "unused");
  const std::string link = linkFolder.Missing();
  std::filesystem::create_symlink(first.Path(), link);
  FileWatch watch(link);
  ASSERT_TRUE(watch.Notified());
  watch.Loading();
  EXPECT_FALSE(WaitForChange(watch, milliseconds(300))) << "nothing changed";

  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"the target rewritten", [&] { Rewrite(first.Path(), "@node Main\nOne again\n@endnode\n"); }},
      {"the link led elsewhere",
       [&] {
         std::filesystem::create_symlink(second.Path(), link + ".new");
         std::filesystem::rename(link + ".new", link);
       }},
      {"the new target rewritten",
       [&] { Rewrite(second.Path(), "@node Main\nTwo again\n@endnode\n"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_TRUE(WaitForChange(watch, milliseconds(3000)));
    watch.Loading();
    EXPECT_FALSE(WaitForChange(watch, milliseconds(200)));
  }
  // The old target is no longer the document.
  Rewrite(first.Path(), "@node Main\nOne, once more\n@endnode\n");
  EXPECT_FALSE(WaitForChange(watch, milliseconds(300)));
}

TEST(FileWatch, WithoutInotifyTheFileIsLookedAtOnceASecond) {
  using std::chrono::milliseconds;
  TempDocument file("@node Main\nOne\n@endnode\n");
  FileWatch watch(file.Path(), false);
  ASSERT_FALSE(watch.Notified());
  watch.Loading();
  EXPECT_EQ(watch.NextWake().descriptor, -1);
  ASSERT_TRUE(watch.NextWake().at);
  Rewrite(file.Path(), "@node Main\nTwo, longer\n@endnode\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitForChange(watch, milliseconds(2500)));
  EXPECT_LE(std::chrono::steady_clock::now() - start, milliseconds(1500));
  watch.Loading();
  EXPECT_FALSE(WaitForChange(watch, milliseconds(1200)));
}

// The session: r reloads with the reader's keys, the watch reloads by itself, and the bottom
// row says so.
class WatchedSession {
 public:
  WatchedSession(const std::string& text, ReaderOptions options)
      : loaded_(text), console_(25), options_(options) {
    window_.SetRows(0, 24);
    loaded_.view = loaded_.Place("Main", 0, -1);
    if (options.watch) {
      watch_.emplace(loaded_.file.Path());
      watch_->Loading();
    }
    session_.emplace(
        loaded_.document, loaded_.view, loaded_.history, window_, console_, options_,
        DocumentFile{&loaded_.document, loaded_.file.Path(), "Main", watch_ ? &*watch_ : nullptr});
    // The run ends once the keys run out, with the screen as the last wait showed it.
    console_.closeWhenKeysRunOut = 128 + SIGHUP;
  }
  // What the session remembers (the message and its time) carries over from call to call.
  void Press(const std::vector<uint16_t>& keys) {
    console_.AddKeys(keys);
    try {
      session_->Run();
    } catch (const ConsoleClosed&) {
    }
  }
  // The wait for input woken times over, as the watch and the message's time wake it.
  void Wake(int times) {
    for (int i = 0; i < times; ++i) console_.AddInput(Input::Woken());
    Press({});
  }
  std::string Row(int row) const { return console_.RowText(row); }
  const char* Path() const { return loaded_.file.Path(); }
  FakeConsole& Console() { return console_; }

 private:
  Loaded loaded_;
  FakeConsole console_;
  Window window_;
  ReaderOptions options_;
  std::optional<FileWatch> watch_;
  std::optional<BrowseSession> session_;
};

// The console has shown the screen at each key; the last key (ESC) leaves it as drawn.
TEST(ReloadSession, RWithTheReadersKeysReloadsAndSaysSoUntilTheNextKey) {
  WatchedSession session(DocumentText({{"Main", 5}}), {.keys = true});
  Rewrite(session.Path(), "@node Main\nChanged text\n@endnode\n");
  session.Press({key::Typed('r')});
  EXPECT_NE(session.Row(3).find("Changed text"), std::string::npos) << session.Row(3);
  EXPECT_EQ(session.Row(24).substr(0, 9), "Reloaded ");
  session.Press({key::kDown});
  EXPECT_EQ(session.Row(24).find("Reloaded"), std::string::npos);
}

TEST(ReloadSession, TheWatchReloadsByItselfAndReloadedGoesAfterAMoment) {
  WatchedSession session(DocumentText({{"Main", 5}}), {.watch = true});
  Rewrite(session.Path(), "@node Main\nChanged text\n@endnode\n");
  // Woken by the event, then once the file has been quiet: the reload.
  session.Wake(2);
  EXPECT_NE(session.Row(3).find("Changed text"), std::string::npos) << session.Row(3);
  EXPECT_EQ(session.Row(24).substr(0, 9), "Reloaded ");
  // The next wake is the message's time running out.
  const auto start = std::chrono::steady_clock::now();
  session.Wake(1);
  EXPECT_EQ(session.Row(24).find("Reloaded"), std::string::npos) << session.Row(24);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_NE(session.Row(3).find("Changed text"), std::string::npos) << session.Row(3);
}

// A list page is made anew from the new document, its chosen node kept by name; a prompt over
// it stays open. A "Linked from" list of a node nothing links to any more closes.
TEST(ReloadSession, AListPageIsMadeAnewFromTheNewDocument) {
  for (const bool prompt : {false, true}) {
    WatchedSession session(DocumentText({{"Main", 5}, {"Two", 1}, {"Three", 1}}),
                           {.keys = true, .watch = true});
    // All nodes, with Three chosen.
    session.Press({key::Typed('a'), key::kEnd});
    if (prompt) session.Press({key::Typed('/'), key::Typed('x')});
    Rewrite(session.Path(), DocumentText({{"Zero", 1}, {"Main", 5}, {"Three", 1}}));
    session.Wake(2);
    EXPECT_NE(session.Row(1).find("All nodes"), std::string::npos) << session.Row(1);
    EXPECT_EQ(session.Row(3).substr(0, 6), "  Zero");
    EXPECT_EQ(session.Row(5).substr(0, 7), "  Three");
    if (prompt) {
      EXPECT_EQ(session.Row(24).substr(0, 12), "Find node: x");
      session.Press({key::kEscape});
    }
    session.Press({key::kEnter});
    EXPECT_NE(session.Row(3).find("Three line 0"), std::string::npos) << session.Row(3);
  }
  WatchedSession session(DocumentText({{"Main", 5, {{0, "Two"}}}, {"Two", 1}}),
                         {.keys = true, .watch = true});
  session.Press({key::kEnter, key::Typed('L')});
  EXPECT_NE(session.Row(1).find("Linked from"), std::string::npos) << session.Row(1);
  Rewrite(session.Path(), DocumentText({{"Main", 5}, {"Two", 1}}));
  session.Wake(2);
  EXPECT_EQ(session.Row(24).substr(0, 9), "Reloaded ");
  EXPECT_NE(session.Row(3).find("Two line 0"), std::string::npos) << session.Row(3);
}

// A list that a reload closes takes the prompt over it with it: the cursor is hidden again
// and the next key is the node page's, not the prompt's.
TEST(ReloadSession, AListThatClosesTakesThePromptOverItAlong) {
  WatchedSession session(DocumentText({{"Main", 5, {{0, "Two"}}}, {"Two", 40}}),
                         {.keys = true, .watch = true});
  session.Press({key::kEnter, key::Typed('L'), key::Typed('/'), key::Typed('M')});
  ASSERT_EQ(session.Row(24).substr(0, 12), "Find node: M");
  Rewrite(session.Path(), DocumentText({{"Main", 5}, {"Two", 40}}));
  session.Wake(2);
  EXPECT_EQ(session.Row(24).substr(0, 9), "Reloaded ");
  const std::vector<std::string>& calls = session.Console().calls;
  const auto shown = std::find(calls.rbegin(), calls.rend(), "ShowCursor");
  const auto hidden = std::find(calls.rbegin(), calls.rend(), "HideCursor");
  EXPECT_LT(hidden, shown) << "the cursor is hidden after it was last shown";
  // The ESC meant for the list that went is guarded: it does not end the run.
  session.Press({key::kEscape, key::Typed('j')});
  EXPECT_NE(session.Row(3).find("Two line 1"), std::string::npos) << session.Row(3);
  EXPECT_EQ(session.Row(24).find("Find node"), std::string::npos) << session.Row(24);
}

// The key help and a prompt stay open through a reload, so the keys typed next still go to
// them; a search typed at the prompt is looked for again in the new text.
TEST(ReloadSession, TheKeyHelpAndAPromptStayOpen) {
  WatchedSession help(DocumentText({{"Main", 5}}), {.keys = true, .watch = true});
  help.Press({key::Typed('h')});
  ASSERT_NE(help.Row(1).find("Keys"), std::string::npos);
  Rewrite(help.Path(), DocumentText({{"Main", 6}}));
  help.Wake(2);
  EXPECT_NE(help.Row(1).find("Keys"), std::string::npos) << help.Row(1);
  help.Press({key::Typed('q')});
  EXPECT_NE(help.Row(3).find("Main line 0"), std::string::npos) << help.Row(3);

  WatchedSession search(DocumentText({{"Main", 80}}), {.keys = true, .watch = true});
  search.Press({key::Typed('/'), key::Typed('n'), key::Typed('e'), key::Typed('w')});
  std::string text = DocumentText({{"Main", 80}});
  text.insert(text.find("Main line 30"), "a new line\n");
  Rewrite(search.Path(), text);
  search.Wake(2);
  EXPECT_EQ(search.Row(24).substr(0, 5), "/new ");
  EXPECT_NE(search.Row(3).find("a new line"), std::string::npos) << search.Row(3);
  // A failed reload leaves the prompt as it was, and q is still typed into it.
  std::vector<NodeText> tooMany(418, NodeText{"Main", 1});
  for (size_t i = 1; i < tooMany.size(); ++i) tooMany[i].name = "N" + std::to_string(i);
  Rewrite(search.Path(), DocumentText(tooMany));
  search.Wake(2);
  search.Press({key::Typed('q')});
  EXPECT_EQ(search.Row(24).substr(0, 6), "/newq ");
  search.Press({key::kEscape});
  EXPECT_NE(search.Row(3).find("Main line 0"), std::string::npos) << search.Row(3);
}

TEST(ReloadSession, WithoutTheWatchOrTheReadersKeysNothingAsksForAWake) {
  WatchedSession session(DocumentText({{"Main", 5}}), {});
  Rewrite(session.Path(), "@node Main\nChanged text\n@endnode\n");
  session.Press({key::Typed('r'), key::kDown});
  EXPECT_EQ(session.Console().wakesAsked, 0);
  EXPECT_EQ(session.Row(3).find("Changed text"), std::string::npos);
}

// v gives the terminal to the editor on the document at the top line's file line, then loads
// the document again; an editor that cannot be started is a message, never an end.
TEST(ReloadSession, VEditsTheDocumentAtTheTopLineAndReloadsIt) {
  WatchedSession session(DocumentText({{"Main", 40}}), {.keys = true, .editor = "my editor -x"});
  FakeConsole& console = session.Console();
  console.onProgram = [&](const std::vector<std::string>&) {
    Rewrite(session.Path(), "@node Main\nEdited text\n@endnode\n");
  };
  // The top line is "Main line 3", the file's fifth line (under "@node Main").
  session.Press({key::Typed('j'), key::Typed('j'), key::Typed('j'), key::Typed('v')});
  ASSERT_EQ(console.programsRun.size(), 1u);
  EXPECT_EQ(console.programsRun[0],
            (std::vector<std::string>{"/bin/sh", "-c", "my editor -x \"$@\"", "drusel", "+5",
                                      session.Path()}));
  EXPECT_NE(session.Row(3).find("Edited text"), std::string::npos) << session.Row(3);
  EXPECT_EQ(session.Row(24).substr(0, 9), "Reloaded ");

  console.onProgram = nullptr;
  console.programResult = {false, 0, "No such file or directory"};
  session.Press({key::Typed('v')});
  EXPECT_TRUE(session.Row(24).starts_with("No editor started: No such file or directory  "))
      << session.Row(24);
  console.programResult = {true, 127, {}};
  session.Press({key::Typed('v')});
  EXPECT_TRUE(session.Row(24).starts_with("No editor started: \"my editor -x\" cannot be run  "))
      << session.Row(24);
  EXPECT_NE(session.Row(3).find("Edited text"), std::string::npos) << session.Row(3);

  // Without the reader's keys v is any other key.
  WatchedSession plain(DocumentText({{"Main", 5}}), {});
  plain.Press({key::Typed('v')});
  EXPECT_TRUE(plain.Console().programsRun.empty());
}

}  // namespace
}  // namespace drusel::testing
