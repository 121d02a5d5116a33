#pragma once
// The file names of the web pages: one fixed rule from a node name to a file name that is
// safe on every file system and in a URL, and that never leads out of the folder.

#include <string>
#include <string_view>

namespace drusel {

inline constexpr std::string_view kIndexPageName = "index.html";
inline constexpr std::string_view kStyleSheetName = "drusel.css";

// The page of the node named name: ASCII letters, digits, '-' and '_' stand for themselves,
// a capital letter has "~~" in front of it, and every other byte is "~" and two upper-case
// hex digits; then ".html". The result holds only letters, digits, '-', '_', '~' and the one
// '.' of ".html", so no name reaches another folder, and two names that differ only in case
// differ in more than case, so a system that folds case keeps them apart. The names that
// would clash with a file of the export or a device name of some systems (the empty name,
// "index", "con", "nul", "com1" ...) get one more "~" in front: a lone "~" followed by
// neither "~" nor two hex digits, which no other name yields.
std::string PageFileName(std::string_view name);

}  // namespace drusel
