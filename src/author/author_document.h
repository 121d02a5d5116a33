#pragma once
// A document loaded for an author's mode, with no terminal; the document gives its store back
// when it goes away.

#include "document/document.h"
#include "document/load_document.h"

namespace drusel {

struct AuthorDocument {
  // Loads the named file as the browser does, telling findings (if any) what the parser did;
  // throws the load's Failure, with everything taken so far given back.
  void Load(const char* documentName, FindingSink* findings = nullptr) {
    LoadDocument(documentName, document, nullptr, findings);
  }

  Document document;
};

}  // namespace drusel
