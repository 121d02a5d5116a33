// The places file: its text read back as written, garbage in it passed over, and the file
// written under the state folder's rules.

#include "program/kept_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace drusel {
namespace {

namespace fs = std::filesystem;

// A record with fixed size, time and view numbers and no history, so tests tell records apart by
// path and node alone.
PlaceRecord Record(const std::string& path, const std::string& node = "Main") {
  return PlaceRecord{{path, 1234, 1700000000, 5}, {{node, 3, 1}, {}, {}}};
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// rather than the read itself.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are in place for the next call; the parent folder must exist already, or nothing is
// written and nothing is said.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a fresh root under /tmp. The state folder lies two levels below it and is not
// made here, so SavePlace has to make both levels unless the test does so first.
class StateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/drusel-places-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why pattern is an array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = (root_ / "state" / "drusel").string();
  }
  // remove_all deletes symbolic links themselves and does not go through them, so links made by a
  // test cannot widen what is removed.
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::string folder_;
};

TEST(PlacesText, EveryFieldComesBackAsWrittenWithBlanksAndOddBytesInNames) {
  // Picks values at the edges: names with the blank, colon, percent and newline that the format
  // itself uses, a size of 0, negative seconds, the last nanosecond before a full second, and link
  // 917, the highest accepted (918 is refused in GarbageIsPassedOver).
  PlaceRecord odd{{"/home/a b/%50:x\ty\n\xE9.doc", 0, -3, 999999999},
                  {{"N:o%de", 0, 917}, {{"A", 1, 0}, {"B", 2, 3}}, {{"C\x7F", 40, 5}}}};
  const std::vector<PlaceRecord> records = {odd, Record("/second")};
  // The three newlines counted below are the heading's and one for each of the two records.
  const std::string text = FormatPlaces(records);
  // One line a document: no blank and no newline of a name reaches the file as it is.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  const std::vector<PlaceRecord> back = ParsePlaces(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].document, odd.document);
  EXPECT_EQ(back[0].place.current.node, "N:o%de");
  EXPECT_EQ(back[0].place.current.selectedLink, 917);
  ASSERT_EQ(back[0].place.back.size(), 2u);
  EXPECT_EQ(back[0].place.back[1].node, "B");
  EXPECT_EQ(back[0].place.back[1].topOffset, 2);
  ASSERT_EQ(back[0].place.forward.size(), 1u);
  EXPECT_EQ(back[0].place.forward[0].node, "C\x7F");
  EXPECT_EQ(back[1].document.path, "/second");
}

TEST(PlacesText, MarksComeBackAfterTheViewsAndBadOnesSpoilTheRecord) {
  PlaceRecord marked = Record("/marked");
  marked.place.back.push_back({"A", 1, 0});
  // Marks keep their stored order: 'Q' sorts before 'a' in ASCII, yet must come back second.
  marked.place.marks = {{'a', {"A", 4, 2}}, {'Q', {"B n", 0, 1}}};
  const std::vector<PlaceRecord> back = ParsePlaces(FormatPlaces({marked}));
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].place.marks.size(), 2u);
  EXPECT_EQ(back[0].place.marks[0].letter, 'a');
  EXPECT_EQ(back[0].place.marks[0].view.topOffset, 4);
  EXPECT_EQ(back[0].place.marks[1].letter, 'Q');
  EXPECT_EQ(back[0].place.marks[1].view.node, "B n");
  ASSERT_EQ(back[0].place.back.size(), 1u);
  // Each ending follows a record that is valid without it, so an empty result shows that one bad
  // mark discards the whole record, not just the mark. The endings are a digit as letter, a colon
  // for the equals sign, no view, an offset that is no number, and two letters.
  for (const char* bad : {" 1=Main:0:0", " a:Main:0:0", " a=", " a=Main:x:0", " aa=Main:0:0"}) {
    const std::string text =
        "drusel places 1\n/doc 10 20 30 0 0 Main:0:0" + std::string(bad) + "\n";
    EXPECT_TRUE(ParsePlaces(text).empty()) << bad;
  }
}

