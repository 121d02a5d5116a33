/*
 * Finds nodes by walking the document's node table in order and comparing names and titles with
 * what was typed. Completion gathers every name that fits a prefix and keeps the start they share.
 * Opening a node by name tries the document's own lookup, then the looser match on the typed
 * bytes, then on their converted form, and only when all of these fail measures edit distances for
 * a suggestion. No state is kept between calls.
 */
#include "browser/name_completion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/letter_case.h"
#include "document/node_lookup.h"
#include "document/node_title.h"
#include "document/utf8_conversion.h"
#include "page/navigation.h"

namespace drusel {

namespace {

std::string_view NameOf(const Document& document, int16_t index) {
  // The length is capped at kNodeNameSize - 1, so a name that fills its field is still bounded.
  // The view points at the node's own characters; copy it to keep it longer.
  const char* name = document.nodes[index].name;
  return std::string_view(name, strnlen(name, kNodeNameSize - 1));
}

// The optimal string alignment distance of a and b, case ignored, or limit + 1 when it is
// more than limit.
int EditDistance(std::string_view a, std::string_view b, int limit) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  // Each edit changes the length by at most one, so lengths 3 and 6 can't be within 2 edits and
  // the table is skipped.
  if (std::abs(n - m) > limit) return limit + 1;
  std::vector<int> before(static_cast<size_t>(m + 1));
  std::vector<int> previous(static_cast<size_t>(m + 1));
  std::vector<int> current(static_cast<size_t>(m + 1));
  for (int j = 0; j <= m; ++j) previous[static_cast<size_t>(j)] = j;
  for (int i = 1; i <= n; ++i) {
    current[0] = i;
    for (int j = 1; j <= m; ++j) {
      const auto ju = static_cast<size_t>(j);
      const bool same = FoldChar(a[static_cast<size_t>(i - 1)]) == FoldChar(b[ju - 1]);
      int best =
          std::min({previous[ju] + 1, current[ju - 1] + 1, previous[ju - 1] + (same ? 0 : 1)});
      // Two neighbours swapped cost one edit, counted from the row two back: for "ab" and "ba" at
      // i = 2, j = 2 it is before[0] + 1 = 1, where two changes would cost 2.
      if (i > 1 && j > 1 && FoldChar(a[static_cast<size_t>(i - 1)]) == FoldChar(b[ju - 2]) &&
          FoldChar(a[static_cast<size_t>(i - 2)]) == FoldChar(b[ju - 1])) {
        best = std::min(best, before[ju - 2] + 1);
      }
      current[ju] = best;
    }
    // After both swaps previous holds the row just filled and before the one above it; current
    // gets the oldest row, which the next round overwrites in full.
    before.swap(previous);
    previous.swap(current);
  }
  return std::min(previous[static_cast<size_t>(m)], limit + 1);
}

}  // namespace

std::vector<std::string> NamesBeginningWith(const Document& document, std::string_view prefix) {
  std::vector<std::string> names;
  const auto add = [&](std::string_view text) {
    if (text.empty() || !BeginsIgnoringCase(text, prefix)) return;
    // Duplicates are compared with case, so "Index" and "index" both stay in the list.
    if (std::find(names.begin(), names.end(), text) == names.end()) names.emplace_back(text);
  };
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    add(NameOf(document, i));
    add(BareTitle(document.nodes[i]));
  }
  return names;
}

std::string CompleteNodeName(const Document& document, std::string_view prefix) {
  const std::vector<std::string> names = NamesBeginningWith(document, prefix);
  if (names.empty()) return std::string(prefix);
  if (names.size() == 1) return names.front();
  // The shared length only shrinks, and never below the prefix. With "op" typed, "Open file" and
  // "open folder" agree for 6 characters, which gives "open f".
  size_t same = names.front().size();
  for (const std::string& name : names) {
    size_t i = prefix.size();
    while (i < same && i < name.size() && FoldChar(name[i]) == FoldChar(names.front()[i])) ++i;
    same = i;
  }
  return std::string(prefix) + names.front().substr(prefix.size(), same - prefix.size());
}

std::optional<int16_t> NodeNamedOrTitled(const Document& document, std::string_view typed) {
  const std::string_view wanted = TrimBlanks(typed);
  if (wanted.empty()) return std::nullopt;
  // Each rule gets its own pass over all nodes, so an exact name late in the document wins over an
  // earlier one that differs in case.
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    if (NameOf(document, i) == wanted) return i;
  }
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    if (EqualIgnoringCase(NameOf(document, i), wanted)) return i;
  }
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    if (EqualIgnoringCase(BareTitle(document.nodes[i]), wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> NearestNodeName(const Document& document, std::string_view typed) {
  constexpr int kMostEdits = 2;
  const std::string_view wanted = TrimBlanks(typed);
  // One typed character gives limit 0 and no guess, two allow 1 edit, three or more allow 2.
  const int limit = std::min<int>(kMostEdits, static_cast<int>(wanted.size()) - 1);
  if (limit < 1) return std::nullopt;
  std::optional<std::string> nearest;
  int best = limit + 1;
  for (int16_t i = 0; i < document.nodeCount; ++i) {
    const std::string_view name = NameOf(document, i);
    const int distance = EditDistance(wanted, name, limit);
    // Strictly less keeps the earliest node among equals; best starts at limit + 1, which shuts
    // out names too far away.
    if (distance < best) {
      best = distance;
      nearest = std::string(name);
    }
  }
  return nearest;
}

MaybeFailure OpenNodeAsGoToFinds(const Document& document, ViewState& view, const char* name) {
  int16_t index = 0;
  if (FindNamedNode(document, name, index) == nullptr) {
    const std::string_view typed(name);
    std::string converted(typed);
    if (std::any_of(typed.begin(), typed.end(), [](char c) { return (c & 0x80) != 0; })) {
      // Convert writes through a plain pointer, so the room must exist before the call; resize
      // then cuts the string to the count it returns.
      converted.assign(kConversionGrowth * (typed.size() + 3), '\0');
      Utf8Converter converter;
      converted.resize(converter.Convert(typed, converted.data(), true));
    }
    std::optional<int16_t> found = NodeNamedOrTitled(document, typed);
    if (!found) found = NodeNamedOrTitled(document, converted);
    if (!found) {
      // The view is left as it was on this path.
      Failure missing{FailureKind::kNodeMissing, {}, name};
      missing.suggestion = NearestNodeName(document, converted).value_or("");
      return missing;
    }
    index = *found;
  }
  OpenNode(document, view, index);
  return std::nullopt;
}

}  // namespace drusel
