/*
 * Runs a TerminalConsole on one side of a pseudo-terminal while the test plays the terminal on the
 * other: keys are written to the master side, the console's bytes come back from it, and a
 * TerminalModel replays them so that the resulting screen, cursor and modes can be checked.
 * Signals are raised in the test's own process, and the terminal's settings are compared with
 * those saved before a console existed. The tests of crashes and exit statuses run the console in
 * a child process. In many tests the console sits in an inner block, because what its destructor
 * gives back can be checked only after that block ends.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "page/failure_texts.h"
#include "terminal/terminal.h"
#include "terminal/terminal_model.h"

namespace drusel {
namespace {

using namespace std::chrono_literals;
using testing::TerminalModel;

// A pseudo-terminal: the console runs on its terminal side, the test plays the terminal
// emulator on the other, typing keys and collecting what the console writes.
class Pty {
 public:
  // The order matters: grantpt and unlockpt have to succeed before the terminal side can be
  // opened. O_NOCTTY keeps the pseudo-terminal from becoming the process's controlling terminal,
  // so neither a resize nor a hang-up here sends this process a signal by itself.
  explicit Pty(int rows = 25, int columns = 80) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    terminal = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    Resize(rows, columns);
    // Saved before any console touches the terminal, so this is the state that each give-back is
    // measured against.
    tcgetattr(terminal, &original);
  }
  // The reader is joined before its descriptor is closed. After CloseMaster master_ is -1, which
  // keeps the master from being closed a second time.
  ~Pty() {
    StopReading();
    if (master_ >= 0) close(master_);
    close(terminal);
  }

  // Changes only the size the kernel reports. A test that wants the console to notice must also
  // raise SIGWINCH.
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void Type(std::string_view bytes) {
    // A failed ASSERT returns from this helper only; the test that called it goes on, marked as
    // failed.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Collects the console's output in the background, so that its writes never block.
  void StartReading() {
    // Poll waits at most 10 ms at a time, so a change of stop_ is seen soon even when the console
    // is silent. A hang-up without data, an end of file or a read error ends the thread too.
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        if (!(ready.revents & POLLIN)) break;
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        // Locked only for the append, not while waiting for bytes, so Output can copy the text at
        // any time in between.
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<size_t>(n));
      }
    });
  }
  // Works with no reader running and when called twice, as happens when the destructor follows
  // CloseMaster. stop_ is not reset, so a Pty's reader cannot be started again.
  void StopReading() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }
  // What arrived so far; waits a little for output in flight.
  std::string Output(std::chrono::milliseconds settle = 50ms) {
    // Sleeps before taking the lock, since the reader needs the lock to append. The result is
    // everything since StartReading, not just what is new: a test that wants only the later part
    // cuts off the length of an earlier result.
    std::this_thread::sleep_for(settle);
    std::lock_guard lock(mutex_);
    return output_;
  }
  // Reads what is there without a reader thread.
  std::string Drain() {
    // Ends after 100 ms without output. It must not run beside the reader thread, as each would
    // take bytes the other needs.
    std::string bytes;
    char buffer[4096];
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN)) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  // Hangs up the terminal side, so that the console's reads and writes there stop working. The
  // reader is joined first because it uses master_ without a lock.
  void CloseMaster() {
    StopReading();
    close(master_);
    master_ = -1;
  }

  // Tests pass this one descriptor as both the console's input and its output. It stays open until
  // the Pty goes, so settings can still be read after the console is gone.
  int terminal = -1;
  termios original{};

 private:
  int master_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_ = false;
  // Guards output_, the only data that the reader and the test both touch without it being atomic.
  std::mutex mutex_;
  std::string output_;
};

// Compares the four flag words and the two control characters that govern raw reads, VMIN and
// VTIME. Other control characters are not compared.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Writes to each row of the grid, so that a later comparison with the model has text to find on
// all of them.
void DrawSomething(TextScreen& screen) {
  PutStringPadded(screen, " a header", attr::kText, 0, 0, 80);
  PutStringPadded(screen, "a title", attr::kTitle, 0, 1, 80);
  for (uint16_t r = 2; r < screen.Rows(); ++r)
    PutStringPadded(screen, "text", attr::kText, 0, r, 80);
}

TEST(TerminalConsole, TakesTheTerminalShowsTheFrameAndDecodesKeys) {
  Pty pty;
  pty.StartReading();
  {
    TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
    termios raw;
    tcgetattr(pty.terminal, &raw);
    // Without ICANON and ECHO keys arrive one by one and unechoed. ISIG stays, so Ctrl-C is still
    // a signal. With ICRNL off Enter arrives as \r rather than \n, and with IXON off Ctrl-S and
    // Ctrl-Q are not taken as flow control.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_EQ(pty.Output(10ms), "");  // nothing is drawn before the first frame

    EXPECT_EQ(console.GetLastRow(), 24);
    DrawSomething(console.Screen());
    console.HideCursor();
    pty.Type(
        "\x1b[B"
        "i\r");
    // No Present is called in this test, so the frame checked below must have been written by
    // ReadKey.
    EXPECT_EQ(console.ReadKey(), key::kDown);
    EXPECT_EQ(console.ReadKey(), key::Typed('i'));
    EXPECT_EQ(console.ReadKey(), key::kEnter);

    TerminalModel model(25, 80);
    model.Feed(pty.Output());
    EXPECT_TRUE(model.alternate);
    EXPECT_TRUE(model.Shows(console.Screen(), Charset::kUtf8, false));

    console.SetCursorPos(0, 24);
    console.ShowCursor();
    // Gives the screen back while the console still lives. The model is then fed the whole output
    // again from the start, and its final state comes from the sequences at the end.
    console.SetVideoMode(3);
    model.Feed(pty.Output());
    EXPECT_FALSE(model.alternate);
    EXPECT_TRUE(model.cursorVisible);
    EXPECT_EQ(model.errors, std::vector<std::string>{});
  }
  termios after;
  tcgetattr(pty.terminal, &after);
  EXPECT_TRUE(SameSettings(after, pty.original));
}

TEST(TerminalConsole, MouseReportsComeAsEventsAndEndOffWhenTheScreenIsGivenBack) {
  Pty pty;
  pty.StartReading();
  TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
  DrawSomething(console.Screen());
  console.SetMouseReports(true);
  pty.Type("\x1b[<0;12;4M\x1b[<0;12;4mj");
  // Reports count cells from 1 and events from 0, so "12;4" becomes column 11, row 3.
  const Input press = console.ReadInput();
  ASSERT_TRUE(press.IsMouse());
  EXPECT_EQ(press.mouse.kind, MouseEvent::Kind::kLeftPress);
  EXPECT_EQ(press.mouse.column, 11);
  EXPECT_EQ(press.mouse.row, 3);
  EXPECT_EQ(console.ReadKey(), key::kOther);  // the release, on the key path
  EXPECT_EQ(console.ReadKey(), key::Typed('j'));
  TerminalModel model(25, 80);
  model.Feed(pty.Output());
  EXPECT_TRUE(model.mouseButtons && model.mouseSgr);
  // Reporting has to end with the screen: a terminal left in these modes would send mouse bytes to
  // whatever program reads it next.
  console.SetVideoMode(3);
  model.Feed(pty.Output());
  EXPECT_FALSE(model.mouseButtons || model.mouseSgr);
  EXPECT_EQ(model.errors, std::vector<std::string>{});
}

TEST(TerminalConsole, LoneEscapeArrivesAfterItsWait) {
  Pty pty;
  pty.StartReading();
  TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
  pty.Type("\x1b");
  // An escape byte may also begin a sequence such as the one for an arrow key, so it counts as a
  // key only once nothing has followed for kEscapeWait. The clock starts before ReadKey can see
  // the byte, so the time measured cannot come out shorter than that wait; the upper bound leaves
  // room for a busy machine.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(console.ReadKey(), key::kEscape);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, KeyDecoder::kEscapeWait);
  EXPECT_LT(waited, 250ms);
}

TEST(TerminalConsole, EndingSignalsGiveTheTerminalBackFirst) {
  // Every signal whose default action ends the process.
  for (int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
        SIGXFSZ, SIGSYS, SIGTRAP, SIGIO, SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    Pty pty;
    pty.StartReading();
    TerminalModel model(25, 80);
    {
      TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
      DrawSomething(console.Screen());
      console.Present();
      // The console's handler lets the process live on; the end shows up as an exception from the
      // next ReadKey.
      raise(signal);
      try {
        console.ReadKey();
        ADD_FAILURE() << "no ConsoleClosed after signal " << signal;
      } catch (const ConsoleClosed& closed) {
        EXPECT_EQ(closed.why.kind, FailureKind::kEndedBySignal);
        EXPECT_EQ(closed.why.signal, signal);
      }
      // Checked while the console still exists, which proves that the terminal is restored before
      // the exception is thrown and not by the destructor.
      termios now;
      tcgetattr(pty.terminal, &now);
      EXPECT_TRUE(SameSettings(now, pty.original)) << signal;
      model.Feed(pty.Output());
      EXPECT_FALSE(model.alternate) << signal;
      EXPECT_TRUE(model.cursorVisible) << signal;
      EXPECT_TRUE(model.autowrap) << signal;
      EXPECT_THROW(console.ReadKey(), ConsoleClosed);  // and it stays closed
    }
    // With the console gone its handlers must be gone too, leaving the default action that was
    // there before.
    struct sigaction action;
    sigaction(signal, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
  }
}

TEST(TerminalConsole, SignalIgnoredAtTheStartStaysIgnored) {
  const int signals[] = {SIGUSR1, SIGRTMIN};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // Set before the console is made, because the console has to find the signals ignored already,
  // as a program started under nohup finds SIGHUP.
  for (int signal : signals) sigaction(signal, &ignore, nullptr);
  {
    Pty pty;
    pty.StartReading();
    TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
    // Ignored signals are simply dropped. Had the console put its own handler in, ReadKey below
    // would throw instead of returning the x.
    for (int signal : signals) raise(signal);
    pty.Type("x");
    EXPECT_EQ(console.ReadKey(), key::Typed('x'));
  }
  for (int signal : signals) {
    struct sigaction action;
    sigaction(signal, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN) << signal;
    // Dispositions belong to the whole process, so they are put back for the tests that expect the
    // default action.
    std::signal(signal, SIG_DFL);
  }
}

TEST(TerminalConsole, RawModeTurnsTheSignalKeysOnWhateverTheUserHad) {
  Pty pty;
  termios raw = pty.original;
  cfmakeraw(&raw);  // as `stty raw` leaves it: no ISIG
  ASSERT_EQ(tcsetattr(pty.terminal, TCSANOW, &raw), 0);
  {
    TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
    termios now;
    tcgetattr(pty.terminal, &now);
    EXPECT_TRUE(now.c_lflag & ISIG);
  }
  termios after;
  tcgetattr(pty.terminal, &after);
  // What comes back is the raw state found at the start, not some usual set of settings.
  EXPECT_TRUE(SameSettings(after, raw));
}

// A terminal that stopped reading ends the run after the stall; what was still queued for it
// is dropped and only the restore waits there, so that it comes back whole when it wakes.
TEST(TerminalConsole, StalledTerminalGetsOnlyTheRestoreQueued) {
  Pty pty;  // nobody reads its output
  TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
  std::optional<FailureKind> why;
  try {
    // Each round changes the letter in all cells, so every frame has to be written in full and the
    // unread queue fills up. Only the exception ends this loop.
    for (char c = 'a';; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) {
      for (uint16_t r = 0; r < console.Screen().Rows(); ++r) {
        PutStringPadded(console.Screen(), std::string(80, c).c_str(), attr::kText, 0, r, 80);
      }
      // A Present that follows too soon writes nothing, so without this pause the queue would fill
      // far more slowly.
      std::this_thread::sleep_for(TerminalConsole::kPresentInterval);
      console.Present();
    }
  } catch (const ConsoleClosed& closed) {
    why = closed.why.kind;
  }
  EXPECT_EQ(why, FailureKind::kTerminalGone);
  // Without the drop the restore would not fit behind the frames. What the terminal's own
  // line discipline took in already stays; the restore comes after it.
  const std::string queued = pty.Drain();
  EXPECT_TRUE(queued.ends_with("\x1b[?1049l")) << queued.size();
  TerminalModel model(25, 80);
  // The model starts in the state a running console leaves a terminal in, so the checks below
  // depend on the restore at the end of the queue.
  model.alternate = true;
  model.cursorVisible = false;
  model.autowrap = false;
  model.Feed(queued);
  EXPECT_FALSE(model.alternate);
  EXPECT_TRUE(model.cursorVisible);
  EXPECT_TRUE(model.autowrap);
}

TEST(TerminalConsole, TerminalThatGoesAwayEndsTheRun) {
  // Reading: the other side closes while the console waits for a key.
  {
    Pty pty;
    TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
    // The thread uses pty by reference and must be joined before the block ends; destroying a
    // thread that is still joinable would also terminate the process.
    std::thread closer([&pty] {
      std::this_thread::sleep_for(50ms);
      pty.CloseMaster();
    });
    auto start = std::chrono::steady_clock::now();
    try {
      // Whatever ReadKey returns before the hang-up is dropped; only ConsoleClosed leaves the
      // loop.
      for (;;) console.ReadKey();
    } catch (const ConsoleClosed& closed) {
      EXPECT_EQ(closed.why.kind, FailureKind::kTerminalGone);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    closer.join();
  }
  // Writing: a frame that cannot be written.
  {
    Pty pty;
    TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal);
    // Closed before the first frame, so the write in Present is the first to meet the missing
    // terminal.
    pty.CloseMaster();
    DrawSomething(console.Screen());
    try {
      console.Present();
      ADD_FAILURE() << "a failed write went unnoticed";
    } catch (const ConsoleClosed& closed) {
      EXPECT_EQ(closed.why.kind, FailureKind::kTerminalGone);
    }
  }
}

TEST(TerminalConsole, ResizeFollowsTheTerminal) {
  // lastRow is what GetLastRow answers and gridRows is the height of the screen grid. They differ
  // in the last case: a band of 25 rows on a terminal of 10 keeps its grid, but its last usable
  // row is 9. A terminal of 300 rows is capped at a grid of 256, with last row 255.
  struct Resize {
    ScreenMode mode;
    int rows;
    int lastRow;
    int gridRows;
  };
  const Resize resizes[] = {
      {ScreenMode::kWholeScreen, 40, 39, 40},
      {ScreenMode::kWholeScreen, 10, 9, 10},
      {ScreenMode::kWholeScreen, 300, 255, 256},
      {ScreenMode::kBand, 40, 39, 40},
      {ScreenMode::kBand, 10, 9, 25},  // the band stays, cut by the terminal
  };
  for (const Resize& resize : resizes) {
    Pty pty;
    pty.StartReading();
    TerminalConsole console(resize.mode, Charset::kUtf8, pty.terminal, pty.terminal);
    DrawSomething(console.Screen());
    console.Present();
    pty.Resize(resize.rows, 60);
    // Raised by hand, since the pseudo-terminal is not this process's controlling terminal and the
    // kernel sends it no SIGWINCH.
    raise(SIGWINCH);
    EXPECT_EQ(console.ReadKey(), key::kScreenChanged);
    EXPECT_EQ(console.GetLastRow(), resize.lastRow);
    EXPECT_EQ(console.Screen().Rows(), resize.gridRows);

    // The next frame is drawn whole over whatever the terminal shows now.
    TerminalModel model(resize.rows, 60);
    // The console switched these modes off with its first frame, which lies before the part of the
    // output fed to this model, so they are set here by hand.
    model.autowrap = false;
    model.cursorVisible = false;
    // Called only for its wait: output still on its way must arrive before the length is taken
    // below, or it would count as part of the new frame.
    pty.Output();
    DrawSomething(console.Screen());
    std::string before = pty.Output(0ms);
    // Gives ReadKey something to return; the redrawn frame is written on the way.
    pty.Type("x");
    EXPECT_EQ(console.ReadKey(), key::Typed('x'));
    model.Feed(pty.Output().substr(before.size()));
    EXPECT_TRUE(model.Shows(console.Screen(), Charset::kUtf8, resize.mode == ScreenMode::kBand));
    EXPECT_EQ(model.errors, std::vector<std::string>{});
  }
}

TEST(TerminalConsole, ContinueAfterAStopRedrawsWhole) {
  Pty pty;
  pty.StartReading();
  TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
  DrawSomething(console.Screen());
  console.Present();
  TerminalModel model(25, 80);
  model.Feed(pty.Output());
  // While stopped, something else drew on the screen and changed the settings.
  model.FillWith('?');
  // Stands for a shell that put its own settings back while the program was stopped. The console
  // must take raw mode again, which the last check confirms.
  tcsetattr(pty.terminal, TCSANOW, &pty.original);
  std::string before = pty.Output(0ms);
  // The process was not really stopped; SIGCONT sent to a running process just runs the handler.
  raise(SIGCONT);
  EXPECT_EQ(console.ReadKey(), key::kScreenChanged);
  pty.Type("y");
  EXPECT_EQ(console.ReadKey(), key::Typed('y'));
  model.autowrap = false;
  model.cursorVisible = false;
  model.Feed(pty.Output().substr(before.size()));
  EXPECT_TRUE(model.Shows(console.Screen(), Charset::kUtf8, false));
  termios now;
  tcgetattr(pty.terminal, &now);
  EXPECT_FALSE(now.c_lflag & ICANON);
}

TEST(TerminalConsole, PresentSkipsFramesThatComeTooClose) {
  Pty pty;
  pty.StartReading();
  TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal);
  PutStringPadded(console.Screen(), "first", attr::kProgress, 0, 3, 5);
  // Taken before the first Present, so the measured gap is never shorter than the real one. If the
  // machine was slow and the gap grew past the interval, the second frame may rightly have been
  // written, and the check for the held-back frame is left out.
  auto first = std::chrono::steady_clock::now();
  console.Present();
  PutStringPadded(console.Screen(), "second", attr::kProgress, 0, 3, 6);
  console.Present();
  bool tooClose = std::chrono::steady_clock::now() - first < TerminalConsole::kPresentInterval;
  TerminalModel model(25, 80);
  model.Feed(pty.Output());
  if (tooClose) {
    EXPECT_EQ(model.At(3, 0).glyph, "f");
  }
  std::this_thread::sleep_for(TerminalConsole::kPresentInterval);
  // The skipped frame is not lost: the grid still holds "second", and this Present writes it
  // without anything being drawn again.
  console.Present();
  TerminalModel later(25, 80);
  later.Feed(pty.Output());
  EXPECT_EQ(later.At(3, 0).glyph, "s");
}

TEST(TerminalConsole, CloseLeavesTheFailureMessageReadable) {
  Pty pty;
  pty.StartReading();
  TerminalModel model(25, 80);
  model.drawingRules = false;
  {
    TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal);
    DrawSomething(console.Screen());
    console.Present();
    // Control bytes inside a message must not reach the terminal as commands. The escape, bell and
    // 0x9b bytes come out as the visible glyphs for an arrow, a bullet and a cent sign, which
    // makes the row 12 + 1 + 8 + 1 + 1 + 2 = 25 cells long. The literal is split because \x9b
    // would otherwise take the following 2 as another hex digit.
    console.Close(
        "Cannot open \x1b]0;title\x07\x9b"
        "2J");
    console.Close("twice");
  }
  model.Feed(pty.Output());
  EXPECT_FALSE(model.alternate);
  EXPECT_EQ(model.errors, std::vector<std::string>{});
  std::string row;
  for (int c = 0; c < 25; ++c) row += model.At(0, c).glyph;
  EXPECT_EQ(row, "Cannot open \u2190]0;title\u2022\u00a22J");
  EXPECT_EQ(model.At(1, 0).glyph, " ");  // printed once only
}

TEST(TerminalConsole, BandStaysWithTheCursorBelowIt) {
  Pty pty;
  pty.StartReading();
  TerminalModel model(25, 80);
  // The filler marks cells the band does not own: rows 9 and 15, just outside the drawn rows 10 to
  // 14, must still show it at the end.
  model.FillWith('u');
  {
    TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal);
    for (uint16_t r = 10; r <= 14; ++r)
      PutStringPadded(console.Screen(), "band", attr::kText, 0, r, 80);
    // The cursor is left hidden on purpose, so that showing it again falls to the destructor.
    console.HideCursor();
    console.Present();
  }
  model.Feed(pty.Output());
  EXPECT_EQ(model.At(12, 0).glyph, "b");
  EXPECT_EQ(model.At(9, 0).glyph, "u");
  EXPECT_EQ(model.At(15, 0).glyph, "u");
  EXPECT_TRUE(model.cursorVisible);
  EXPECT_EQ(model.cursorRow, 24);
  EXPECT_EQ(model.cursorColumn, 0);
  EXPECT_EQ(model.errors, std::vector<std::string>{});
}

TEST(TerminalConsole, BandOnATallTerminalEndsOnItsRealLastRow) {
  // The grid holds 256 rows at most; the terminal's last row is below them.
  Pty pty(300, 80);
  pty.StartReading();
  TerminalModel model(300, 80);
  {
    TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal);
    EXPECT_EQ(console.GetLastRow(), 255);
    for (uint16_t r = 5; r <= 20; ++r)
      PutStringPadded(console.Screen(), "band", attr::kText, 0, r, 80);
    console.HideCursor();
    console.Present();
    // Row 255 is the last one the grid can name, yet the cursor must end on row 299, the last of
    // the terminal's 300 rows counted from 0.
    console.SetCursorPos(0, console.GetLastRow());
    console.ShowCursor();
  }
  model.Feed(pty.Output());
  EXPECT_EQ(model.At(5, 0).glyph, "b");
  EXPECT_TRUE(model.cursorVisible);
  EXPECT_EQ(model.cursorRow, 299);
  EXPECT_EQ(model.cursorColumn, 0);
  EXPECT_EQ(model.errors, std::vector<std::string>{});
}

TEST(TerminalConsole, RefusedRunWritesNothing) {
  Pty pty;
  pty.StartReading();
  { TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal); }
  { TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal, pty.terminal); }
  // Neither console presented a frame or read a key, so there was nothing to undo and not even a
  // restore sequence may appear.
  EXPECT_EQ(pty.Output(), "");
}

// Why the console refuses the descriptors, or "" when it takes them.
std::string Refusal(int inputFd, int outputFd, const char* term = nullptr) {
  // The kind is checked here for every caller, so the tests compare just the reason. A null term
  // stands for a TERM that is not set.
  const MaybeFailure refused = TerminalConsole::Unavailable(inputFd, outputFd, term);
  if (!refused) return {};
  EXPECT_EQ(refused->kind, FailureKind::kNoTerminal);
  return refused->reason;
}

TEST(TerminalConsole, UnavailableWithoutATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Pty pty;
  // Each call pairs one pipe end with a real terminal, so the reason has to name the descriptor
  // that is at fault.
  EXPECT_EQ(Refusal(fds[0], pty.terminal), "standard input is not a terminal");
  EXPECT_EQ(Refusal(pty.terminal, fds[1]), "standard output is not a terminal");
  close(fds[0]);
  close(fds[1]);
}

// Descriptors that are no terminal have no settings to read: the console refuses them with
// the system's reason, and nothing is left taken.
TEST(TerminalConsole, SettingsThatCannotBeReadAreAFailureWithTheReason) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  try {
    // The constructor throws, so no destructor runs for this console; whatever it had taken by
    // then it must release itself.
    TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, fds[0], fds[1]);
    ADD_FAILURE() << "a pipe taken for a terminal";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind, FailureKind::kTerminalSettings);
    EXPECT_EQ(failure.reason,
              std::string("cannot read the terminal's settings: ") + std::strerror(ENOTTY));
  }
  // A second console can be made: the first left no signal watch behind.
  Pty pty;
  { TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal); }
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalConsole, UnavailableOnADumbTerminal) {
  Pty pty;
  const std::string dumb = "the terminal (TERM=dumb) cannot move the cursor";
  EXPECT_EQ(Refusal(pty.terminal, pty.terminal, "dumb"), dumb);
  // The test may run without a controlling terminal, which is refused on its own.
  for (const char* term :
       {"xterm-256color", "linux", "screen", "", "dumb-ish", static_cast<const char*>(nullptr)}) {
    EXPECT_NE(Refusal(pty.terminal, pty.terminal, term), dumb) << (term ? term : "no TERM");
  }
}

TEST(TerminalConsole, BandThatDrewNothingEndsWithTheCursorOnTheLastRow) {
  Pty pty;
  pty.StartReading();
  TerminalModel model(25, 80);
  model.FillWith('u');
  // Sequence positions count from 1, so this puts the cursor at row 5, column 7, from where the
  // end of the run must move it without erasing the cell.
  model.Feed("\x1b[6;8H");
  {
    TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal);
    console.HideCursor();
    console.SetCursorPos(0, console.GetLastRow());
    console.ShowCursor();
  }
  model.Feed(pty.Output());
  EXPECT_TRUE(model.cursorVisible);
  EXPECT_EQ(model.cursorRow, 24);
  EXPECT_EQ(model.cursorColumn, 0);
  EXPECT_EQ(model.At(5, 7).glyph, "u");
  EXPECT_EQ(model.errors, std::vector<std::string>{});
}

// A crash gives the terminal back with the prebuilt string and dies of its own signal.
TEST(TerminalConsoleDeathTest, CrashRestoresTheTerminal) {
  // The fast style forks at the EXPECT_EXIT, so the child inherits the Pty made before it and the
  // parent can afterwards read what the child wrote and the settings it left.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Crash {
    const char* name;
    void (*crash)();
    int signal;
  };
  const Crash crashes[] = {
      {"fault", [] { raise(SIGSEGV); }, SIGSEGV},
      {"uncaught exception", [] { std::terminate(); }, SIGABRT},
  };
  for (const Crash& crash : crashes) {
    // No reader thread is started: a fork copies only the calling thread, and the short output can
    // wait in the queue for Drain.
    Pty pty;
    EXPECT_EXIT(
        {
          TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal,
                                  pty.terminal);
          console.Present();
          crash.crash();
        },
        ::testing::KilledBySignal(crash.signal), "")
        << crash.name;
    TerminalModel model(25, 80);
    model.Feed(pty.Drain());
    EXPECT_FALSE(model.alternate) << crash.name;
    EXPECT_TRUE(model.cursorVisible) << crash.name;
    EXPECT_TRUE(model.autowrap) << crash.name;
    termios now;
    tcgetattr(pty.terminal, &now);
    EXPECT_TRUE(SameSettings(now, pty.original)) << crash.name;
  }
}

// With the ending signals held, a run ended by a signal or by a terminal that went away
// ends with that status, whatever ending signals arrive after the terminal is given back.
TEST(TerminalConsoleDeathTest, HeldEndingSignalsLeaveTheFirstEndsStatus) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Ending {
    const char* name;
    void (*end)(Pty&);
    int status;
  };
  // The expected status is 128 plus a signal number: 143 for SIGTERM, and 129 for a lost terminal,
  // which counts as SIGHUP though no such signal was sent. The Pty is made inside the child, since
  // a master also held by the parent would stay open and CloseMaster would not hang up the
  // terminal.
  const Ending endings[] = {
      {"signal", [](Pty&) { raise(SIGTERM); }, 128 + SIGTERM},
      {"terminal gone", [](Pty& pty) { pty.CloseMaster(); }, 128 + SIGHUP},
  };
  for (const Ending& ending : endings) {
    EXPECT_EXIT(
        {
          Pty pty;
          TerminalConsole console(ScreenMode::kWholeScreen, Charset::kUtf8, pty.terminal,
                                  pty.terminal);
          console.HoldEndingSignalsWhenEnding();
          console.Present();
          ending.end(pty);
          int status = 0;
          try {
            console.ReadKey();
          } catch (const ConsoleClosed& closed) {
            // Worked out before the later signals are raised. Were those not held, the default
            // action of the first would kill the child and no exit code would be seen.
            status = ExitStatusOf(closed.why);
          }
          // The handlers from before (the default actions) are back by now.
          raise(SIGHUP);
          raise(SIGTERM);
          raise(SIGINT);
          std::exit(status);
        },
        ::testing::ExitedWithCode(ending.status), "")
        << ending.name;
  }
}

// A crash in the band leaves the cursor where the band's normal end does: column 0 of the
// terminal's last row, also when that row is past the grid's 256.
TEST(TerminalConsoleDeathTest, BandCrashEndsOnTheTerminalsLastRow) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The expected cursor rows are 24 and 299; the second cannot be reached through a grid row.
  for (int rows : {25, 300}) {
    Pty pty(rows, 80);
    EXPECT_EXIT(
        {
          TerminalConsole console(ScreenMode::kBand, Charset::kUtf8, pty.terminal, pty.terminal);
          PutStringPadded(console.Screen(), "band", attr::kText, 0, 3, 80);
          console.Present();
          raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "")
        << rows;
    TerminalModel model(rows, 80);
    model.Feed(pty.Drain());
    EXPECT_TRUE(model.cursorVisible) << rows;
    EXPECT_EQ(model.cursorRow, rows - 1);
    EXPECT_EQ(model.cursorColumn, 0);
  }
}

}  // namespace
}  // namespace drusel