TEST(PlacesText, GarbageIsPassedOver) {
  const std::string heading = "drusel places 1\n";
  // The fields are the path, the size, the time in seconds and nanoseconds, two history counts,
  // then views written node:offset:link. Counts of 0 0 leave just the current view; 1 0 would need
  // two views.
  const std::string good = "/good 10 20 30 0 0 Main:0:0\n";
  struct Case {
    const char* name;
    std::string text;
    // How many records must survive. With 1, the bad line is skipped and the good one beside it
    // still counts; the cases with 0 lack a usable heading or a complete record line.
    size_t records;
  } cases[] = {
      {"a good record", heading + good, 1},
      {"no heading", good, 0},
      {"another heading", "drusel places 2\n" + good, 0},
      {"empty", "", 0},
      {"binary", std::string("\0\xFF\x01\n", 4) + good, 0},
      {"a line without its newline", heading + "/good 10 20 30 0 0 Main:0:0", 0},
      {"a relative path", heading + "good 10 20 30 0 0 Main:0:0\n" + good, 1},
      {"a negative size", heading + "/bad -1 20 30 0 0 Main:0:0\n" + good, 1},
      {"nanoseconds past a second", heading + "/bad 1 2 1000000000 0 0 Main:0:0\n" + good, 1},
      {"a count past the history", heading + "/bad 1 2 3 21 0 Main:0:0\n" + good, 1},
      {"fewer views than counted", heading + "/bad 1 2 3 1 0 Main:0:0\n" + good, 1},
      {"more views than counted", heading + "/bad 1 2 3 0 0 Main:0:0 A:0:0\n" + good, 1},
      {"a view without its link", heading + "/bad 1 2 3 0 0 Main:0\n" + good, 1},
      {"a link past the link table", heading + "/bad 1 2 3 0 0 Main:0:918\n" + good, 1},
      {"a number with a sign", heading + "/bad +1 2 3 0 0 Main:0:0\n" + good, 1},
      {"a bad escape", heading + "/b%4 1 2 3 0 0 Main:0:0\n" + good, 1},
      {"an escaped NUL", heading + "/b%00 1 2 3 0 0 Main:0:0\n" + good, 1},
      {"an empty node name", heading + "/bad 1 2 3 0 0 :0:0\n" + good, 1},
      {"two blanks", heading + "/bad  1 2 3 0 0 Main:0:0\n" + good, 1},
      {"the same path again", heading + good + "/good 1 1 1 0 0 Other:0:0\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PlaceRecord> records = ParsePlaces(c.text);
    // Stops the test on a wrong count, before records[0] could be read from an empty vector.
    ASSERT_EQ(records.size(), c.records);
    if (c.records == 1) {
      EXPECT_EQ(records[0].document.path, "/good");
      // For the path given twice this shows that the first line wins, since the second names the
      // node Other.
      EXPECT_EQ(records[0].place.current.node, "Main");
    }
  }
}

// A lock that cannot be had (a folder or a link in its place, a run that holds it past the
// wait) is told in one line, and the run's own place is kept all the same.
TEST_F(StateFolderTest, APlaceIsKeptWithoutALockThatCannotBeHadAndSaysSo) {
  // This first save makes the folder, in which the cases then put something in the lock's place.
  ASSERT_EQ(SavePlace(folder_, Record("/a")), std::nullopt);
  const fs::path lock = fs::path(folder_) / "places.lock";
  const struct {
    const char* what;
    std::function<void()> block;
    const char* reason;
  } cases[] = {
      {"a folder",
       [&] {
         fs::remove(lock);
         fs::create_directory(lock);
       },
       "(Is a directory)"},
      {"a link",
       [&] {
         // fs::remove also deletes an empty folder, so this clears what the case before left; the
         // cases depend on running in this order.
         fs::remove(lock);
         // The target does not exist. The expected reason is the system's text for ELOOP, which
         // comes from refusing to follow a link, not from a long chain of them.
         fs::create_symlink(root_ / "elsewhere", lock);
       },
       "(Too many levels of symbolic links)"},
  };
  int saved = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.block();
    const std::string document = "/doc" + std::to_string(++saved);
    // A returned failure does not mean here that nothing was saved: the note comes back although
    // the record is written, as the read below confirms.
    const MaybeFailure note = SavePlace(folder_, Record(document));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->reason, "the place was kept without its lock, " + lock.string() + " " +
                                c.reason +
                                ": a run that ended at the same time may have lost its place");
    const std::vector<PlaceRecord> records = ReadPlaces(folder_);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].document.path, document);
  }
  // The record of /a and one from each case: saving without the lock still keeps the earlier
  // records.
  EXPECT_EQ(ReadPlaces(folder_).size(), 3u);
}

