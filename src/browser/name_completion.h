#pragma once
// Finding a node by what the user types at the go-to prompt: completing a name, listing the
// names that fit, taking a name or a title, and guessing at a misspelt name. Case is ignored
// by the PC's letter case (document/letter_case.h): "über" finds "Über".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/failure.h"
#include "page/position.h"

namespace drusel {

// The node names and titles that begin with prefix, ignoring case, in document order (a
// node's name before its title), each once: g takes a title as it takes a name.
std::vector<std::string> NamesBeginningWith(const Document& document, std::string_view prefix);

// What Tab makes of a typed prefix, ignoring case: the whole name or title when exactly one
// node name or title begins with it; when several do, the prefix as typed and after it what all of
// them share (spelt as the first of them); the prefix unchanged when none does.
std::string CompleteNodeName(const Document& document, std::string_view prefix);

// The node that typed names: the node of that exact name, else the first whose name is the
// same ignoring case, else the first whose title is, ignoring case and the blanks around
// both. Nothing when none is.
std::optional<int16_t> NodeNamedOrTitled(const Document& document, std::string_view typed);

// With the reader's keys, the start node a command line names (-n NODE) is found as g finds
// it: the exact name (also in code page 437 for a document read as UTF-8), else the name or
// the title ignoring case, the name typed in UTF-8 turned into code page 437 where it holds
// more than ASCII. Opens it on view; else the kNodeMissing failure, with the nearest name as
// its suggestion.
MaybeFailure OpenNodeAsGoToFinds(const Document& document, ViewState& view, const char* name);

// A node name within two edits of typed (a character added, dropped, changed, or two
// neighbours swapped; case ignored), the nearest, the first in document order among equals;
// nothing when none is, or when the edits would be as many as typed has characters.
std::optional<std::string> NearestNodeName(const Document& document, std::string_view typed);

}  // namespace drusel
