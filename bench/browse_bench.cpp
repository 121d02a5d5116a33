// CPU time of one key command plus the page drawn into the cell grid, on an 80x25 page.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/browse.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/window.h"

namespace drusel {
namespace {

constexpr int kNodeLines = 2000;
constexpr int kLinkEvery = 4;  // a link on every fourth line, so Down mostly selects

// One node of kNodeLines text lines, each 60 characters in three colours with a link on
// every fourth line, built straight into the records the loader would make.
class BenchDocument {
 public:
  BenchDocument() {
    lines_.resize(kNodeLines + 3);
    for (size_t i = 0; i < lines_.size(); ++i) {
      TextLine& line = lines_[i];
      line = TextLine{};
      line.number = static_cast<int32_t>(i);
      line.prev = i > 0 ? &lines_[i - 1] : nullptr;
      line.next = i + 1 < lines_.size() ? &lines_[i + 1] : nullptr;
    }
    texts_.resize(kNodeLines);
    for (int i = 0; i < kNodeLines; ++i) {
      TextLine& line = lines_[i + 1];
      texts_[i] = "Line " + std::to_string(i) + " of the long node, read on below.";
      texts_[i].resize(60, '.');
      line.text = texts_[i].data();
      line.runs = (i % kLinkEvery == 0) ? linkRuns_ : plainRuns_;
      if (i % kLinkEvery == 0) {
        LinkEntry link{};
        link.startColumn = 30;
        link.endColumn = 44;
        link.lineNumber = line.number;
        link.nodeIndex = 0;
        std::snprintf(link.target, sizeof(link.target), "Long");
        link.line = &line;
        links_.push_back(link);
      }
    }
    lines_[kNodeLines + 1].endMark = kEndMark;

    node_ = NodeEntry{};
    std::snprintf(node_.name, sizeof(node_.name), "Long");
    std::snprintf(node_.title, sizeof(node_.title), "%*s", 42, "A Long Node");
    node_.firstLine = &lines_[1];

    document.head = &lines_[0];
    document.tail = document.current = &lines_.back();
    document.nodes = &node_;
    document.nodeCount = 1;
    document.links = links_.data();
    document.linkCount = static_cast<int16_t>(links_.size());
  }

  Document document;

 private:
  std::vector<TextLine> lines_;
  std::vector<std::string> texts_;
  std::vector<LinkEntry> links_;
  NodeEntry node_;
  AttributeRun plainRuns_[4] = {{0x1F, 20}, {0x1A, 10}, {0x1F, 30}, {0, 0}};
  AttributeRun linkRuns_[5] = {{0x1F, 20}, {0x1A, 10}, {0x1B, 14}, {0x1F, 16}, {0, 0}};
};

struct Setup {
  BenchDocument doc;
  HistoryEntry entries[kHistorySize] = {};
  History history{entries, 0};
  ViewState view;
  Window window;
  TextScreen screen{25};

  Setup() {
    window.SetRows(0, 24);
    GoToNode(doc.document, view, "Long");
    view.topLine = view.firstLine;
  }

  void Key(uint16_t code) {
    ApplyKey(doc.document, view, history, window, code);
    DrawPage(screen, doc.document, view, view.topLine, window.topRow, window.bottomRow);
  }
};

// Down within the page: moves the highlight to the next link (or scrolls one line once the
// links run off the page); back to the top after each run through the node.
void BM_DownWithinPage(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    if (setup.view.selectedLink + 1 >= setup.doc.document.linkCount) {
      state.PauseTiming();
      setup.Key(key::kHome);  // Home
      state.ResumeTiming();
    }
    setup.Key(key::kDown);
    benchmark::DoNotOptimize(setup.screen.At(0, 3));
  }
}
BENCHMARK(BM_DownWithinPage);

// PgDn through the 2,000-line node; back to the top at the node's last page.
void BM_PageDownLongNode(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    if (setup.view.topLine->number + setup.window.textRows >= setup.view.lastLine->number) {
      state.PauseTiming();
      setup.Key(key::kHome);
      state.ResumeTiming();
    }
    setup.Key(key::kPageDown);
    benchmark::DoNotOptimize(setup.screen.At(0, 3));
  }
}
BENCHMARK(BM_PageDownLongNode);

// End on the 2,000-line node walks the whole node line by line, then Home to go back.
void BM_EndLongNode(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    setup.Key(key::kEnd);
    state.PauseTiming();
    setup.Key(key::kHome);
    state.ResumeTiming();
    benchmark::DoNotOptimize(setup.screen.At(0, 3));
  }
}
BENCHMARK(BM_EndLongNode);

}  // namespace
}  // namespace drusel
