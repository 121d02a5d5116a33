// The keys' help is made from the keymaps, and the docs describe the keymaps: every key the
// man page's KEYS section and the README's key tables name is bound, and every bound key is
// named there.

#include "browser/key_help_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "browser/keymap.h"

namespace drusel {
namespace {

using Names = std::set<std::string>;

Names NamesOf(std::initializer_list<const Keymap*> keymaps) {
  Names names;
  for (const Keymap* keymap : keymaps) {
    for (const KeyBinding& binding : keymap->keys) {
      if (binding.name != nullptr) names.insert(binding.name);
    }
  }
  return names;
}

// "1 to 9" and "1\-9" are the digits' binding, "Down (↓)" is Down.
std::string Normalised(std::string key) {
  if (const size_t bracket = key.find(" ("); bracket != std::string::npos) key.erase(bracket);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  while (!key.empty() && key.front() == ' ') key.erase(0, 1);
  if (key == "1 to 9" || key == "1\\-9") return "1-9";
  return key;
}

void AddKeys(Names& names, const std::string& list) {
  std::istringstream keys(list);
  for (std::string key; std::getline(keys, key, ',');) {
    if (!Normalised(key).empty()) names.insert(Normalised(key));
  }
}

std::string Source(const char* path) {
  std::ifstream file(std::string(DRUSEL_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The keys of the man page's KEYS section: the bold words of each .TP item's first line.
Names ManPageKeys() {
  std::istringstream in(Source("docs/drusel.1"));
  Names names;
  bool inKeys = false;
  bool item = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) inKeys = line == ".SH KEYS";
    if (!inKeys) continue;
    if (line.rfind(".TP", 0) == 0) {
      item = true;
      continue;
    }
    if (!item) continue;
    item = false;
    std::string keys = line.substr(line.find(' ') + 1);
    std::string plain;
    for (char c : keys) plain += c == '"' ? ' ' : c;
    AddKeys(names, plain);
  }
  return names;
}

// The first column of the README's table whose head is head.
Names ReadmeKeys(const std::string& head) {
  std::istringstream in(Source("README.md"));
  Names names;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| " + head + " |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    AddKeys(names, line.substr(2, line.find(" | ") - 2));
  }
  return names;
}

TEST(KeyDocs, TheManPageNamesEveryKeyOfTheNodePageAndNoOther) {
  EXPECT_EQ(ManPageKeys(), NamesOf({&PlainKeymap(), &ReaderKeymap(), &ReaderPlainKeymap()}));
}

TEST(KeyDocs, TheReadmesTablesNameThePlainAndTheReadersKeys) {
  EXPECT_EQ(ReadmeKeys("Key"), NamesOf({&PlainKeymap()}));
  EXPECT_EQ(ReadmeKeys("Key (with `keys`)"), NamesOf({&ReaderKeymap()}));
}

// The reader's plain keymap is the plain one with the reader's meanings: the same keys, the
// same tests, in the same order, so that a key meets the same tests with either.
TEST(KeyHelpRows, TheReadersPlainKeysAreThePlainKeysInTheirOrder) {
  const auto plain = PlainKeymap().keys;
  const auto reader = ReaderPlainKeymap().keys;
  ASSERT_EQ(plain.size(), reader.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].test, reader[i].test) << plain[i].name;
    EXPECT_EQ(plain[i].value, reader[i].value) << plain[i].name;
    EXPECT_STREQ(plain[i].name, reader[i].name);
  }
}

// Every row of keys names at least one binding in each list it is in, and every binding of
// the node page's keymaps has its row on the key help page.
TEST(KeyHelpRows, EveryRowHasItsBindingsAndEveryBindingItsRow) {
  for (const KeyHelpRow& row : KeyHelpRows()) {
    if (row.id == HelpRow::kNoHelp) continue;
    for (KeyHelpList list : {kHelpBrowsingKeys, kHelpReaderKeys, kKeyHelpPage}) {
      if ((row.lists & list) != 0) {
        EXPECT_FALSE(KeysOf(row.id, list).empty()) << row.meaning << " in list " << int{list};
      }
    }
  }
  std::set<HelpRow> onPage;
  for (const KeyHelpRow& row : KeyHelpRows()) {
    if ((row.lists & kKeyHelpPage) != 0) onPage.insert(row.id);
  }
  for (const Keymap* keymap : {&ReaderKeymap(), &ReaderPlainKeymap()}) {
    for (const KeyBinding& binding : keymap->keys) {
      EXPECT_EQ(onPage.count(binding.pageHelp), 1u) << binding.name;
    }
  }
  for (const KeyBinding& binding : PlainKeymap().keys) {
    EXPECT_NE(binding.usageHelp, HelpRow::kNoHelp) << binding.name;
  }
}

// The key names come from the bindings in the keymaps' order, a name shared by several
// bindings once.
TEST(KeyHelpRows, KeysAreNamedFromTheBindings) {
  EXPECT_EQ(KeysOf(HelpRow::kQuit, kKeyHelpPage), "q, Q, ESC");
  EXPECT_EQ(KeysOf(HelpRow::kNumbers, kKeyHelpPage), "1-9, #");
  EXPECT_EQ(KeysOf(HelpRow::kUsageBack, kHelpReaderKeys), "Backspace, Alt-Left");
  EXPECT_EQ(KeysOf(HelpRow::kUsageMouse, kHelpReaderKeys), "mouse");
  EXPECT_EQ(KeysOf(HelpRow::kPlainQuit, kHelpBrowsingKeys), "ESC");
  EXPECT_EQ(KeysOf(HelpRow::kPlainQuit, kKeyHelpPage), "");
}

}  // namespace
}  // namespace drusel
