#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace drusel {

namespace {

using Clock = std::chrono::steady_clock;

// The size a terminal reports; 25 x 80 when it reports none.
struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

TerminalSize SizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  return {};
}

int GridRows(int terminalRows) { return std::min(terminalRows, kMaxScreenRows); }

// The terminal settings for reading single key presses, made from the user's settings.
termios RawSettings(termios settings) {
  // Ctrl-S and Ctrl-Q are keys: no flow control that could freeze the output.
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  // CR and LF arrive as sent: Enter (CR) and Ctrl-Enter (LF) are different keys, and none is
  // dropped.
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  // All eight bits of every byte, with no parity marks put among them.
  settings.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INPCK | PARMRK);
  // A break on the line is not turned into SIGINT.
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT);
  // Output goes out as written: frames carry their own cursor moves and send no newline.
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  // Bytes arrive as typed, not a line at a time, and are not echoed.
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  // Ctrl-V and Ctrl-O reach the program like any other key.
  settings.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  // ISIG on, even when the user's settings had it off (stty raw, stty -isig): Ctrl-C, Ctrl-Z
  // and Ctrl-\ raise their signals, and the program ends or suspends with the terminal
  // given back.
  settings.c_lflag |= ISIG;
  // A read returns as soon as one byte is there; the program only reads after poll said so.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

bool AnyCellWritten(const TextScreen& screen) {
  for (int r = 0; r < screen.Rows(); ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      if (screen.Written(c, r)) return true;
    }
  }
  return false;
}

// The terminal's settings could not be read or set (verb), for the reason error.
Failure SettingsFailure(const char* verb, int error) {
  return Failure{
      FailureKind::kTerminalSettings,
      {},
      std::string("cannot ") + verb + " the terminal's settings: " + std::strerror(error)};
}

}  // namespace

MaybeFailure TerminalConsole::Unavailable(int inputFd, int outputFd, const char* term) {
  auto refused = [](std::string why) {
    return Failure{FailureKind::kNoTerminal, {}, std::move(why)};
  };
  if (!isatty(inputFd)) return refused("standard input is not a terminal");
  if (!isatty(outputFd)) return refused("standard output is not a terminal");
  // A dumb terminal prints what it gets, line after line: a page would come out as a stream of
  // escape codes. Every other type, or none, is drawn with the sequences all terminals share.
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    return refused("the terminal (TERM=dumb) cannot move the cursor");
  }
  termios settings;
  if (tcgetattr(inputFd, &settings) != 0) {
    return refused(std::string("the terminal's settings cannot be read: ") + std::strerror(errno));
  }
  int controlling = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controlling < 0) return refused("there is no controlling terminal");
  close(controlling);
  return std::nullopt;
}

TerminalConsole::TerminalConsole(ScreenMode mode, Charset charset, int inputFd, int outputFd)
    : Console(GridRows(SizeOf(outputFd).rows)),
      mode_(mode),
      charset_(charset),
      inputFd_(inputFd),
      outputFd_(outputFd),
      writeFd_(outputFd),
      output_(mode, charset) {
  TerminalSize size = SizeOf(outputFd);
  terminalRows_ = size.rows;
  terminalColumns_ = size.columns;
  startRows_ = screen_.Rows();
  output_.SetTerminalSize(size.rows, size.columns);

  if (tcgetattr(inputFd_, &saved_) != 0) throw SettingsFailure("read", errno);
  // A failure further on (no memory, no descriptor) leaves the constructor by an exception,
  // which no destructor would follow: what was taken by then is given back here.
  struct GiveBackOnThrow {
    TerminalConsole* console;
    bool armed = true;
    ~GiveBackOnThrow() {
      if (armed) console->Close();
    }
  } giveBack{this};
  undo_.reserve(8);  // so that pushing an undo step, once its mode is taken, cannot fail
  signals_ = std::make_unique<SignalWatch>();
  undo_.push_back([this] { signals_.reset(); });

  // Frames go out through a descriptor of their own that never blocks, so a terminal that
  // stops reading (a stalled connection, a frozen multiplexer) fails the write after a while
  // instead of holding the program in write(), deaf to every signal. The descriptor the
  // program was given keeps its flags, which the user's shell shares.
  if (const char* name = ttyname(outputFd_); name != nullptr) {
    int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) {
      writeFd_ = own;
      undo_.push_back([this] {
        close(writeFd_);
        writeFd_ = outputFd_;
        UpdateCrashRestore();
      });
    }
  }

  raw_ = RawSettings(saved_);
  if (tcsetattr(inputFd_, TCSADRAIN, &raw_) != 0) {
    throw SettingsFailure("set", errno);
  }
  // Typeahead that the program did not read is dropped, so that the rest of a key sequence
  // does not land in the user's shell.
  undo_.push_back([this] { tcsetattr(inputFd_, TCSAFLUSH, &saved_); });

  undo_.push_back([this] {
    const bool taken = output_.Taken();
    const std::string restore = output_.RestoreSequence();
    std::string bytes;
    bool written = false;
    if (!gone_) {
      // A band whose run drew nothing (its start node does not exist) still ends with the
      // cursor it asked for, at the start of the last row.
      const bool bandCursor = mode_ == ScreenMode::kBand && cursor_.visible;
      if (!screenGivenBack_ && (taken || AnyCellWritten(screen_) || bandCursor)) {
        if (mode_ == ScreenMode::kBand) {
          // The terminal's real last row, also below the 256 rows the grid can have.
          cursor_ = CursorRequest{true, 0, terminalRows_ - 1};
          output_.Render(screen_, cursor_, bytes);
        }
        output_.Release(bytes);
      }
      if (mode_ == ScreenMode::kWholeScreen && !closingMessage_.empty()) {
        for (char c : closingMessage_) {
          bytes.append(Cp437Glyph(static_cast<uint8_t>(c), charset_));
        }
        bytes.append("\r\n");
      }
      written = WriteAll(bytes);
    }
    if (!written && taken) QueueRestore(restore);
    UpdateCrashRestore();
  });
  UpdateCrashRestore();
  giveBack.armed = false;
}

