#include "program/screen_load.h"

#include <charconv>
#include <chrono>

#include "page/failure_texts.h"
#include "page/text_screen.h"

namespace drusel {

namespace {

constexpr uint16_t kProgressColumn = 12;
constexpr uint16_t kProgressWidth = 67;
constexpr char kProgressLabel[] = "Lines read: ";
using Clock = std::chrono::steady_clock;

// Every report is written into the screen's cells; the console shows them as it can.
class ScreenProgress final : public LoadProgress {
 public:
  ScreenProgress(Console& console, const Window& window)
      : console_(console),
        window_(window),
        pace_(progressPace),
        nextPresent_(Clock::now() + pace_.shownAfter) {}

  void LinesRead(int32_t number) override {
    char text[16];
    auto result = std::to_chars(text, text + sizeof text - 1, number);
    *result.ptr = '\0';
    TextScreen& screen = console_.Screen();
    if (rowWhole_) {
      // The number only grows, so its digits cover the last one's and the padding stands.
      PutStringPadded(screen, text, attr::kProgress, kProgressColumn, window_.topRow,
                      static_cast<uint16_t>(result.ptr - text));
    } else {
      PutMessage(screen, kProgressLabel, attr::kProgress, 0, window_.topRow);
      PutStringPadded(screen, text, attr::kProgress, kProgressColumn, window_.topRow,
                      kProgressWidth);
      rowWhole_ = true;
    }
    if (++reports_ < pace_.reportsPerClockRead) return;
    reports_ = 0;
    const Clock::time_point now = Clock::now();
    if (now < nextPresent_) return;
    nextPresent_ = now + pace_.every;
    // Handling a signal (a changed size) may redraw the grid: the row is written whole again.
    rowWhole_ = false;
    console_.Present();
  }

 private:
  Console& console_;
  const Window& window_;
  const ProgressPace pace_;
  Clock::time_point nextPresent_;
  int reports_ = 0;
  bool rowWhole_ = false;
};

}  // namespace

ProgressPace progressPace;

LoadResult LoadDocument(const char* documentName, Document& document, History& history,
                        Console& console, const Window& window, FindingSink* findings) {
  // Emptied first, so that a load that throws does not leave the history on a table from before.
  history = History{};
  ScreenProgress progress(console, window);
  const LoadResult result = LoadDocument(documentName, document, &progress, findings);
  history = HistoryOf(document);
  return result;
}

LoadResult LoadDocumentBytes(std::string_view bytes, Document& document, History& history,
                             Console& console, const Window& window, FindingSink* findings) {
  history = History{};
  ScreenProgress progress(console, window);
  const LoadResult result = LoadDocumentBytes(bytes, document, &progress, findings);
  history = HistoryOf(document);
  return result;
}

void ReleaseDocument(Document& document, History& history) {
  ReleaseDocument(document);
  history = History{};
}

void ShowFailure(const Failure& failure, Console& console, const Window& window) {
  const FailureText& text = FailureTextOf(failure.kind);
  PutMessage(console.Screen(), text.message, text.attribute, 0, window.topRow);
  if (!failure.name.empty()) {
    PutMessage(console.Screen(), failure.name.c_str(), text.attribute, kNameColumn, window.topRow);
  }
  if (!text.waitsForKey) {
    console.Present();
    return;
  }
  // A changed screen is no answer to the message; only a real key ends the wait.
  while (console.ReadKey() == key::kScreenChanged) {
  }
}

}  // namespace drusel
