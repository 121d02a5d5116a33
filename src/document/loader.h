#pragma once
// What a load keeps while it builds a document, and only then: the parser's colour state,
// the line store's room, the record being filled, and who hears the findings. The document
// keeps none of it.

#include <cstdint>

#include "document/attributes.h"
#include "document/document.h"
#include "document/line_store.h"

namespace drusel {

class FindingSink;

class DocumentLoader {
 public:
  explicit DocumentLoader(Document& into, FindingSink* sink = nullptr)
      : document(into), findings(sink), lines(into) {}
  DocumentLoader(const DocumentLoader&) = delete;
  DocumentLoader& operator=(const DocumentLoader&) = delete;

  Document& document;
  // Told what the parser did with each line; null when nobody listens.
  FindingSink* findings;
  // Set by colour switches, carried over every line of the load.
  uint8_t currentAttribute = attr::kText;
  LineWriter lines;
  // The record the next text line fills: the document's current line.
  TextLine* current = nullptr;
};

// Appends an empty record behind current, numbered one more, and makes it current. Throws
// the line record failure. Once for every line, so it is inline.
inline void AppendLine(DocumentLoader& loader) {
  TextLine* line = loader.lines.Append();
  loader.current = line;
  loader.document.current = line;
}

}  // namespace drusel
