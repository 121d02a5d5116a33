// Fuzz target: whatever the cell grid holds, the bytes the renderer writes are only its own
// sequences and printable characters (no C0 control but the ESC that starts a sequence and
// the carriage return that moves the cursor, no DEL, no C1 byte, no U+0080-U+009F), and they
// leave a model terminal showing exactly the grid - in band mode without touching a cell the
// program never wrote. Giving the terminal back, and the crash handler's restore string,
// leave it as it was. The model (tests/display/terminal_model.h) records every byte or
// sequence it does not expect.
//
// Input: a flags byte (bit 0: band mode, bit 1: ASCII charset), the terminal's rows and
// columns and the grid's rows (each a size byte, below), then operations:
//   'w' R C N, then N character and attribute pairs: cells written from row R, column C
//   'f' CH AT   every cell of the grid        's' K   the grid's rows moved up by K
//   'r'         a frame, cursor hidden        'c' C R   a frame, cursor shown at (C, R)
//   't' R C     the terminal resized           'g' R     the grid resized (R + 1 rows)
//   'i'         everything invalidated         'x'       the terminal given back
//   any other byte B, then A: one cell of character B and attribute A, after the last one
// A size byte S gives 1 + S % 100 cells, and S + 1 from 250 on: small terminals keep each
// run fast (the model holds every cell of two screens), the largest ones stay reachable.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "page/text_screen.h"
#include "terminal/terminal_model.h"
#include "terminal/terminal_output.h"

namespace drusel::fuzzing {
namespace {

using testing::TerminalModel;

// What the user's shell showed before the program started, in band mode.
constexpr char kShellCharacter = '.';

[[noreturn]] void Stop(const std::string& what) {
  std::fprintf(stderr, "terminal output: %s\n", what.c_str());
  std::abort();
}

class Session {
 public:
  Session(bool band, Charset charset, int rows, int columns, int gridRows)
      : band_(band),
        charset_(charset),
        output_(band ? ScreenMode::kBand : ScreenMode::kWholeScreen, charset),
        screen_(gridRows) {
    output_.SetTerminalSize(rows, columns);
    NewModel(rows, columns);
  }

  TextScreen& Screen() { return screen_; }

  void Frame(const CursorRequest& cursor) {
    std::string bytes;
    output_.Render(screen_, cursor, bytes);
    Send(bytes);
    ::testing::AssertionResult shows = model_->Shows(screen_, charset_, band_);
    if (!shows) Stop(shows.message());
    if (band_) CheckShellCellsKept();
  }

  // A terminal of another size shows what it likes (a real one reflows its lines); one of
  // the same size has not changed.
  void ResizeTerminal(int rows, int columns) {
    if (rows == output_.TerminalRows() && columns == output_.TerminalColumns()) return;
    output_.SetTerminalSize(rows, columns);
    NewModel(rows, columns);
  }

  void Invalidate() { output_.Invalidate(); }

  void GiveBack() {
    std::string bytes;
    const bool taken = output_.Taken();
    output_.Release(bytes);
    Send(bytes);
    if (taken && (!model_->cursorVisible || !model_->autowrap || model_->alternate)) {
      Stop("the terminal was not given back");
    }
  }

  // The crash handler's string, sent on a copy of the terminal in whatever state it is.
  void CheckRestoreSequence() const {
    TerminalModel copy = *model_;
    copy.drawingRules = false;
    copy.Feed(output_.RestoreSequence());
    if (!copy.errors.empty()) Stop("restore sequence: " + copy.errors.front());
    if (!copy.cursorVisible || !copy.autowrap || copy.alternate) {
      Stop("the restore sequence does not give the terminal back");
    }
  }

