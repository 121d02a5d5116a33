#include "browser/browse_session.h"

#include <algorithm>
#include <utility>

#include "browser/editor_command.h"
#include "browser/node_page.h"
#include "browser/reload.h"
#include "document/file_lines.h"
#include "page/failure_wording.h"
#include "page/printable_text.h"
#include "page/reader_page.h"

namespace drusel {

namespace {

bool IsScreenChange(const Input& input) {
  return input.IsKey() && input.keyCode == key::kScreenChanged;
}

bool IsEscape(const Input& input) { return input.IsKey() && input.keyCode == key::kEscape; }

}  // namespace

BrowseSession::BrowseSession(const Document& shown, ViewState& view, History& history, Window& band,
                             Console& terminal, const ReaderOptions& options, DocumentFile file)
    : ModeHost(shown, terminal, band),
      view_(view),
      history_(history),
      window_(band),
      options_(options),
      file_(file),
      forward_(options.keys ? kReaderHistorySize : kHistorySize) {
  if (options.keys) {
    // The places kept so far move to the longer table, oldest first.
    readerHistory_.resize(kReaderHistorySize);
    for (int16_t i = 0; i < history_.historyDepth; ++i) readerHistory_[i] = history_.entries[i];
    history_.entries = readerHistory_.data();
    history_.capacity = kReaderHistorySize;
    history_.ownTable = true;
  }
  ModeHost& host = *this;
  auto page = std::make_unique<NodePage>(host, view_, history_, forward_, marks_, options_);
  page_ = page.get();
  modes_.push_back(std::move(page));
}

BrowseSession::~BrowseSession() = default;

void BrowseSession::Run() {
  if (options_.mouse) console.SetMouseReports(true);
  if (options_.keys) {
    console.ReadCodePage437(true);
    lastScreenRow_ = console.GetLastRow();
    page_->KeepSelectionOnPage();
  }
  Draw();
  while (Apply(ReadInput())) {
    Draw();
    // A search's match is shown first; its count comes after, and stops for the next key.
    if (page_->CountPending()) {
      console.Present();
      page_->CountNow();
      Draw();
    }
  }
  closed_.clear();
  if (options_.keys) console.ReadCodePage437(false);
  if (options_.mouse) console.SetMouseReports(false);
}

Input BrowseSession::ReadInput() {
  Wake wake;
  if (file_.watch != nullptr) wake = file_.watch->NextWake();
  if (messageUntil_ && (!wake.at || *messageUntil_ < *wake.at)) wake.at = messageUntil_;
  Input input = wake.Any() ? console.ReadInputOrWake(wake) : console.ReadInput();
  if (IsScreenChange(input)) {
    if (window_.followsScreen) window_.SetRows(window_.topRow, console.GetLastRow());
    if (options_.keys) lastScreenRow_ = console.GetLastRow();
  }
  return input;
}

uint8_t BrowseSession::BottomLineRow() const {
  return std::max(window_.topRow, std::min(window_.bottomRow, lastScreenRow_));
}

bool BrowseSession::InWindow(const MouseEvent& event) const {
  return event.row >= window_.topRow && event.row <= window_.bottomRow;
}

// ESC held down repeats: each repeat within the guard renews it, so a held ESC never ends
// the run once the prompt or page it closed is gone. Only the reader's pages start it.
bool BrowseSession::EscapeGuarded(const Input& input) {
  if (!input.IsKey()) return false;
  if (IsEscape(input) && escapeGuardEnds_ && Now() < *escapeGuardEnds_) {
    escapeGuardEnds_ = Now() + kEscapeGuard;
    return true;
  }
  escapeGuardEnds_.reset();
  return false;
}

bool BrowseSession::Apply(const Input& input) {
  closed_.clear();
  // A changed screen is no input of the user's: it is drawn again, and the message and the
  // match stay.
  if (IsScreenChange(input)) return true;
  if (input.IsWake()) {
    Woken();
    return true;
  }
  // A release, another button, or a report from outside the band (in the band form the rest
  // of the screen is not the program's) is no act of the user's on the page: it changes
  // nothing. The modes see only presses and turns of the wheel in the band.
  if (input.IsMouse() && (input.mouse.kind == MouseEvent::Kind::kOther || !InWindow(input.mouse))) {
    return true;
  }
  if (EscapeGuarded(input)) return true;
  const Commands commands = Top().Lookup(input);
  // An input the mode on top ignores (a press on nothing, a key the key help page does not
  // take) leaves the message and the match as they are.
  if (commands.count == 1 && *commands.begin() == Command::kRedraw) return true;
  message_.clear();
  messageUntil_.reset();
  for (const std::unique_ptr<Mode>& mode : modes_) mode->NewInput(commands, mode == modes_.back());
  for (Command command : commands) {
    if (!Top().Execute(command, input)) return false;
  }
  Top().AfterInput();
  return true;
}

void BrowseSession::Draw() { Top().Draw(); }

void BrowseSession::DrawMessage() {
  if (!message_.empty()) DrawBottomLine(console.Screen(), message_, BottomLineRow());
}

void BrowseSession::Open(std::unique_ptr<Mode> mode) { modes_.push_back(std::move(mode)); }

void BrowseSession::CloseTop() {
  // The node page stays: it is the session's.
  if (modes_.size() <= 1) return;
  std::unique_ptr<Mode> top = std::move(modes_.back());
  modes_.pop_back();
  top->Closed();
  closed_.push_back(std::move(top));
}

// A changed screen or a wake is still noted: only a user's input is dropped.
void BrowseSession::DropInput() {
  const Input input = ReadInput();
  if (input.IsWake()) Woken();
}

void BrowseSession::Woken() {
  const auto now = std::chrono::steady_clock::now();
  if (messageUntil_ && now >= *messageUntil_) {
    message_.clear();
    messageUntil_.reset();
  }
  if (file_.watch != nullptr && file_.watch->Changed(now)) Reload();
}

// The reload shows nothing while it loads: a failure is told on the bottom row, and the page
// stays as it was. "Reloaded" goes after a moment; a failure's reason stays until the next
// input, or the next reload. The modes on the stack stay open where they can, so that the
// next key still goes to them: each carries itself over to the new document, from the
// bottom up; one that cannot closes, and every mode over it with it.
void BrowseSession::Reload() {
  if (file_.document == nullptr) return;
  for (const std::unique_ptr<Mode>& mode : modes_) mode->BeforeReload();
  if (file_.watch != nullptr) file_.watch->Loading();
  const MaybeFailure failed =
      ReloadDocument(file_.fileName, file_.startNodeName, *file_.document,
                     ReadingPlace{view_, history_, forward_, &marks_}, TextRows());
  messageUntil_.reset();
  if (failed) {
    for (const std::unique_ptr<Mode>& mode : modes_) mode->ReloadFailed();
    message_ = ReloadNote(*failed);
    return;
  }
  for (size_t i = 0; i < modes_.size(); ++i) {
    if (modes_[i]->CarryOver(*file_.document)) continue;
    while (modes_.size() > i) CloseTop();
    // The ESC meant for the page that closed does not end the run.
    if (options_.keys) StartEscapeGuard();
    break;
  }
  message_ = "Reloaded";
  messageUntil_ = std::chrono::steady_clock::now() + kReloadedShown;
}

// The editor has the terminal until it ends; the page then comes back whole, loaded again (a
// failed reload says why, as r's does). The shell that reads the editor's setting ends with
// 126 or 127 when it cannot run it, after a line of its own that the page covers again.
void BrowseSession::Edit(int32_t record) {
  if (file_.document == nullptr || file_.fileName == nullptr) {
    message_ = "No file to edit";
    return;
  }
  const int line = FileLineOfRecord(file_.fileName, record);
  const ProgramRun run =
      console.RunProgram(EditorCommandLine(options_.editor, line, file_.fileName));
  if (!run.started) {
    message_ = "No editor started: " + run.reason;
    return;
  }
  if (run.status == 126 || run.status == 127) {
    message_ = "No editor started: \"" + EchoedWord(options_.editor) + "\" cannot be run";
    return;
  }
  Reload();
}

}  // namespace drusel
