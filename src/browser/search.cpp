#include "browser/search.h"

#include <cstring>

#include "document/ascii_case.h"
#include "document/node_lines.h"

namespace drusel {

namespace {

// The characters of a line that its row shows.
std::string_view ShownText(const TextLine* line) {
  return line->Text().substr(0, kSearchedColumns);
}

// The first line after the node's searched lines: the node's last line, or the next node's
// first line when the node runs on into it unclosed. A node that nothing closes shows the
// next node's lines on its page too, but the search counts each line once, for the node
// whose heading it follows.
const TextLine* NodeStop(const Document& document, int16_t nodeIndex) {
  const TextLine* next =
      nodeIndex + 1 < document.nodeCount ? document.nodes[nodeIndex + 1].firstLine : nullptr;
  const TextLine* line = document.nodes[nodeIndex].firstLine;
  while (line != next && !ClosesNode(line)) line = line->Next();
  return line;
}

bool Before(const TextLine* line, int column, SearchPoint point) {
  return line->Number() < point.line->Number() ||
         (line->Number() == point.line->Number() && column < point.column);
}

// Calls visit(node, line) for every searched line in document order until it returns true.
template <typename Visit>
void ForEachNodeLine(const Document& document, Visit visit) {
  for (int16_t node = 0; node < document.nodeCount; ++node) {
    const TextLine* stop = NodeStop(document, node);
    for (const TextLine* line = document.nodes[node].firstLine; line != stop; line = line->Next()) {
      if (visit(node, line)) return;
    }
  }
}

// The column of the first match at or after column, or -1.
int FindInLine(std::string_view text, size_t column, std::string_view pattern, bool foldCase) {
  if (pattern.size() > text.size()) return -1;
  const size_t lastStart = text.size() - pattern.size();
  if (!foldCase) {
    // Case counts: memchr finds each place where the first character stands.
    for (size_t c = column; c <= lastStart; ++c) {
      const void* at = std::memchr(text.data() + c, pattern[0], lastStart + 1 - c);
      if (at == nullptr) return -1;
      c = static_cast<size_t>(static_cast<const char*>(at) - text.data());
      if (std::memcmp(text.data() + c + 1, pattern.data() + 1, pattern.size() - 1) == 0) {
        return static_cast<int>(c);
      }
    }
    return -1;
  }
  for (size_t c = column; c <= lastStart; ++c) {
    if (MatchesAt(text, c, pattern, foldCase)) return static_cast<int>(c);
  }
  return -1;
}

Match MatchOf(int16_t node, const TextLine* line, int column, std::string_view pattern) {
  return Match{node, line, static_cast<int16_t>(column), static_cast<int16_t>(pattern.size())};
}

}  // namespace

bool FoldsCase(std::string_view pattern) {
  for (char c : pattern) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

bool MatchesAt(std::string_view text, size_t column, std::string_view pattern, bool foldCase) {
  if (column + pattern.size() > text.size()) return false;
  if (!foldCase) return std::memcmp(text.data() + column, pattern.data(), pattern.size()) == 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (LowerAscii(text[column + i]) != pattern[i]) return false;
  }
  return true;
}

std::optional<Match> FindMatch(const Document& document, std::string_view pattern, SearchPoint from,
                               SearchDirection direction) {
  if (pattern.empty() || from.line == nullptr) return std::nullopt;
  const bool foldCase = FoldsCase(pattern);
  std::optional<Match> found;
  std::optional<Match> wrapped;

  if (direction == SearchDirection::kForward) {
    ForEachNodeLine(document, [&](int16_t node, const TextLine* line) {
      const bool before = line->Number() < from.line->Number();
      // Before the start only the document's first match counts, for the wrap.
      if (before && wrapped) return false;
      const std::string_view text = ShownText(line);
      const size_t start =
          before || line->Number() > from.line->Number() ? 0 : static_cast<size_t>(from.column);
      const int c = FindInLine(text, start, pattern, foldCase);
      if (!wrapped) {
        const int first = start == 0 ? c : FindInLine(text, 0, pattern, foldCase);
        if (first >= 0) wrapped = MatchOf(node, line, first, pattern);
      }
      if (before || c < 0) return false;
      found = MatchOf(node, line, c, pattern);
      return true;
    });
    return found ? found : wrapped;
  }

  ForEachNodeLine(document, [&](int16_t node, const TextLine* line) {
    const std::string_view text = ShownText(line);
    for (int c = FindInLine(text, 0, pattern, foldCase); c >= 0;
         c = FindInLine(text, static_cast<size_t>(c) + 1, pattern, foldCase)) {
      (Before(line, c, from) ? found : wrapped) = MatchOf(node, line, c, pattern);
    }
    return false;
  });
  return found ? found : wrapped;
}

}  // namespace drusel
