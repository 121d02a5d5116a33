/*
 * Turns the drawn rows of a node into plain text lines and writes them for one named node or for
 * the whole document. ForEachNodeRow hands each row's cells to a callback that appends them to one
 * string, so a node's text is complete before it is written. A failed load ends the run before
 * anything is written to out.
 */
#include "author/dump_document.h"

#include "author/author_document.h"
#include "author/load_failure.h"
#include "author/mode_output.h"
#include "document/failure.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/failure_wording.h"
#include "page/navigation.h"
#include "page/node_rows.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

void AppendRow(std::string& out, const Cell* cells, Charset charset) {
  const size_t start = out.size();
  for (int column = 0; column < kScreenColumns; ++column) {
    out += Cp437Glyph(cells[column].character, charset);
  }
  // Trimming goes back no further than this row's start, so a row of blanks leaves just its
  // newline.
  size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
  out += '\n';
}

}  // namespace

std::string DumpNode(const Document& document, int16_t nodeIndex, Charset charset) {
  std::string out;
  ForEachNodeRow(document, nodeIndex, [&](const TextLine* /*line*/, const Cell* cells) {
    AppendRow(out, cells, charset);
  });
  return out;
}

int RunDump(const char* documentName, const char* nodeName, std::FILE* out, std::FILE* err) {
  return RunDump(documentName, nodeName, CharsetFromLocale(), out, err);
}

int RunDump(const char* documentName, const char* nodeName, Charset charset, std::FILE* out,
            std::FILE* err) {
  AuthorDocument loaded;
  try {
    loaded.Load(documentName);
  } catch (const Failure& failure) {
    return ReportLoadFailure(failure, documentName, err);
  }
  const Document& document = loaded.document;

  int status = exit_status::kDone;
  if (nodeName != nullptr) {
    int16_t index = -1;
    if (FindNamedNode(document, nodeName, index) == nullptr) {
      // The message and the exit status both come from this one Failure, so they cannot disagree.
      const Failure missing{FailureKind::kNodeMissing, documentName, nodeName};
      PrintFailure(missing, err);
      status = ExitStatusOf(missing);
    } else {
      WriteModeOutput(out, DumpNode(document, index, charset));
    }
  } else {
    for (int16_t i = 0; i < document.nodeCount; ++i) {
      // The blank line goes before each node but the first, so none trails the last.
      if (i > 0) WriteModeOutput(out, "\n");
      WriteModeOutput(out, DumpNode(document, i, charset));
    }
  }
  return status;
}

}  // namespace drusel
