#pragma once
// One browsing session: the loop that reads an input, asks the mode on top of the stack
// what it means there, runs it and draws; the stack of modes (the node page at the bottom,
// and over it a prompt, a list page, the key help page); the bottom row's message; the
// guard that keeps a repeated ESC from quitting; and the reload, which asks every mode on
// the stack to carry itself over to the new document.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/command.h"
#include "browser/file_watch.h"
#include "browser/forward_history.h"
#include "browser/keymap.h"
#include "browser/line_editor.h"
#include "browser/marks.h"
#include "browser/mode.h"
#include "browser/reader_options.h"
#include "browser/search.h"
#include "document/document.h"
#include "page/page_view.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

class NodePage;

// The file the shown document was loaded from, for loading it again: the document itself
// (the object the session shows, whose contents a reload replaces), the file's name, the node
// to open when the shown one is gone, and the watch that tells of changes (null without the
// watch option). Without a document there is nothing to reload.
struct DocumentFile {
  Document* document = nullptr;
  const char* fileName = nullptr;
  const char* startNodeName = kDefaultStartNode;
  FileWatch* watch = nullptr;
};

class BrowseSession : private ModeHost {
 public:
  using Clock = std::chrono::steady_clock;

  // How long "Reloaded" stays on the bottom row, unless an input clears it first.
  static constexpr std::chrono::milliseconds kReloadedShown{2000};

  BrowseSession(const Document& document, ViewState& view, History& history, Window& window,
                Console& console, const ReaderOptions& options = {}, DocumentFile file = {});
  ~BrowseSession();

  // Browses until a quit command: the first page is drawn before the first input, and the
  // end comes without another draw. What the session remembers carries over to another Run.
  void Run();

  // The places Left went back from, for a place kept between runs.
  ForwardHistory& Forward() { return forward_; }
  // The reader's marks, for a place kept between runs.
  Marks& MarksOf() { return marks_; }

  // The clock that tells ESC keys that come together (tests set their own).
  void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  // An ESC that closes a prompt or the key help page makes the ESC keys that follow it
  // within this time do nothing, each of them renewing it, so that a double press or a held
  // key never quits.
  static constexpr std::chrono::milliseconds kEscapeGuard{1000};

 private:
  // Reads the next input; a resized terminal moves the window's bottom row in the
  // whole-screen forms.
  Input ReadInput();
  // Runs one input; false when it ends the run.
  bool Apply(const Input& input);
  bool EscapeGuarded(const Input& input);
  void Draw();
  // The wait was woken: the message's time is up, or the watched file may have changed.
  void Woken();
  bool InWindow(const MouseEvent& event) const;
  Mode& Top() const { return *modes_.back(); }

  // What the modes find in their host.
  uint8_t BottomLineRow() const override;
  Clock::time_point Now() const override { return clock_(); }
  const char* FileName() const override { return file_.fileName != nullptr ? file_.fileName : ""; }
  void Tell(std::string message) override { message_ = std::move(message); }
  void DrawMessage() override;
  void Open(std::unique_ptr<Mode> mode) override;
  void CloseTop() override;
  void StartEscapeGuard() override { escapeGuardEnds_ = Now() + kEscapeGuard; }
  void DropInput() override;
  void Reload() override;
  void Edit(int32_t record) override;

  ViewState& view_;
  History& history_;
  Window& window_;
  ReaderOptions options_;
  DocumentFile file_;
  std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };

  ForwardHistory forward_;
  Marks marks_;
  // With the reader's keys, the table of the longer history.
  std::vector<HistoryEntry> readerHistory_;
  // The stack of modes, the node page at the bottom; the modes closed while an input runs,
  // kept until it has run.
  std::vector<std::unique_ptr<Mode>> modes_;
  std::vector<std::unique_ptr<Mode>> closed_;
  NodePage* page_ = nullptr;

  // A line for the bottom row until the next input, or until messageUntil_ when it is set.
  std::string message_;
  std::optional<std::chrono::steady_clock::time_point> messageUntil_;
  // ESC keys do nothing until then (see kEscapeGuard).
  std::optional<Clock::time_point> escapeGuardEnds_;
  // The terminal's last row, as the band form needs it.
  uint8_t lastScreenRow_ = 255;
};

}  // namespace drusel
