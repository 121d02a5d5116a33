#pragma once
// A document loaded for an author's mode, with no terminal: the store, its history, a
// console that shows nothing and a window over it, all given back when it goes away.

#include "browser/view_state.h"
#include "browser/window.h"
#include "document/document.h"
#include "shell/load_document.h"
#include "shell/null_console.h"

namespace drusel {

struct AuthorDocument {
  AuthorDocument() = default;
  ~AuthorDocument() { ReleaseDocument(document, history); }
  AuthorDocument(const AuthorDocument&) = delete;
  AuthorDocument& operator=(const AuthorDocument&) = delete;

  // Loads the named file as the browser does; throws the load's Failure, with everything
  // taken so far given back.
  void Load(const char* documentName) {
    LoadDocument(documentName, document, history, console, window);
  }

  Document document;
  History history;
  NullConsole console;
  Window window;
};

}  // namespace drusel