TerminalConsole::~TerminalConsole() { Close(); }

void TerminalConsole::SetCursorPos(uint16_t column, uint16_t row) {
  cursor_.column = column;
  cursor_.row = row;
}

void TerminalConsole::HideCursor() { cursor_.visible = false; }

void TerminalConsole::ParkCursor(uint16_t column, uint16_t row) {
  cursor_.column = column;
  cursor_.row = row;
  cursor_.parked = true;
}

void TerminalConsole::SetMouseReports(bool on) {
  output_.SetMouseReports(on);
  decoder_.ExpectMouseReports(on);
  // The crash handler must turn them off too, before the bytes that turn them on go out.
  UpdateCrashRestore();
}

void TerminalConsole::ShowCursor() { cursor_.visible = true; }

void TerminalConsole::SetVideoMode(int) {
  if (mode_ != ScreenMode::kWholeScreen || closed_ || gone_ || screenGivenBack_) return;
  std::string bytes;
  output_.Release(bytes);
  screenGivenBack_ = true;
  UpdateCrashRestore();
  if (!WriteAll(bytes)) gone_ = true;
}

uint8_t TerminalConsole::GetLastRow() { return static_cast<uint8_t>(GridRows(terminalRows_) - 1); }

uint16_t TerminalConsole::ReadKey() {
  const Input input = ReadInput();
  return input.IsKey() ? input.keyCode : key::kOther;
}

Input TerminalConsole::ReadInput() { return ReadInputOrWake(Wake{}); }

Input TerminalConsole::ReadInputOrWake(const Wake& wake) {
  if (closed_) {
    if (endedBy_) throw ConsoleClosed{*endedBy_};
    return Input::Key(key::kEscape);
  }
  bool woken = false;
  for (;;) {
    HandleSignals();
    if (screenChanged_) {
      screenChanged_ = false;
      return Input::Key(key::kScreenChanged);
    }
    if (auto input = decoder_.NextInput()) return *input;
    if (woken || (wake.at && Clock::now() >= *wake.at)) return Input::Woken();
    // Keys typed ahead are taken without a frame in between; the frame is shown before
    // waiting.
    Flush();
    woken = WaitForInput(wake);
  }
}

void TerminalConsole::Present() {
  if (closed_) return;
  HandleSignals();
  if (Clock::now() - lastFlush_ >= kPresentInterval) Flush();
}

void TerminalConsole::Close(std::string_view message) {
  if (closed_) return;
  closed_ = true;
  closingMessage_ = message;
  while (!undo_.empty()) {
    std::function<void()> step = std::move(undo_.back());
    undo_.pop_back();
    step();
  }
}

void TerminalConsole::Flush() {
  if (closed_ || gone_ || screenGivenBack_) return;
  frame_.clear();
  output_.Render(screen_, cursor_, frame_);
  lastFlush_ = Clock::now();
  // The crash handler must know about the alternate screen before the bytes that take it go
  // out.
  if (output_.Taken() != crashRestoreTaken_) UpdateCrashRestore();
  if (!frame_.empty() && !WriteAll(frame_)) {
    if (pending_.ending != 0) HandleSignals();  // throws for the ending signal
    TerminalGone();
  }
}

