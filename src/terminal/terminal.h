#pragma once
// The real console: the cell grid shown on the terminal the program runs in, and the keys
// the terminal sends as PC key codes. The only code that knows about termios, signals and
// escape sequences (through the renderer and the key decoder beside it).

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page/code_page.h"
#include "terminal/console.h"
#include "terminal/key_decoder.h"
#include "terminal/signals.h"
#include "terminal/terminal_output.h"

namespace drusel {

class TerminalConsole final : public Console {
 public:
  // Frames during loading come at most this often.
  static constexpr std::chrono::milliseconds kPresentInterval{30};
  // A terminal that takes no output for this long is taken as gone.
  static constexpr std::chrono::milliseconds kWriteStall{3000};
  static constexpr std::chrono::milliseconds kEndingWriteStall{200};

  // Why the program cannot run here (standard input or output not a terminal, no
  // controlling terminal, a terminal type that cannot move the cursor): a kNoTerminal failure
  // whose reason is a short sentence; nothing when it can. term is the terminal type the user
  // set (TERM), if any. Call it first.
  static MaybeFailure Unavailable(int inputFd = STDIN_FILENO, int outputFd = STDOUT_FILENO,
                                  const char* term = std::getenv("TERM"));

  // Puts the terminal in raw mode and installs the signal handlers; nothing is drawn until
  // the first frame is shown, so a run refused now leaves the screen untouched. Throws
  // Failure (FailureKind::kTerminalSettings) when the terminal's settings cannot be read or
  // set.
  explicit TerminalConsole(ScreenMode mode, Charset charset = CharsetFromLocale(),
                           int inputFd = STDIN_FILENO, int outputFd = STDOUT_FILENO);
  // Gives the terminal back, as Close() does.
  ~TerminalConsole() override;

  // Applied with the next frame.
  void SetCursorPos(uint16_t column, uint16_t row) override;
  void HideCursor() override;
  void ShowCursor() override;
  // In whole-screen mode any mode leaves the alternate screen: the user's screen comes back
  // as it was, and nothing more is drawn. In band mode it does nothing (the band never
  // clears the screen).
  void SetVideoMode(int mode) override;
  // The terminal's last row (rows - 1, at most 255), as of the last size change seen.
  uint8_t GetLastRow() override;
  int GetColumns() override { return terminalColumns_; }
  void ReadCodePage437(bool on) override { decoder_.ReadCodePage437(on); }
  // Shows the frame and waits for a key. Returns key::kScreenChanged when the terminal
  // changed size (in whole-screen mode the grid has the new height) or came back after a
  // stop (it is drawn whole at the next frame). Throws ConsoleClosed, the terminal given
  // back, with why the run ended: the signal that ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT
  // ...), or the terminal that went away. After Close() it returns key::kEscape.
  uint16_t ReadKey() override;
  // As ReadKey; a mouse report comes as itself (ReadKey gives it as key::kOther).
  Input ReadInput() override;
  // As ReadInput, and Input::Woken() once the wake's descriptor is readable or its moment has
  // come. Signals, a changed screen and keys come first; the wait for the rest of an escape
  // sequence keeps its own time.
  Input ReadInputOrWake(const Wake& wake) override;
  // The reports are on while frames are shown and off whenever the terminal is given back
  // (the end, a suspend, a crash); a resume turns them on again.
  void SetMouseReports(bool on) override;
  void ParkCursor(uint16_t column, uint16_t row) override;
  // Shows the frame unless one was shown less than kPresentInterval ago; acts on signals as
  // ReadKey() does.
  void Present() override;
  bool InputWaiting() override;
  // Gives the terminal back as a suspend does (the user's screen and settings), runs the
  // program in the foreground until it ends, and takes the terminal again.
  ProgramRun RunProgram(const std::vector<std::string>& argv) override;

  // For a program that still has work once the terminal is given back (the place to keep):
  // from the moment a signal or a terminal that went away ends the run, every further ending
  // signal is held until the process exits, so that the work is done and the exit status
  // stays the first signal's. Without it the handlers from before take them again at Close().
  void HoldEndingSignalsWhenEnding() { holdEndingSignals_ = true; }

  // Shows the last frame (in band mode it stays on the screen, and the cursor goes to column
  // 0 of the terminal's last row, also on a terminal taller than the grid) and gives the
  // terminal back: colours reset, autowrap on, cursor shown, alternate screen left, the
  // terminal's settings and the signal handlers as they were. In whole-screen mode a message
  // (a hard failure) is printed once more on the user's screen, so that it stays readable.
  // When the terminal takes no output, what is queued for it is dropped and the restore
  // queued instead. Only the first call does anything.
  void Close(std::string_view message = {});

 private:
  void Flush();
  bool WriteAll(std::string_view bytes);
  // Waits for input, a signal, the decoder's deadline or the wake; true when it was the wake.
  bool WaitForInput(const Wake& wake);
  void HandleSignals();
  void Suspend();
  // The first half of a suspend: the terminal as the user had it, the process still running.
  void GiveBack();
  void TakeAgain();
  void FollowTerminalSize();
  void QueueRestore(std::string_view restore);
  void UpdateCrashRestore();
  // Gives the terminal back and throws why; every later read throws it again.
  [[noreturn]] void EndRun(const ConsoleClosed& why);
  [[noreturn]] void TerminalGone();

  ScreenMode mode_;
  Charset charset_;
  int inputFd_;
  int outputFd_;
  // Where frames are written: a descriptor of the terminal's own that never blocks, or
  // outputFd_ when none could be opened.
  int writeFd_;
  termios saved_{};
  termios raw_{};
  int startRows_;
  int terminalRows_;
  int terminalColumns_;

  TerminalOutput output_;
  KeyDecoder decoder_;
  CursorRequest cursor_;
  std::unique_ptr<SignalWatch> signals_;
  // Signals taken while a write waited for the terminal, not yet acted on.
  SignalEvents pending_;

  // What Close() undoes, newest first: each step that takes something from the terminal
  // pushes the step that gives it back.
  std::vector<std::function<void()>> undo_;
  std::string closingMessage_;

  bool holdEndingSignals_ = false;
  bool closed_ = false;
  // Why the run was ended, once a signal or the terminal's going ended it.
  std::optional<Failure> endedBy_;
  bool gone_ = false;
  bool screenGivenBack_ = false;
  bool screenChanged_ = false;
  bool crashRestoreTaken_ = false;
  std::chrono::steady_clock::time_point lastFlush_{};
  std::string frame_;
};

}  // namespace drusel
