#pragma once
// The file names of the web pages: one fixed rule from a node name to a file name that is
// safe on every file system and in a URL, that never leads out of the folder, and that every
// web host serves: none begins with '~', '_', '.' or '#' (a static site generator drops such
// files, and a path that begins with "/~" names a user's folder on some servers).

#include <string>
#include <string_view>

namespace drusel {

inline constexpr std::string_view kIndexPageName = "index.html";
inline constexpr std::string_view kStyleSheetName = "drusel.css";
// The empty file that tells a host's site generator to serve the folder as it is.
inline constexpr std::string_view kNoJekyllName = ".nojekyll";

// The export's own pages: the list of every node, the whole document on one page and the
// word index. Each holds a '_' that is not the second character, which no node's page does
// (a node's name never yields a '_' but in the "n_" in front of a marked name).
inline constexpr std::string_view kNodeListName = "all_nodes.html";
inline constexpr std::string_view kSinglePageName = "single_page.html";
inline constexpr std::string_view kWordIndexName = "word_index.html";

// A further page of the word index: part (from 1) of the words that begin with initial, a
// lower-case letter, or '0' for those that begin with a digit: "word_index_a.html",
// "word_index_a_2.html" ... "word_index_0.html".
std::string WordIndexPageName(char initial, size_t part = 1);

// The page of every place of one word (folded to lower case), part from 1:
// "places_of_harbour.html", "places_of_harbour_2.html"; the word's bytes as PageFileName
// writes them, which hold no '_', so that no word's page takes another's or an index page's.
std::string WordPageName(std::string_view word, size_t part = 1);

// The page of the node named name: ASCII small letters, digits and '-' stand for
// themselves, a capital letter has "~~" in front of it, and every other byte is "~" and two
// upper-case hex digits; then ".html". The result holds only letters, digits, '-', '~' and
// the one '.' of ".html", so no name reaches another folder, and two names that differ only
// in case differ in more than case, so a system that folds case keeps them apart. A name
// whose encoding begins with the mark, and the names that would clash with a file of the
// export or a device name of some systems (the empty name, "index", "con", "nul", "com1"
// ...), get "n_" in front, which no other name yields: "n_~~Main.html", "n_index.html".
std::string PageFileName(std::string_view name);

}  // namespace drusel
