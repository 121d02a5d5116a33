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

namespace drusel {

// The node names that begin with prefix, ignoring case, in document order.
std::vector<std::string> NamesBeginningWith(const Document& document, std::string_view prefix);

// What Tab makes of a typed prefix, ignoring case: the whole name when exactly one node name
// begins with it; when several do, the prefix as typed and after it what all of them share
// (spelt as the first of them); the prefix unchanged when none does.
std::string CompleteNodeName(const Document& document, std::string_view prefix);

// The node that typed names: the node of that exact name, else the first whose name is the
// same ignoring case, else the first whose title is, ignoring case and the blanks around
// both. Nothing when none is.
std::optional<int16_t> NodeNamedOrTitled(const Document& document, std::string_view typed);

// A node name within two edits of typed (a character added, dropped, changed, or two
// neighbours swapped; case ignored), the nearest, the first in document order among equals;
// nothing when none is, or when the edits would be as many as typed has characters.
std::optional<std::string> NearestNodeName(const Document& document, std::string_view typed);

}  // namespace drusel
