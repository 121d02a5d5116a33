#pragma once
// The line parser: decides whether a piece of the document file is a directive or a text
// line, handles the directives (comments, contents and index names, start and end of nodes)
// and hands every text line to ParseTextLine.

#include <cstddef>

#include "document/document.h"
#include "document/loader.h"
#include "document/markup.h"

namespace drusel {

// Parses one piece as the loader hands it over: its line end already a blank, line[length]
// the NUL that ends it, and firstAt its first "@" (null when it holds none: it is then a
// text line without markup). A text line's characters stay in the piece, which the parser may
// rewrite. Throws the store's failures when a node or a record cannot be stored.
void ParseLineWithAt(DocumentLoader& loader, char* line, size_t length, const char* firstAt);
// Most lines hold no "@": they go straight to the text line parser, without a call between.
inline void ParseLine(DocumentLoader& loader, char* line, size_t length, const char* firstAt) {
  if (firstAt == nullptr) {
    ParseTextLineWithoutMarkup(loader, line, length);
  } else {
    ParseLineWithAt(loader, line, length, firstAt);
  }
}

// Rewrites a title of at most 80 characters in place, centred in 80 columns: (80 - n) / 2
// blanks in front, none behind.
void CentreTitle(char* title);

// Tells the document's findings, if any, what the end of the file leaves behind (a node
// that is still open). Called by the loader after the last piece.
void ParseEndOfFile(const DocumentLoader& loader);

}  // namespace drusel