TEST(StateFolderChoice, XdgStateHomeWhenAbsoluteElseHome) {
  EXPECT_EQ(StateFolder("/s", "/h"), "/s/drusel");
  // A relative XDG_STATE_HOME counts as unset, so the choice falls to HOME with .local/state
  // added.
  EXPECT_EQ(StateFolder("relative", "/h"), "/h/.local/state/drusel");
  EXPECT_EQ(StateFolder("", "/h"), "/h/.local/state/drusel");
  EXPECT_EQ(StateFolder(nullptr, "/h"), "/h/.local/state/drusel");
  EXPECT_EQ(StateFolder(nullptr, nullptr), std::nullopt);
  // HOME must be absolute too; otherwise the folder would depend on the directory the program was
  // started in.
  EXPECT_EQ(StateFolder("", "h"), std::nullopt);
}

TEST_F(StateFolderTest, TheFolderIsMadePrivateAndTheFileReplacedWhole) {
  ASSERT_EQ(SavePlace(folder_, Record("/a")), std::nullopt);
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  // SetUp makes only the root, so this level is also SavePlace's work and must be closed to other
  // users as well.
  EXPECT_EQ(fs::status(root_ / "state").permissions() & fs::perms::all, fs::perms::owner_all);
  const fs::path file = fs::path(folder_) / kPlacesFileName;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // The same document's record is replaced and goes first; the others follow, newest first.
  ASSERT_EQ(SavePlace(folder_, Record("/b")), std::nullopt);
  ASSERT_EQ(SavePlace(folder_, Record("/a", "Other")), std::nullopt);
  const std::vector<PlaceRecord> records = ReadPlaces(folder_);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].document.path, "/a");
  EXPECT_EQ(records[0].place.current.node, "Other");
  EXPECT_EQ(records[1].document.path, "/b");
  // Nothing but the file and its lock is left in the folder.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_TRUE(entry.path().filename() == kPlacesFileName ||
                entry.path().filename() == "places.lock")
        << entry.path();
    ++entries;
  }
  // Names in a folder are unique, so two entries that both pass the check above must be the file
  // and its lock, with no temporary file left.
  EXPECT_EQ(entries, 2u);
}

TEST_F(StateFolderTest, AtMostAHundredDocumentsTheOldestDropped) {
  std::vector<PlaceRecord> records;
  for (int i = 0; i < 100; ++i) records.push_back(Record("/doc" + std::to_string(i)));
  fs::create_directories(folder_);
  // Writes a full file at once instead of saving a hundred times. Records stand newest first, so
  // /doc99 is the oldest; saving /new would make 101, /doc99 is dropped and /doc98 becomes the
  // last.
  WriteFile(fs::path(folder_) / kPlacesFileName, FormatPlaces(records));
  ASSERT_EQ(SavePlace(folder_, Record("/new")), std::nullopt);
  const std::vector<PlaceRecord> kept = ReadPlaces(folder_);
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept.front().document.path, "/new");
  EXPECT_EQ(kept.back().document.path, "/doc98");
}

TEST_F(StateFolderTest, ASymlinkInTheFilesPlaceIsReplacedNeverFollowed) {
  fs::create_directories(folder_);
  const fs::path target = root_ / "target";
  // The target holds a valid record, so a reader that followed the link would return /t instead of
  // nothing.
  WriteFile(target, "drusel places 1\n/t 1 2 3 0 0 T:0:0\n");
  fs::create_symlink(target, fs::path(folder_) / kPlacesFileName);
  EXPECT_TRUE(ReadPlaces(folder_).empty());
  ASSERT_EQ(SavePlace(folder_, Record("/a")), std::nullopt);
  // The target's bytes must be unchanged: a save that wrote through the link would have put /a
  // here.
  EXPECT_EQ(ReadFile(target), "drusel places 1\n/t 1 2 3 0 0 T:0:0\n");
  EXPECT_FALSE(fs::is_symlink(fs::path(folder_) / kPlacesFileName));
  ASSERT_EQ(ReadPlaces(folder_).size(), 1u);
}

