/*
 * Prints nodes as plain text by drawing them with the page view into a TextScreen in memory and
 * reading the cells back. RunDump loads the document over a NullConsole, picks one node by name or
 * takes them all, and writes what DumpNode returns. DumpNode draws a long node page after page
 * into the same grid and joins the rows.
 */
#include "shell/dump_document.h"

#include "browser/navigation.h"
#include "browser/view_state.h"
#include "display/page_view.h"
#include "display/text_screen.h"
#include "document/failure.h"
#include "shell/load_document.h"
#include "shell/null_console.h"
#include "shell/printable_text.h"
#include "browser/window.h"

namespace drusel {

namespace {

constexpr int kExitNoNode = 1;

// The page is drawn into a band of the whole grid; a node longer than its text rows is
// drawn again from the line after the last one shown, until its end.
constexpr uint8_t kBottomRow = kMaxScreenRows - 1;
constexpr int kTitleRow = 1;
constexpr int kFirstTextRow = 3;

// Where the page stops showing lines, as the page view decides it.
bool EndsPage(const TextLine* line) { return line->next == nullptr || line->endMark == kEndMark; }

void AppendRow(std::string& out, const TextScreen& screen, int row, Charset charset) {
  const size_t start = out.size();
  const Cell* cells = screen.RowCells(row);
  for (int column = 0; column < kScreenColumns; ++column) {
    out += Cp437Glyph(cells[column].character, charset);
  }
  // Trailing blanks are dropped only back to start, so the text already in out stays as it is; an
  // empty row becomes a bare newline.
  size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
  out += '\n';
}

}  // namespace

std::string DumpNode(const Document& document, int16_t nodeIndex, Charset charset) {
  ViewState view;
  view.nodeIndex = nodeIndex;
  view.selectedLink = static_cast<int16_t>(document.linkCount + 1);  // nothing highlighted

  TextScreen screen(kMaxScreenRows);
  std::string out;
  const TextLine* top = document.nodes[nodeIndex].firstLine;
  for (bool first = true;; first = false) {
    DrawPage(screen, document, view, top, 0, kBottomRow);
    if (first) AppendRow(out, screen, kTitleRow, charset);
    const TextLine* line = top;
    // With a grid of 50 rows, for example, rows 3 to 49 take 47 lines, and the next pass starts at
    // the 48th. The line that ends the page is not printed itself. EndsPage is tested before next
    // is followed, so the step never leads to a null line.
    for (int row = kFirstTextRow; row <= kBottomRow && !EndsPage(line); ++row) {
      AppendRow(out, screen, row, charset);
      line = line->next;
    }
    if (EndsPage(line)) break;
    top = line;
  }
  return out;
}

int RunDump(const char* documentName, const char* nodeName, std::FILE* out, std::FILE* err) {
  return RunDump(documentName, nodeName, CharsetFromLocale(), out, err);
}

int RunDump(const char* documentName, const char* nodeName, Charset charset, std::FILE* out,
            std::FILE* err) {
  const std::string name = PrintableFileName(documentName);
  Document document;
  History history;
  NullConsole console;
  Window window;
  try {
    LoadDocument(documentName, document, history, console, window);
  } catch (const Failure& failure) {
    // LoadDocument has already given back what it took when it throws, so nothing is released
    // here.
    return ReportLoadFailure(failure, name, err);
  }

  int status = 0;
  if (nodeName != nullptr) {
    int16_t index = -1;
    if (FindNode(document, nodeName, index) == nullptr) {
      std::fprintf(err, "drusel: %s\n", NoNodeNamed(documentName, nodeName).c_str());
      status = kExitNoNode;
    } else {
      std::fputs(DumpNode(document, index, charset).c_str(), out);
    }
  } else {
    for (int16_t i = 0; i < document.nodeCount; ++i) {
      if (i > 0) std::fputc('\n', out);
      std::fputs(DumpNode(document, i, charset).c_str(), out);
    }
  }
  ReleaseDocument(document, history);
  return status;
}

}  // namespace drusel
