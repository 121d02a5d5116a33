#include "document/node_lookup.h"

#include <cstring>

namespace drusel {

const TextLine* FindNode(const Document& document, const char* name, int16_t& index) {
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    const NodeEntry& node = document.nodes[i];
    // The field holds at most 49 characters and its NUL, so the comparison ends inside it.
    if (std::strncmp(name, node.name, kNodeNameSize) == 0) {
      index = i;
      return node.firstLine;
    }
  }
  return nullptr;
}

}  // namespace drusel
