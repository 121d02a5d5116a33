/*
 * Writes a loaded document as web pages into a folder, and runs the whole mode from the load to
 * the exit code. RunHtml loads over a NullConsole with a listener on the findings, then hands the
 * document to ExportHtml, which opens the folder and writes the node pages, the style sheet and
 * the index page in that order. The document is given back on each way out.
 */
#include "shell/html_export.h"

#include <optional>
#include <string>

#include "browser/view_state.h"
#include "browser/window.h"
#include "document/failure.h"
#include "document/findings.h"
#include "shell/check_document.h"
#include "shell/load_document.h"
#include "shell/null_console.h"
#include "shell/output_folder.h"
#include "shell/page_file_name.h"
#include "shell/printable_text.h"
#include "shell/web_pages.h"

namespace drusel {

namespace {

constexpr int kExitCannotWrite = 2;

// Hears only of a table that runs out, to name its line as --check does.
class TableFullListener final : public FindingSink {
 public:
  void Report(FindingKind kind, std::string_view /*detail*/) override {
    if (kind == FindingKind::kNodeTableFull || kind == FindingKind::kLinkTableFull) {
      full = kind;
      line = sourceLine;
    }
  }
  std::optional<FindingKind> full;
  int32_t line = 0;
};

}  // namespace

int ExportHtml(const Document& document, const char* folderPath, std::FILE* err) {
  std::string why;
  std::optional<OutputFolder> folder = OutputFolder::Open(folderPath, &why);
  bool written = folder.has_value();
  if (written) {
    const WebPages pages(document);
    // The first write that fails ends the loop and skips the writes after it, so that why still
    // holds its reason when it is printed.
    for (int16_t i = 0; written && i < document.nodeCount; ++i) {
      if (pages.PageName(i).empty()) continue;
      written = folder->Write(pages.PageName(i), pages.NodePage(i), &why);
    }
    written = written && folder->Write(kStyleSheetName, StyleSheet(), &why);
    written = written && folder->Write(kIndexPageName, pages.IndexPage(), &why);
  }
  if (written) return 0;
  std::fprintf(err, "drusel: %s\n", why.c_str());
  return kExitCannotWrite;
}

int RunHtml(const char* documentName, const char* folderPath, std::FILE* err) {
  const std::string name = PrintableFileName(documentName);
  Document document;
  History history;
  NullConsole console;
  Window window;
  TableFullListener listener;
  // Must be set before the load, which clears the document but carries this pointer over; without
  // it the line of a full table could not be named.
  document.findings = &listener;
  try {
    LoadDocument(documentName, document, history, console, window);
  } catch (const Failure& failure) {
    if (!listener.full) return ReportLoadFailure(failure, name, err);
    std::fprintf(err, "drusel: %s:%d: %s; no page is written\n", name.c_str(),
                 static_cast<int>(listener.line), TableFullMessage(*listener.full).c_str());
    return failure.exitCode;
  }
  document.findings = nullptr;
  int status = 0;
  // ExportHtml can throw, for instance when memory runs out, so the document is released by hand
  // before the exception goes on.
  try {
    status = ExportHtml(document, folderPath, err);
  } catch (...) {
    ReleaseDocument(document, history);
    throw;
  }
  ReleaseDocument(document, history);
  return status;
}

}  // namespace drusel
