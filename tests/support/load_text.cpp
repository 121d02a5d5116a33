/*
 * Fills a LoadedText from a string through LoadDocumentBytes and reads the result back by walking
 * the list of line records from the document's head.
 */
#include "support/load_text.h"

#include "program/screen_load.h"

namespace drusel::testing {

LoadedText::~LoadedText() { ReleaseDocument(document, history); }

std::unique_ptr<LoadedText> LoadText(std::string_view text, int rows) {
  // The object exists before the load starts, so a load that throws destroys it, and its
  // destructor releases whatever was built so far.
  auto loaded = std::make_unique<LoadedText>(rows);
  loaded->endAttribute =
      LoadDocumentBytes(text, loaded->document, loaded->history, loaded->console, loaded->window)
          .endAttribute;
  return loaded;
}

const TextLine* LineNumbered(const Document& document, int32_t number) {
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    if (line->Number() == number) return line;
  }
  return nullptr;
}

std::string Records(const Document& document) {
  std::string records;
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    records += line->HasText() ? line->Text() : "-";
    if (line->EndMark() == kEndMark) records += "|";
    records += ";";
  }
  return records;
}

}  // namespace drusel::testing