bool TerminalConsole::WriteAll(std::string_view bytes) {
  // Once the run is ending, the restore gets only a moment: a terminal that takes nothing
  // must not keep the program from ending.
  const auto stall = endedBy_ ? kEndingWriteStall : kWriteStall;
  Clock::time_point stallEnds = Clock::now() + stall;
  while (!bytes.empty()) {
    ssize_t n = write(writeFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      stallEnds = Clock::now() + stall;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // Wait until the terminal takes more, but keep hearing the signals: a resize or a
      // stop is kept for the key wait, an ending signal ends the run now.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(stallEnds - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[2] = {{writeFd_, POLLOUT, 0}, {signals_ ? signals_->WakeFd() : -1, POLLIN, 0}};
      if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
      if (fds[1].revents & POLLIN) {
        pending_.Add(signals_->Take());
        if (pending_.ending != 0) return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

bool TerminalConsole::InputWaiting() {
  if (decoder_.HasKey()) return true;
  pollfd fds[2] = {{inputFd_, POLLIN, 0},
                   {signals_ != nullptr ? signals_->WakeFd() : -1, POLLIN, 0}};
  return poll(fds, 2, 0) > 0;
}

bool TerminalConsole::WaitForInput(const Wake& wake) {
  // The nearer of the decoder's deadline and the wake's moment ends the wait.
  std::optional<Clock::time_point> until = decoder_.Deadline();
  if (wake.at && (!until || *wake.at < *until)) until = wake.at;
  int timeout = -1;
  if (until) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
    timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }
  // A negative descriptor is one that poll passes over.
  pollfd fds[3] = {
      {inputFd_, POLLIN, 0}, {signals_->WakeFd(), POLLIN, 0}, {wake.descriptor, POLLIN, 0}};
  int ready = poll(fds, 3, timeout);
  Clock::time_point now = Clock::now();
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    TerminalGone();
  }
  const bool woken =
      (wake.descriptor >= 0 && (fds[2].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))) ||
      (wake.at && now >= *wake.at);
  if (ready == 0) {
    // Expire decides nothing before the decoder's own deadline.
    decoder_.Expire(now);
    return woken;
  }
  if (fds[0].revents & POLLIN) {
    char buffer[4096];
    ssize_t n = read(inputFd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), now);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      TerminalGone();  // end of input, or EIO from a terminal that was hung up
    }
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    TerminalGone();
  }
  return woken;
}

void TerminalConsole::HandleSignals() {
  // What arrived while a frame was waiting for the terminal counts too.
  SignalEvents events = pending_;
  pending_ = {};
  events.Add(signals_->Take());
  if (events.ending != 0) EndRun(ConsoleClosed::BySignal(events.ending));
  if (events.suspend) {
    Suspend();
    TakeAgain();
    // The SIGCONT that woke the process is answered by what was just done.
    SignalEvents after = signals_->Take();
    if (after.ending != 0) EndRun(ConsoleClosed::BySignal(after.ending));
    events.resized = events.resized || after.resized;
  } else if (events.resumed) {
    TakeAgain();
  }
  if (events.resized) FollowTerminalSize();
}

void TerminalConsole::Suspend() {
  GiveBack();
  signals_->StopProcess();
}

ProgramRun TerminalConsole::RunProgram(const std::vector<std::string>& argv) {
  if (closed_) return {false, 0, "the terminal is closed"};
  GiveBack();
  ProgramRun run = RunChildProgram(argv);
  TakeAgain();
  return run;
}

void TerminalConsole::GiveBack() {
  std::string bytes;
  if (mode_ == ScreenMode::kBand && output_.Taken()) {
    // The shell's job messages come below the band, not inside it.
    output_.Render(screen_, CursorRequest{true, 0, terminalRows_ - 1}, bytes);
  }
  output_.Release(bytes);
  UpdateCrashRestore();
  if (!WriteAll(bytes)) TerminalGone();
  tcsetattr(inputFd_, TCSADRAIN, &saved_);
}

void TerminalConsole::TakeAgain() {
  // The shell may have changed the settings while the program was stopped.
  tcsetattr(inputFd_, TCSADRAIN, &raw_);
  FollowTerminalSize();
}

void TerminalConsole::FollowTerminalSize() {
  TerminalSize size = SizeOf(outputFd_);
  terminalRows_ = size.rows;
  terminalColumns_ = size.columns;
  output_.SetTerminalSize(size.rows, size.columns);
  output_.Invalidate();
  int rows = GridRows(size.rows);
  // The band keeps its rows: a smaller terminal cuts it, it does not move.
  if (mode_ == ScreenMode::kBand) rows = std::max(rows, startRows_);
  screen_.Resize(rows);
  screenChanged_ = true;
  UpdateCrashRestore();  // the band's restore ends on the terminal's last row
}

void TerminalConsole::QueueRestore(std::string_view restore) {
  // The terminal takes no output (or the end could not be written): what is still queued for
  // it is dropped, and the restore takes its place, so that the terminal comes back whole
  // once it reads again. One try; a terminal that is gone takes nothing.
  tcflush(writeFd_, TCOFLUSH);
  [[maybe_unused]] ssize_t n = write(writeFd_, restore.data(), restore.size());
}

void TerminalConsole::UpdateCrashRestore() {
  if (!signals_) return;
  signals_->SetCrashRestore(writeFd_, output_.RestoreSequence(), inputFd_, &saved_);
  crashRestoreTaken_ = output_.Taken();
}

void TerminalConsole::EndRun(const ConsoleClosed& why) {
  // Held before Close() puts the handlers from before back, which would let a second signal
  // end the process there and then.
  if (holdEndingSignals_) HoldEndingSignalsUntilExit();
  endedBy_ = why.why;
  gone_ = gone_ || why.why.kind == FailureKind::kTerminalGone;
  Close();
  throw why;
}

void TerminalConsole::TerminalGone() { EndRun(ConsoleClosed::TerminalGone()); }

}  // namespace drusel