TEST_F(StateFolderTest, GarbageAndFoldersInTheFilesPlaceAreIgnoredAndReplaced) {
  fs::create_directories(folder_);
  const fs::path file = fs::path(folder_) / kPlacesFileName;
  WriteFile(file, std::string(1000, '\xFF'));
  EXPECT_TRUE(ReadPlaces(folder_).empty());
  ASSERT_EQ(SavePlace(folder_, Record("/a")), std::nullopt);
  EXPECT_EQ(ReadPlaces(folder_).size(), 1u);

  // Larger than any file of ours: ignored whole.
  WriteFile(file, FormatPlaces({Record("/big")}) + std::string(kPlacesFileLimit, '\n'));
  // The file starts with a valid heading and record and exceeds the limit by their length. Cutting
  // it at the limit would still show /big, so the empty result means that size alone rules it out.
  EXPECT_TRUE(ReadPlaces(folder_).empty());
}

TEST_F(StateFolderTest, AStaleTemporaryFileIsRemovedAndAFreshOneKept) {
  fs::create_directories(folder_);
  const fs::path stale = fs::path(folder_) / "places.99999-0.tmp";
  const fs::path fresh = fs::path(folder_) / "places.99998-0.tmp";
  WriteFile(stale, "drusel places 1\n/half");
  WriteFile(fresh, "drusel places 1\n/half");
  // Only age separates the two files. A fresh one may belong to another run that is still writing,
  // so removing it could cost that run its place.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_EQ(SavePlace(folder_, Record("/a")), std::nullopt);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
}

TEST_F(StateFolderTest, AFolderThatCannotBeMadeSaysWhatFailed) {
  // A plain file where a folder is needed makes the call fail for every user, root included, which
  // missing write permission would not.
  WriteFile(root_ / "file", "");
  const std::string under = (root_ / "file" / "drusel").string();
  const MaybeFailure failed = SavePlace(under, Record("/a"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, FailureKind::kPlaceNotKept);
  EXPECT_EQ(failed->reason,
            "the place was not kept: cannot make the folder " + under + " (Not a directory)");

  PlaceKeeper nowhere(std::nullopt);
  nowhere.Opening("/", false);
  EXPECT_EQ(nowhere.Save(), std::nullopt);  // nothing ended: nothing to keep
  // Once a view has been handed over there is something to lose, so the same Save that was silent
  // above must now report the missing folder.
  nowhere.Ended({{"Main", 0, 0}, {}, {}});
  const MaybeFailure unkept = nowhere.Save();
  ASSERT_TRUE(unkept);
  EXPECT_EQ(unkept->reason,
            "the place was not kept: neither XDG_STATE_HOME nor HOME names a folder");
}

// Runs the keeper through its order of calls: Opening takes the document and whether to look for a
// place, Found gives the match or null, Ended hands over the last view, and Save writes it.
TEST_F(StateFolderTest, APlaceCountsOnlyForTheDocumentAsItWas) {
  const fs::path document = root_ / "doc";
  WriteFile(document, "@node Main\n@endnode\n");
  PlaceKeeper first(folder_);
  first.Opening(document.c_str(), true);
  EXPECT_EQ(first.Found(), nullptr);
  first.Ended({{"Main", 0, 0}, {}, {}});
  ASSERT_EQ(first.Save(), std::nullopt);

  // Found through another path to the same file.
  PlaceKeeper second(folder_);
  // The extra "." makes the path text differ from the saved one, so a match needs more than
  // comparing the strings as given.
  second.Opening((root_ / "." / "doc").c_str(), true);
  ASSERT_NE(second.Found(), nullptr);
  EXPECT_EQ(second.Found()->current.node, "Main");

  // Not looked for with a node named; not found once the file changed.
  PlaceKeeper named(folder_);
  // The file still holds a matching place, as the second keeper showed, so the null result comes
  // from the false flag alone.
  named.Opening(document.c_str(), false);
  EXPECT_EQ(named.Found(), nullptr);
  // Size and bytes stay the same; one second more on the modification time is enough to make the
  // kept place no longer count.
  fs::last_write_time(document, fs::last_write_time(document) + std::chrono::seconds(1));
  PlaceKeeper changed(folder_);
  changed.Opening(document.c_str(), true);
  EXPECT_EQ(changed.Found(), nullptr);
}

}  // namespace
}  // namespace drusel
