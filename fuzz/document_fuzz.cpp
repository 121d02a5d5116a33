// Fuzz target: a document loaded from the input, every node's first page drawn, then a browse
// with keys taken from the same input. Stops on anything that a loaded document, a browsing
// position or a page must never show (see tests/hardening/invariants.h), besides every
// sanitizer report.
//
// Input: the document's bytes, optionally followed by the line "--keys--" and a key script.
// Without that line the whole input is the document and also its keys (each byte a key as
// below, without 'w', 'r' and 'x'), so that every input is browsed. Key script bytes:
//   'w' R T B   only as the first byte: a band of rows T to B on a screen of R + 1 rows, as
//               the four-argument command line asks for (the whole 25-row screen otherwise)
//   j k h l     Down, Up, Left, Right        g G   Home, End        u d   PgUp, PgDn
//   \r          Enter                        i c   index, contents  ESC   ends the browse
//   'r' N       the terminal takes N + 1 rows, then the page is drawn again
//   'x' H L     the key code H * 256 + L
//   any other byte b: the key code b * 256 + b

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browse.h"
#include "document/markup.h"
#include "document/store.h"
#include "fuzz_console.h"
#include "hardening/invariants.h"
#include "page/navigation.h"
#include "program/command_line.h"
#include "program/screen_load.h"

namespace drusel::fuzzing {
namespace {

constexpr std::string_view kKeySeparator = "\n--keys--\n";
// Enough keys to reach any position of a small document; more only slow each run down (a
// page is drawn and checked after every key). A document read as its own keys takes fewer.
constexpr size_t kMaxScriptedKeys = 64;
constexpr size_t kMaxDocumentKeys = 32;
constexpr int kDefaultRows = 25;

void Require(const std::string& problem) {
  if (problem.empty()) return;
  std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
  std::abort();
}

struct KeyScript {
  int rows = kDefaultRows;
  CommandLine commandLine;
  std::vector<ScriptedKey> keys;
};

KeyScript ReadScript(std::string_view bytes, bool scripted) {
  KeyScript script;
  auto byte = [&bytes](size_t at) { return static_cast<uint8_t>(bytes[at]); };
  size_t at = 0;
  if (scripted && bytes.size() >= 4 && bytes[0] == 'w') {
    script.rows = byte(1) + 1;
    script.commandLine.wholeScreen = false;
    script.commandLine.topRow = byte(2);
    script.commandLine.bottomRow = byte(3);
    at = 4;
  }
  const size_t maxKeys = scripted ? kMaxScriptedKeys : kMaxDocumentKeys;
  while (at < bytes.size() && script.keys.size() < maxKeys) {
    const uint8_t b = byte(at++);
    ScriptedKey scriptedKey;
    // In a document read as keys, 'r' and 'x' are plain keys like every other byte.
    const uint8_t command = scripted || (b != 'r' && b != 'x') ? b : 0;
    switch (command) {
      case 'j':
        scriptedKey.code = key::kDown;
        break;
      case 'k':
        scriptedKey.code = key::kUp;
        break;
      case 'h':
        scriptedKey.code = key::kLeft;
        break;
      case 'l':
        scriptedKey.code = key::kRight;
        break;
      case 'g':
        scriptedKey.code = key::kHome;
        break;
      case 'G':
        scriptedKey.code = key::kEnd;
        break;
      case 'u':
        scriptedKey.code = key::kPageUp;
        break;
      case 'd':
        scriptedKey.code = key::kPageDown;
        break;
      case '\r':
        scriptedKey.code = key::kEnter;
        break;
      case 'i':
        scriptedKey.code = key::Typed('i');
        break;
      case 'c':
        scriptedKey.code = key::Typed('c');
        break;
      case 0x1B:
        scriptedKey.code = key::kEscape;
        break;
      case 'r':
        if (at >= bytes.size()) break;
        scriptedKey.code = key::kScreenChanged;
        scriptedKey.resizeTo = byte(at++) + 1;
        break;
      case 'x':
        if (at + 1 >= bytes.size()) break;
        scriptedKey.code = static_cast<uint16_t>(byte(at) << 8 | byte(at + 1));
        at += 2;
        break;
      default:
        scriptedKey.code = static_cast<uint16_t>(b << 8 | b);
        break;
    }
    script.keys.push_back(scriptedKey);
  }
  return script;
}

// Bytes in memory never fail to open; every other failure is one a load may end with.
bool KnownFailure(const Failure& failure) { return failure.kind != FailureKind::kOpen; }

class Released {
 public:
  Released(Document& document, History& history) : document_(document), history_(history) {}
  ~Released() { ReleaseDocument(document_, history_); }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;

 private:
  Document& document_;
  History& history_;
};

void Run(std::string_view input) {
  std::string_view documentBytes = input;
  std::string_view keyBytes = input;
  bool scripted = false;
  if (size_t split = input.rfind(kKeySeparator); split != std::string_view::npos) {
    documentBytes = input.substr(0, split);
    keyBytes = input.substr(split + kKeySeparator.size());
    scripted = true;
  }
  KeyScript script = ReadScript(keyBytes, scripted);
  FuzzConsole console(script.rows, std::move(script.keys));
  std::optional<WindowRows> rows = ChooseRows(script.commandLine, console.GetLastRow(), nullptr);
  if (!rows) return;  // refused before anything is loaded, as the program does
  Window window;
  window.SetRows(rows->topRow, rows->bottomRow);
  window.followsScreen = script.commandLine.wholeScreen;

  Document document;
  History history;
  try {
    LoadDocumentBytes(documentBytes, document, history, console, window);
  } catch (const Failure& failure) {
    if (!KnownFailure(failure)) Require("a load from bytes failed to open");
    ShowFailure(failure, console, window);
    return;
  }
  Released released(document, history);
  hardening::DocumentChecker checker(document);
  Require(checker.Problem());

  TextScreen& screen = console.Screen();
  for (int i = 0; i < document.nodeCount; ++i) {
    ViewState view;
    if (GoToNode(document, view, document.nodes[i].name)) Require("a node's name not found");
    if (view.nodeIndex > i) Require("a later node found before an earlier one");
    view.topLine = view.firstLine;
    Require(checker.ViewProblem(view, history));
    DrawPage(screen, document, view, view.topLine, window.topRow, window.bottomRow);
    Require(checker.PageProblem(screen, view, window));
  }

  ViewState view;
  if (GoToNode(document, view, kDefaultStartNode)) {
    if (document.nodeCount == 0) return;
    GoToNode(document, view, document.nodes[0].name);
  }
  view.topLine = view.firstLine;
  view.selectedLink = FirstLinkFrom(document, view.firstLine);
  console.beforeKey = [&] {
    Require(checker.ViewProblem(view, history));
    Require(checker.PageProblem(screen, view, window));
  };
  Browse(document, view, history, window, console);
}

}  // namespace
}  // namespace drusel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drusel::fuzzing::Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
