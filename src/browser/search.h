#pragma once
// Finding a text in the document: the shown characters of the nodes' lines, in document
// order, wrapping round at the end. Lines outside nodes are never searched.

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/document.h"
#include "page/match.h"
#include "page/position.h"

namespace drusel {

// A place in the document to search from: a line and a column on it.
struct SearchPoint {
  const TextLine* line = nullptr;
  int column = 0;
};

enum class SearchDirection { kForward, kBackward };

// A row shows at most this many characters of a line; the rest is never shown, so never
// found.
inline constexpr int kSearchedColumns = 80;

// Whether text holds pattern at column, under the case rule: a pattern without capital
// letters matches either case of the ASCII letters; with one, case counts.
bool MatchesAt(std::string_view text, size_t column, std::string_view pattern, bool foldCase);
bool FoldsCase(std::string_view pattern);

// Forward: the first match that begins at from or after it, else (wrapping round) the first
// match of the document. Backward: the last match that begins before from, else the last
// of the document. A match never spans two lines. Nothing for an empty pattern or when no
// line holds it.
std::optional<Match> FindMatch(const Document& document, std::string_view pattern, SearchPoint from,
                               SearchDirection direction);

}  // namespace drusel
