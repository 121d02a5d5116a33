/*
 * Builds the whole list of node names in memory and writes it in one go, so a document that fails
 * to load leaves the output untouched.
 */
#include "author/node_list.h"

#include <cstring>

#include "author/author_document.h"
#include "author/load_failure.h"
#include "author/mode_output.h"
#include "document/node_names.h"
#include "document/failure.h"
#include "page/exit_status.h"
#include "page/printable_text.h"

namespace drusel {

std::string NodeList(const Document& document, Charset charset) {
  const NodeNames names(document);
  std::string list;
  for (int i = 0; i < document.nodeCount; ++i) {
    const char* name = document.nodes[i].name;
    // With nodes A, B, A the third lookup gives 0, not 2, so the repeat is skipped.
    if (names.Find(name) != i) continue;
    for (const char* p = name; *p != '\0'; ++p) {
      // Without the cast, bytes from 128 up would be negative where char is signed.
      list += Cp437Glyph(static_cast<uint8_t>(*p), charset);
    }
    list += '\n';
  }
  return list;
}

int RunNodeList(const char* documentName, std::FILE* out, std::FILE* err) {
  AuthorDocument loaded;
  try {
    loaded.Load(documentName);
  } catch (const Failure& failure) {
    return ReportLoadFailure(failure, PrintableFileName(documentName), err);
  }
  // A failed write is only remembered here and does not change the status returned;
  // FinishModeOutput reports it.
  WriteModeOutput(out, NodeList(loaded.document, CharsetFromLocale()));
  return exit_status::kDone;
}

}  // namespace drusel
