// CPU time of one key command plus the page drawn into the cell grid, on an 80x25 page.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/browse.h"
#include "document/load_document.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/window.h"

namespace drusel {
namespace {

constexpr int kNodeLines = 2000;
constexpr int kLinkEvery = 4;  // a link on every fourth line, so Down mostly selects

// One node of kNodeLines text lines, each 60 characters in three colours with a link on
// every fourth line, loaded as the program loads it.
std::string LongNodeText() {
  std::string text = "@node Long \"A Long Node\"\n";
  for (int i = 0; i < kNodeLines; ++i) {
    std::string line = "Line " + std::to_string(i) + " of the long node, read on below.";
    line.resize(60, '.');
    if (i % kLinkEvery == 0) {
      // 20 plain, 9 in the second colour and one plain, the link, 16 plain.
      text += line.substr(0, 20) + "@{b}" + line.substr(20, 9) + "@{u}" + line.substr(29, 1) +
              "@{\"" + line.substr(30, 14) + "\" link Long}" + line.substr(44) + "\n";
    } else {
      text += line.substr(0, 20) + "@{b}" + line.substr(20, 10) + "@{u}" + line.substr(30) + "\n";
    }
  }
  return text + "@endnode\n";
}

class BenchDocument {
 public:
  BenchDocument() { LoadDocumentBytes(LongNodeText(), document); }

  Document document;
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
    if (setup.view.topLine->Number() + setup.window.textRows >= setup.view.lastLine->Number()) {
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
