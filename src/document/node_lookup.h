#pragma once
// Finding a node by its name.

#include <cstdint>

#include "document/document.h"

namespace drusel {

// Looks the node up by exact name (case matters; the earliest of equal names wins). On success
// writes its index to index and returns its first line; otherwise returns null and leaves index
// untouched.
const TextLine* FindNode(const Document& document, const char* name, int16_t& index);

// The same for a name given from outside the document (the command line), in the bytes the
// user typed: a document read as UTF-8 holds its names in code page 437, so there a name that
// no node bears as it is typed is turned into code page 437 as the document's text was, and
// looked up again. In any other document this is FindNode.
const TextLine* FindNamedNode(const Document& document, const char* name, int16_t& index);

}  // namespace drusel
