#include "browser/name_completion.h"

#include <cstring>
#include <optional>

namespace drusel {

std::string CompleteNodeName(const Document& document, std::string_view prefix) {
  std::optional<std::string_view> shared;
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    const char* name = document.nodes[i].name;
    const std::string_view candidate(name, strnlen(name, kNodeNameSize - 1));
    if (!candidate.starts_with(prefix)) continue;
    if (!shared) {
      shared = candidate;
      continue;
    }
    size_t same = 0;
    while (same < shared->size() && same < candidate.size() && (*shared)[same] == candidate[same]) {
      ++same;
    }
    shared = shared->substr(0, same);
  }
  return std::string(shared ? *shared : prefix);
}

}  // namespace drusel
