// Bytes written to the terminal and CPU time per frame, on an 80x25 page: an unchanged page,
// the highlight moved to the next link, a one-line scroll, PgDn, and a whole key press
// (bytes decoded, command applied, page drawn and diffed).

#include <benchmark/benchmark.h>

#include <string>

#include "browser/browse.h"
#include "null_console.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "page/window.h"
#include "program/screen_load.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_output.h"

namespace drusel {
namespace {

constexpr int kNodeLines = 2000;

// One node of 2,000 lines in three colours, with a link on every fourth line.
std::string LongNodeText() {
  std::string text = "@node Long \"A Long Node\"\n";
  for (int i = 0; i < kNodeLines; ++i) {
    text += "Line " + std::to_string(i) + " of the long node, @{b}read on@{u} below";
    if (i % 4 == 0) text += " and @{\"follow this\" link Long} here";
    text += ".\n";
  }
  text += "@endnode\n";
  return text;
}

class Page {
 public:
  Page() {
    NullConsole loading;
    Window loadingWindow;
    LoadDocumentBytes(LongNodeText(), document_, history_, loading, loadingWindow);
    window_.SetRows(0, 24);
    GoToNode(document_, view, "Long");
    view.topLine = view.firstLine;
    Frame();
  }
  ~Page() { ReleaseDocument(document_, history_); }

  // Draws the page and returns the bytes the terminal is sent for it.
  size_t Frame() {
    DrawPage(screen_, document_, view, view.topLine, window_.topRow, window_.bottomRow);
    bytes_.clear();
    output_.Render(screen_, CursorRequest{}, bytes_);
    return bytes_.size();
  }
  size_t Key(uint16_t code) {
    ApplyKey(document_, view, history_, window_, code);
    return Frame();
  }
  // The terminal's bytes: decoded, applied, drawn, diffed.
  size_t Typed(std::string_view bytes) {
    decoder_.Feed(bytes, KeyDecoder::Clock::time_point{});
    size_t sent = 0;
    while (auto code = decoder_.Next()) sent += Key(*code);
    return sent;
  }
  bool AtLastPage() const {
    return view.topLine->Number() + window_.textRows >= view.lastLine->Number();
  }

  ViewState view;

 private:
  Document document_;
  History history_;
  Window window_;
  TextScreen screen_{25};
  TerminalOutput output_{ScreenMode::kWholeScreen, Charset::kUtf8};
  KeyDecoder decoder_;
  std::string bytes_;
};

void ReportBytes(benchmark::State& state, double bytes) {
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

void BM_UnchangedPage(benchmark::State& state) {
  Page page;
  double bytes = 0;
  for (auto _ : state) bytes += static_cast<double>(page.Frame());
  ReportBytes(state, bytes);
}
BENCHMARK(BM_UnchangedPage);

// Down then Up on the first page: each moves the highlight to the next (or previous) link,
// four lines away, with no scroll.
void BM_HighlightNextLink(benchmark::State& state) {
  Page page;
  double bytes = 0;
  bool down = true;
  for (auto _ : state) {
    bytes += static_cast<double>(page.Key(down ? key::kDown : key::kUp));
    down = !down;
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_HighlightNextLink);

// The page moved by one line, down and back up in turn; beside it what redrawing the text
// rows costs (a jump to lines the terminal does not show, header unchanged).
void BM_OneLineScroll(benchmark::State& state) {
  Page page;
  const TextLine* top = page.view.topLine->Next()->Next();
  page.view.topLine = top;
  page.Frame();
  page.view.topLine = top->Next();
  page.Frame();
  double bytes = 0;
  bool down = false;
  for (auto _ : state) {
    page.view.topLine = down ? top->Next() : top;
    bytes += static_cast<double>(page.Frame());
    down = !down;
  }
  ReportBytes(state, bytes);

  const TextLine* far = top;
  for (int i = 0; i < 500; ++i) far = far->Next();
  page.view.topLine = top;
  page.Frame();
  page.view.topLine = far;
  state.counters["text_rows_redraw_bytes"] = static_cast<double>(page.Frame());
}
BENCHMARK(BM_OneLineScroll);

// One step again and again through the node (Home, untimed, once its last page is reached);
// step returns the bytes of its frame.
template <typename Step>
void StepThroughNode(benchmark::State& state, Step step) {
  Page page;
  double bytes = 0;
  for (auto _ : state) {
    if (page.AtLastPage()) {
      state.PauseTiming();
      page.Key(key::kHome);
      state.ResumeTiming();
    }
    bytes += static_cast<double>(step(page));
  }
  ReportBytes(state, bytes);
}

void BM_PageDown(benchmark::State& state) {
  StepThroughNode(state, [](Page& page) { return page.Key(key::kPageDown); });
}
BENCHMARK(BM_PageDown);

// A whole key press from the terminal's bytes to the frame's bytes. Down: highlight moves
// and one-line scrolls.
void BM_KeyDrawDiffDown(benchmark::State& state) {
  StepThroughNode(state, [](Page& page) { return page.Typed("\x1b[B"); });
}
BENCHMARK(BM_KeyDrawDiffDown);

void BM_KeyDrawDiffPageDown(benchmark::State& state) {
  StepThroughNode(state, [](Page& page) { return page.Typed("\x1b[6~"); });
}
BENCHMARK(BM_KeyDrawDiffPageDown);

}  // namespace
}  // namespace drusel
