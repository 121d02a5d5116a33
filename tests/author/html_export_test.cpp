#include "author/html_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "author/page_file_name.h"
#include "support/author_files.h"
#include "support/worked_example.h"

namespace drusel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedFile;
using testing::TempDocument;

// A folder of its own for the export, removed afterwards.
class ExportFolder {
 public:
  ExportFolder() {
    char folder[] = "/tmp/drusel-html-XXXXXX";
    root_ = mkdtemp(folder);
  }
  ~ExportFolder() { fs::remove_all(root_); }
  ExportFolder(const ExportFolder&) = delete;
  ExportFolder& operator=(const ExportFolder&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Out() const { return root_ / "out"; }

  std::set<std::string> Files(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  fs::path root_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  int status;
  std::string err;
};

Outcome Html(const char* document, const fs::path& folder) {
  CapturedFile err;
  const int status = RunHtml(document, folder.c_str(), err.Get());
  return {status, err.Text()};
}

TEST(HtmlExportTest, WritesEveryPageAndLeavesOtherFilesAlone) {
  TempDocument document(testing::kWorkedExample);
  ExportFolder folder;
  fs::create_directory(folder.Out());
  std::ofstream(folder.Out() / "notes.txt") << "mine";
  std::ofstream(folder.Out() / "~~Help.html") << "an old page";

  const Outcome run = Html(document.Path(), folder.Out());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // No temporary file is left; the old page is replaced; what drusel did not name stays.
  EXPECT_EQ(folder.Files(folder.Out()),
            (std::set<std::string>{"notes.txt", "~~Main.html", "~~Help.html", "drusel.css",
                                   "index.html"}));
  EXPECT_EQ(ReadFile(folder.Out() / "notes.txt"), "mine");
  EXPECT_NE(ReadFile(folder.Out() / "~~Help.html").find("Help text."), std::string::npos);
  EXPECT_NE(ReadFile(folder.Out() / "index.html").find("href=\"~~Main.html\""), std::string::npos);
  struct stat info;
  ASSERT_EQ(stat((folder.Out() / "~~Main.html").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0444, 0444u) << "pages are for a web server to read";
}

// Hostile node names each get a file of their own inside the folder; a file of the folder
// that is a link to somewhere else is replaced, never written through.
TEST(HtmlExportTest, NothingIsWrittenOutsideTheFolder) {
  const std::string names[] = {"..",
                               "../up",
                               "/etc/passwd",
                               "a\x01"
                               "b",
                               std::string(49, '~'),
                               "Main",
                               "main",
                               "MAIN",
                               "index",
                               "con",
                               "a b"};
  std::string text;
  for (const std::string& name : names)
    text += "@node " + name + "\nText of " + name + "\n@endnode\n";
  text += "@node\nThe node with no name.\n@endnode\n";
  TempDocument document(text);
  ExportFolder folder;
  fs::create_directory(folder.Out());
  const fs::path outside = folder.Root() / "outside.html";
  std::ofstream(outside) << "outside";
  fs::create_symlink(outside, folder.Out() / "~~Main.html");

  const Outcome run = Html(document.Path(), folder.Out());
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> expected = {"drusel.css", "index.html", PageFileName("")};
  for (const std::string& name : names) {
    // Names are single words: "a b" is the node "a".
    expected.insert(PageFileName(name == "a b" ? "a" : name));
  }
  EXPECT_EQ(folder.Files(folder.Out()), expected);
  EXPECT_EQ(folder.Files(folder.Root()), (std::set<std::string>{"out", "outside.html"}));
  EXPECT_EQ(ReadFile(outside), "outside");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.Out() / "~~Main.html")));
  EXPECT_NE(ReadFile(folder.Out() / PageFileName("../up")).find("Text of ../up"),
            std::string::npos);
}

TEST(HtmlExportTest, FolderThatCannotBeMadeOrWritten) {
  TempDocument document(testing::kWorkedExample);
  ExportFolder folder;
  {
    const fs::path missingParent = folder.Root() / "no" / "out";
    const Outcome run = Html(document.Path(), missingParent);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "drusel: cannot make the folder " + missingParent.string() +
                           ": No such file or directory\n");
  }
  {
    const fs::path file = folder.Root() / "file";
    std::ofstream(file) << "x";
    const Outcome run = Html(document.Path(), file);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "drusel: cannot open the folder " + file.string() + ": Not a directory\n");
  }
  {
    // A folder where a page must go: that page fails, and the export stops there.
    fs::create_directories(folder.Out() / "~~Main.html");
    const Outcome run = Html(document.Path(), folder.Out());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "drusel: cannot write " + folder.Out().string() + "/~~Main.html: Is a directory\n");
    EXPECT_EQ(folder.Files(folder.Out()), std::set<std::string>{"~~Main.html"});
  }
  {
    // Control bytes in the folder's name are not sent to the terminal.
    const Outcome run = Html(document.Path(), folder.Root() / "no\x1b[2J" / "out");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  }
}

TEST(HtmlExportTest, DocumentThatCannotBeLoadedWritesNothing) {
  ExportFolder folder;
  TempDocument document(testing::kWorkedExample);
  const std::string missing = document.Missing();
  const Outcome open = Html(missing.c_str(), folder.Out());
  EXPECT_EQ(open.status, 2);
  EXPECT_EQ(open.err, "drusel: cannot open " + missing + "\n");

  std::string nodes;
  for (int i = 0; i < 418; ++i) nodes += "@node N" + std::to_string(i) + "\n@endnode\n";
  TempDocument tooMany(nodes);
  const Outcome full = Html(tooMany.Path(), folder.Out());
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "drusel: " + std::string(tooMany.Path()) +
                          ":835: more than 417 nodes: the browser refuses this document (\"Out "
                          "of Node memory..\"); no page is written\n");

  std::string links = "@node Main\n";
  for (int i = 0; i < 918; ++i) links += "@{\"a\" link Main}\n";
  TempDocument tooManyLinks(links);
  const Outcome linksFull = Html(tooManyLinks.Path(), folder.Out());
  EXPECT_EQ(linksFull.status, 1);
  EXPECT_NE(linksFull.err.find(":919: more than 917 links"), std::string::npos) << linksFull.err;

  EXPECT_FALSE(fs::exists(folder.Out()));
}

}  // namespace
}  // namespace drusel
