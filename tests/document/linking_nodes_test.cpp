// Which nodes link to a node: the rule the reader's "Linked from" list and the web pages'
// "Linked from" line share, on the shapes a page can take.

#include "document/linking_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/load_text.h"

namespace drusel {
namespace {

using testing::LoadText;

// The names of the nodes linking to each node, as "Name: A B" lines.
std::vector<std::string> Linking(const std::string& text) {
  auto loaded = LoadText(text);
  const Document& document = loaded->document;
  const std::vector<std::vector<int16_t>> each = NodesLinkingToEach(document);
  std::vector<std::string> lines;
  for (int16_t node = 0; node < document.nodeCount; ++node) {
    std::string line = std::string(document.nodes[node].name) + ":";
    for (int16_t from : each[static_cast<size_t>(node)]) {
      line += " " + std::string(document.nodes[from].name);
    }
    EXPECT_EQ(NodesLinkingTo(document, node), each[static_cast<size_t>(node)]) << line;
    lines.push_back(line);
  }
  EXPECT_TRUE(NodesLinkingTo(document, static_cast<int16_t>(document.nodeCount)).empty());
  return lines;
}

TEST(LinkingNodes, EachNodeOnceInDocumentOrderByWhatItsPageShows) {
  using Lines = std::vector<std::string>;
  const struct Case {
    std::string text;
    Lines linking;
  } cases[] = {
      // Several links from one node count once; the order is the nodes', not the links'.
      {"@node A\n@{\"b\" link B}\n@endnode\n@node B\n@{\"a\" link A} @{\"a\" link A}\n@endnode\n"
       "@node C\n@{\"a\" link A}\n@{\"b\" link B}\n@endnode\n",
       {"A: B C", "B: A C", "C:"}},
      // Before the first node and between nodes a link is on no page.
      {"@{\"a\" link A}\n@node A\n@endnode\n@{\"a\" link A}\n@node B\n@endnode\n", {"A:", "B:"}},
      // A name used twice: links lead to the first, and the second can still link.
      {"@node T\n@endnode\n@node T\n@{\"t\" link T}\n@endnode\n", {"T: T", "T:"}},
      // A node left open runs on into the next node's lines, to the end of the file here.
      {"@node A\n@node B\n@{\"b\" link B}\n", {"A:", "B: A"}},
      {"no node at all @{\"x\" link X}\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Linking(c.text), c.linking);
  }
}

}  // namespace
}  // namespace drusel
