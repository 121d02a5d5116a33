#pragma once
// Loads a document from a string in one line, for tests: the document, its history, a fake
// console and a window over the console's rows, released when the result goes away.
//
//   auto loaded = LoadText("@node Main\nHello\n@endnode\n");
//   loaded->document.nodes[0].firstLine->Text() ...

#include <memory>
#include <string>
#include <string_view>

#include "document/document.h"
#include "page/position.h"
#include "page/window.h"
#include "support/fake_console.h"

namespace drusel::testing {

struct LoadedText {
  explicit LoadedText(int rows) : console(rows) {
    window.SetRows(0, static_cast<uint8_t>(rows - 1));
  }
  ~LoadedText();
  LoadedText(const LoadedText&) = delete;
  LoadedText& operator=(const LoadedText&) = delete;

  Document document;
  // The parser's colour state when the load ended.
  uint8_t endAttribute = 0;
  History history;
  FakeConsole console;
  Window window;
};

// Loads text by the same rules as a file (LoadDocumentBytes), on a console of rows rows
// whose window is rows 0 to rows - 1. A Failure of the load is thrown on, with nothing held.
std::unique_ptr<LoadedText> LoadText(std::string_view text, int rows = 25);

// The line record numbered number, or null.
const TextLine* LineNumbered(const Document& document, int32_t number);

// The text of every record in list order, each followed by ";": "-" for a record without
// text, and "|" behind one marked as a node's end.
std::string Records(const Document& document);

}  // namespace drusel::testing
