#pragma once
// The file names of the web pages: one fixed rule from a node name to a file name that is
// safe on every file system and in a URL, and that never leads out of the folder.

#include <string>
#include <string_view>

namespace drusel {

inline constexpr std::string_view kIndexPageName = "index.html";
inline constexpr std::string_view kStyleSheetName = "drusel.css";

// The export's own pages: the list of every node, the whole document on one page and the
// word index (one page, or a page of the initials that leads to one page per initial). Each
// is a lone "~" followed by a word that no rule below reserves, which no node's page can be
// in any case: a node's name gives "~" only before "~", before two upper-case hex digits or
// before a reserved word.
inline constexpr std::string_view kNodeListName = "~nodes.html";
inline constexpr std::string_view kSinglePageName = "~all.html";
inline constexpr std::string_view kWordIndexName = "~words.html";

// The word index's page of the words that begin with initial, a lower-case letter, or '0'
// for those that begin with a digit: "~words-a.html" ... "~words-z.html", "~words-0.html".
std::string WordIndexPageName(char initial);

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
