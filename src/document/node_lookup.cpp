/*
 * Resolves node names by a linear scan of the node table in stored order, with a second scan for a
 * converted name; a failed first scan has not written index, so the second starts with the
 * caller's value intact.
 */
#include "document/node_lookup.h"

#include <cstring>
#include <string>

#include "document/utf8_conversion.h"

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

const TextLine* FindNamedNode(const Document& document, const char* name, int16_t& index) {
  if (const TextLine* found = FindNode(document, name, index); found != nullptr) return found;
  if (!document.readAsUtf8) return nullptr;
  const std::string_view typed(name);
  std::string converted(kConversionGrowth * (typed.size() + 3), '\0');
  Utf8Converter converter;
  // Passing true tells the converter that no more bytes follow; resize then cuts the buffer to
  // what was written.
  converted.resize(converter.Convert(typed, converted.data(), true));
  return FindNode(document, converted.c_str(), index);
}

}  // namespace drusel
