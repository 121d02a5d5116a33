#include "program/usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "browser/key_help_rows.h"
#include "support/author_files.h"

namespace drusel {
namespace {

using testing::CapturedFile;

TEST(UsageTest, HelpNamesEveryFormKeyModeAndExitCode) {
  CapturedFile out;
  PrintUsage(out.Get());
  const std::string text = out.Text();
  for (const char* part : {"drusel [DOCUMENT]",
                           "drusel DOCUMENT NODE [TOP [BOTTOM]]",
                           "drusel --check DOCUMENT",
                           "drusel --dump DOCUMENT [NODE]",
                           "--help",
                           "--version",
                           "DRUSEL.DOC",
                           "Main",
                           "Down",
                           "Up",
                           "Enter",
                           "Right",
                           "Left",
                           "Home",
                           "End",
                           "PgUp",
                           "PgDn",
                           "i, c",
                           "ESC",
                           "DOCUMENT:LINE: message",
                           "Exit codes",
                           "128 + the signal"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // It is read in a terminal: no line wider than 80 columns, nothing but printable ASCII.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << line;
  }
}

// A usage error names the mode's form as the help shows it, in the same words for every
// mode, and the help tells its status along with the others.
TEST(UsageTest, UsageErrorsSayTheHelpsWordsForEveryMode) {
  CapturedFile help;
  PrintUsage(help.Get());
  const std::string text = help.Text();
  for (const char* form : {kCheckForm, kDumpForm, kHtmlForm, kNodesForm}) {
    CapturedFile err;
    EXPECT_EQ(ReportUsageError(form, err.Get()), 2);
    EXPECT_EQ(err.Text(),
              std::string("drusel: usage: drusel ") + form + " (drusel --help tells more)\n");
    EXPECT_NE(text.find(std::string("drusel ") + form + "\n"), std::string::npos) << form;
  }
  for (const char* part : {"usage error", "129 when the terminal goes away", "131 Ctrl-\\", "-h",
                           "--lang gives no\n             language tag", "SIGPIPE (141"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(UsageTest, VersionIsNameAndVersionOnOneLine) {
  CapturedFile out;
  PrintVersion(out.Get());
  EXPECT_EQ(out.Text(), std::string("drusel ") + DRUSEL_VERSION + "\n");
  EXPECT_TRUE(std::regex_match(out.Text(), std::regex("drusel [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}

// The man page describes every key that the key help table names, in its KEYS section.
TEST(UsageTest, TheManPageDescribesEveryKeyOfTheKeyHelpTable) {
  std::ifstream file(DRUSEL_SOURCE_DIR "/docs/drusel.1");
  ASSERT_TRUE(file) << "docs/drusel.1";
  std::string section;
  bool inKeys = false;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(".SH", 0) == 0) inKeys = line == ".SH KEYS";
    if (inKeys) section += line + "\n";
  }
  ASSERT_FALSE(section.empty());
  // The words of the section as they read once formatted: "\-" is a hyphen, quotes and the
  // commas between bold words go.
  std::string plain;
  for (size_t i = 0; i < section.size(); ++i) {
    if (section.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (section[i] == '"' || section[i] == ',') {
      plain += ' ';
    } else {
      plain += section[i];
    }
  }
  std::set<std::string> words;
  std::istringstream in(plain);
  for (std::string word; in >> word;) words.insert(word);
  for (const KeyHelpRow& row : KeyHelpRows()) {
    if (row.id == HelpRow::kNoHelp) continue;
    std::istringstream keys{KeysOf(row.id, kHelpBrowsingKeys) + ", " +
                            KeysOf(row.id, kHelpReaderKeys) + ", " + KeysOf(row.id, kKeyHelpPage)};
    for (std::string key; std::getline(keys, key, ',');) {
      if (!key.empty() && key.front() == ' ') key.erase(0, 1);
      if (key.empty()) continue;
      EXPECT_TRUE(words.count(key) == 1) << key << " is not in the man page's KEYS section";
    }
  }
}

}  // namespace
}  // namespace drusel
