#include "author/html_export.h"

#include <optional>
#include <string>

#include "author/author_document.h"
#include "author/check_document.h"
#include "author/load_failure.h"
#include "author/output_folder.h"
#include "author/page_file_name.h"
#include "author/web_pages.h"
#include "document/failure.h"
#include "document/findings.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

// Hears only of a table that runs out, to name its line as --check does.
class TableFullListener final : public FindingSink {
 public:
  void Report(FindingKind kind, std::string_view /*detail*/) override {
    if (kind == FindingKind::kNodeTableFull || kind == FindingKind::kLinkTableFull) {
      line = sourceLine;
    }
  }
  int32_t line = 0;
};

// The file line at which a table runs out. A listener makes the parser look closer at
// every line, so the document is read with one only when a table has run out.
int32_t TableFullLine(const char* documentName) {
  AuthorDocument loaded;
  TableFullListener listener;
  loaded.document.findings = &listener;
  try {
    loaded.Load(documentName);
  } catch (const Failure&) {
    return listener.line;
  }
  return 0;
}

}  // namespace

int ExportHtml(const Document& document, const char* folderPath, std::FILE* err) {
  std::string why;
  std::optional<OutputFolder> folder = OutputFolder::Open(folderPath, &why);
  bool written = folder.has_value();
  if (written) {
    const WebPages pages(document);
    for (int16_t i = 0; written && i < document.nodeCount; ++i) {
      if (pages.PageName(i).empty()) continue;
      written = folder->Write(pages.PageName(i), pages.NodePage(i), &why);
    }
    written = written && folder->Write(kStyleSheetName, StyleSheet(), &why);
    written = written && folder->Write(kIndexPageName, pages.IndexPage(), &why);
  }
  if (written) return exit_status::kDone;
  std::fprintf(err, "drusel: %s\n", why.c_str());
  return exit_status::kCannotWrite;
}

int RunHtml(const char* documentName, const char* folderPath, std::FILE* err) {
  const std::string name = PrintableFileName(documentName);
  AuthorDocument loaded;
  try {
    loaded.Load(documentName);
  } catch (const Failure& failure) {
    const bool nodesFull = failure.kind == FailureKind::kNodeTableFull;
    const bool tableFull = nodesFull || failure.kind == FailureKind::kLinkTableFull;
    if (!tableFull) return ReportLoadFailure(failure, name, err);
    const std::string message =
        TableFullMessage(nodesFull ? FindingKind::kNodeTableFull : FindingKind::kLinkTableFull);
    // No line when the file changed between the two reads and the table no longer runs out.
    const int32_t line = TableFullLine(documentName);
    const std::string where = line > 0 ? ":" + std::to_string(line) : "";
    std::fprintf(err, "drusel: %s%s: %s; no page is written\n", name.c_str(), where.c_str(),
                 message.c_str());
    return FailureTextOf(failure.kind).exitStatus;
  }
  return ExportHtml(loaded.document, folderPath, err);
}

}  // namespace drusel
