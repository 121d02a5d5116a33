#pragma once
// Node lookup by exact name for those that look up every node's and every link's name (the
// author's modes, the rule of which nodes link to a node): the same answer as the browser's
// FindNode (the earliest of equal names wins), from a table made once.

#include <string_view>
#include <unordered_map>

#include "document/document.h"

namespace drusel {

class NodeNames {
 public:
  explicit NodeNames(const Document& document) {
    for (int i = 0; i < document.nodeCount; ++i) first_.emplace(document.nodes[i].name, i);
  }
  // The index of the node that the browser opens for name, or -1.
  int Find(std::string_view name) const {
    auto found = first_.find(name);
    return found != first_.end() ? found->second : -1;
  }

 private:
  std::unordered_map<std::string_view, int> first_;
};

}  // namespace drusel
