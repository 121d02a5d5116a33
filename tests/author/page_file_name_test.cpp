#include "author/page_file_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace drusel {
namespace {

using namespace std::string_literals;

TEST(PageFileNameTest, HostileNames) {
  const struct {
    std::string name;
    std::string file;
  } kCases[] = {
      {"keys", "keys.html"},
      {"a-b_c9", "a-b~5Fc9.html"},
      {"keys~", "keys~7E.html"},
      // A name whose file would begin with the mark gets "n_" in front, so that no file
      // begins with '~' or '_'.
      {"Main", "n_~~Main.html"},
      {"MAIN", "n_~~M~~A~~I~~N.html"},
      {"The keys", "n_~~The~20keys.html"},
      {"..", "n_~2E~2E.html"},
      {"../up", "n_~2E~2E~2Fup.html"},
      {"/etc/passwd", "n_~2Fetc~2Fpasswd.html"},
      {"a\\b:c", "a~5Cb~3Ac.html"},
      {"\0x"s, "n_~00x.html"},
      {"\x1b[2J\x07", "n_~1B~5B2~~J~07.html"},
      {"\x7f\x80\xff", "n_~7F~80~FF.html"},
      {"~", "n_~7E.html"},
      {"_x", "n_~5Fx.html"},
      {"#x", "n_~23x.html"},
      {"n_x", "n~5Fx.html"},
      {"~41", "n_~7E41.html"},
      {"%41", "n_~2541.html"},
      {std::string(49, '~'),
       [] {
         std::string file = "n_";
         for (int i = 0; i < 49; ++i) file += "~7E";
         return file + ".html";
       }()},
      // Names that would clash with the way in or with a device name get "n_" too.
      {"", "n_.html"},
      {"index", "n_index.html"},
      {"con", "n_con.html"},
      {"nul", "n_nul.html"},
      {"com1", "n_com1.html"},
      {"lpt9", "n_lpt9.html"},
      {"Index", "n_~~Index.html"},
      {"index2", "index2.html"},
      {"connect", "connect.html"},
      {"-x", "-x.html"},
  };
  for (const auto& c : kCases) EXPECT_EQ(PageFileName(c.name), c.file) << c.name;
}

// The way in and every device name, each with its own mark, and only as the whole name.
TEST(PageFileNameTest, EveryReservedNameGetsItsMark) {
  std::vector<std::string> reserved = {"index", "con", "prn", "aux", "nul"};
  for (const char* device : {"com", "lpt"}) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      reserved.push_back(device + std::string(1, digit));
    }
  }
  for (const std::string& name : reserved) {
    EXPECT_EQ(PageFileName(name), "n_" + name + ".html");
    EXPECT_EQ(PageFileName(name + "x"), name + "x.html");
    EXPECT_EQ(PageFileName("x" + name), "x" + name + ".html");
  }
}

std::string FoldCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Every name of up to two bytes, and the reserved names in every case, give files that
// differ even on a system that folds case; none leaves the folder, hides itself, begins
// with a character that a host drops or takes the name of one of the export's own files.
TEST(PageFileNameTest, NoTwoNamesShareAFileAndNoneLeavesTheFolder) {
  std::set<std::string> names;
  for (std::string name :
       {"", "index", "con", "prn", "aux", "nul", "com0", "lpt1", "~index", "~~index", "~con"}) {
    names.insert(name);
    if (name.empty()) continue;
    // Capitalised, and all in capitals.
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
      names.insert(name);
    }
  }
  for (int a = 0; a < 256; ++a) {
    names.insert(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b)
      names.insert(std::string{static_cast<char>(a), static_cast<char>(b)});
  }
  // The export's own pages, which no node's page may take in any case, and none of which
  // takes another's: the words' pages, also of words named like the index's pages.
  std::vector<std::string> own = {std::string(kIndexPageName), std::string(kStyleSheetName),
                                  std::string(kNodeListName),  std::string(kSinglePageName),
                                  std::string(kWordIndexName), WordIndexPageName('0')};
  for (char initial = 'a'; initial <= 'z'; ++initial) {
    own.push_back(WordIndexPageName(initial));
    own.push_back(WordIndexPageName(initial, 2));
  }
  for (const char* word : {"harbour", "and", "n", "index", "index_a", "words", "of", "nodes"}) {
    own.push_back(WordPageName(word));
    own.push_back(WordPageName(word, 3));
  }
  std::set<std::string> ownPages;
  for (const std::string& page : own) {
    EXPECT_TRUE(ownPages.insert(FoldCase(page)).second) << "clash: " << page;
    EXPECT_EQ(std::string_view("~_.#").find(page[0]), std::string_view::npos) << page;
  }
  for (std::string name : {"nodes", "all", "words", "all_nodes", "single_page", "word_index",
                           "word_index_a", "places_of_harbour", "n_main", "n_", "~nodes", "~all"}) {
    names.insert(name);
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    names.insert(name);
  }
  std::set<std::string> files;
  for (const std::string& name : names) {
    const std::string file = PageFileName(name);
    ASSERT_TRUE(files.insert(FoldCase(file)).second) << "clash: " << file;
    // Nothing a host drops or takes for a user's folder.
    ASSERT_EQ(std::string_view("~_.#").find(file[0]), std::string_view::npos) << file;
    ASSERT_EQ(file.find('.'), file.size() - 5) << file;
    for (char c : file) {
      ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '~' || c == '.')
          << file;
    }
    ASSERT_FALSE(ownPages.contains(FoldCase(file))) << file;
  }
  // The longest name a node can have stays far below any file system's limit.
  EXPECT_LE(PageFileName(std::string(49, '\xff')).size(), 255u);
}

}  // namespace
}  // namespace drusel