 private:
  void NewModel(int rows, int columns) {
    auto model = std::make_unique<TerminalModel>(rows, columns);
    if (model_) {
      // A resize keeps the terminal's modes; what it shows is the renderer's to redraw.
      model->cursorVisible = model_->cursorVisible;
      model->autowrap = model_->autowrap;
      model->alternate = model_->alternate;
    }
    if (band_) model->FillWith(kShellCharacter);
    model_ = std::move(model);
    ours_.assign(static_cast<size_t>(rows) * columns, false);
  }

  void Send(const std::string& bytes) {
    model_->Feed(bytes);
    if (!model_->errors.empty()) Stop(model_->errors.front());
  }

  // Every cell the program has written since the terminal took its size stays the program's,
  // even once the grid has shrunk below it.
  void CheckShellCellsKept() {
    static const std::string shell(1, kShellCharacter);
    for (int r = 0; r < model_->Rows(); ++r) {
      for (int c = 0; c < model_->Columns(); ++c) {
        const size_t cell = static_cast<size_t>(r) * model_->Columns() + c;
        if (r < screen_.Rows() && c < kScreenColumns && screen_.Written(c, r)) ours_[cell] = true;
        if (!ours_[cell] && model_->At(r, c).glyph != shell) {
          Stop("band mode changed a cell it never wrote at " + std::to_string(r) + "," +
               std::to_string(c));
        }
      }
    }
  }

  bool band_;
  Charset charset_;
  TerminalOutput output_;
  TextScreen screen_;
  std::unique_ptr<TerminalModel> model_;
  std::vector<bool> ours_;
};

int Size(uint8_t b) { return b >= 250 ? b + 1 : 1 + b % 100; }

void Run(std::string_view input) {
  if (input.size() < 4) return;
  auto byte = [&input](size_t at) {
    return at < input.size() ? static_cast<uint8_t>(input[at]) : uint8_t{0};
  };
  const bool band = (byte(0) & 1) != 0;
  const Charset charset = (byte(0) & 2) != 0 ? Charset::kAscii : Charset::kUtf8;
  Session session(band, charset, Size(byte(1)), Size(byte(2)), byte(3) + 1);
  TextScreen& screen = session.Screen();

  int next = 0;  // where a single cell goes
  size_t at = 4;
  while (at < input.size()) {
    const uint8_t op = byte(at++);
    switch (op) {
      case 'w': {
        int index = byte(at) * kScreenColumns + byte(at + 1) % kScreenColumns;
        const int count = byte(at + 2);
        at += 3;
        for (int i = 0; i < count && at + 1 < input.size(); ++i, at += 2) {
          screen.Put(index++, byte(at), byte(at + 1));
        }
        break;
      }
      case 'f':
        for (int i = 0; i < screen.Rows() * kScreenColumns; ++i)
          screen.Put(i, byte(at), byte(at + 1));
        at += 2;
        break;
      case 's': {
        const int k = byte(at++);
        for (int r = 0; r + k < screen.Rows(); ++r) {
          for (int c = 0; c < kScreenColumns; ++c) {
            const Cell cell = screen.At(c, r + k);
            screen.Put(r * kScreenColumns + c, cell.character, cell.attribute);
          }
        }
        break;
      }
      case 'r':
        session.Frame(CursorRequest{});
        break;
      case 'c':
        session.Frame(CursorRequest{true, byte(at), byte(at + 1)});
        at += 2;
        break;
      case 't':
        session.ResizeTerminal(Size(byte(at)), Size(byte(at + 1)));
        at += 2;
        break;
      case 'g':
        screen.Resize(byte(at++) + 1);
        break;
      case 'i':
        session.Invalidate();
        break;
      case 'x':
        session.GiveBack();
        break;
      default:
        screen.Put(next++ % (screen.Rows() * kScreenColumns), op, byte(at++));
        break;
    }
  }
  // The restore string depends only on the mode and on whether the terminal is taken.
  session.Frame(CursorRequest{});
  session.CheckRestoreSequence();
  session.GiveBack();
  session.CheckRestoreSequence();
}

}  // namespace
}  // namespace drusel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drusel::fuzzing::Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
