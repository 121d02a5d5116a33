#pragma once
// Finding a node by its name.

#include <cstdint>

#include "document/document.h"

namespace drusel {

// Looks the node up by exact name (case matters; the earliest of equal names wins). On success
// writes its index to index and returns its first line; otherwise returns null and leaves index
// untouched.
const TextLine* FindNode(const Document& document, const char* name, int16_t& index);

}  // namespace drusel
