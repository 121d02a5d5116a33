#pragma once
// Completing a node name as the user types it.

#include <string>
#include <string_view>

#include "document/document.h"

namespace drusel {

// What Tab makes of a typed prefix: the whole name when exactly one node name begins with it
// (case counts, as in every lookup); the longest beginning that all of them share when
// several do; the prefix unchanged when none does.
std::string CompleteNodeName(const Document& document, std::string_view prefix);

}  // namespace drusel
