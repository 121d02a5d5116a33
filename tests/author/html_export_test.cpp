/*
 * Exports documents to HTML in fresh folders and checks what is in the folder afterwards: which
 * files exist, what they hold, and what is said when the export fails. ExportFolder supplies a
 * temporary root with an "out" path inside it, so a test can also see whether anything was written
 * beside the target folder. Failures are provoked with real obstacles on disk, such as a directory
 * that bears the name of a page. Further tests cover the clearing of temporary files left by ended
 * processes, the language tag, and equal results for any tested number of workers.
 */
#include "author/html_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "author/page_file_name.h"
#include "author/stale_temporaries.h"
#include "support/author_files.h"
#include "support/load_text.h"
#include "support/worked_example.h"

namespace drusel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedFile;
using testing::TempDocument;

// A folder of its own for the export, removed afterwards.
class ExportFolder {
 public:
  // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a literal.
  // It also creates the folder, under a name not in use, so tests that run at the same time do not
  // meet.
  ExportFolder() {
    char folder[] = "/tmp/drusel-html-XXXXXX";
    root_ = mkdtemp(folder);
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the links that a test
  // plants do no harm here.
  ~ExportFolder() { fs::remove_all(root_); }
  // A copy would delete the same folder in its own destructor while the first object still uses
  // it.
  ExportFolder(const ExportFolder&) = delete;
  ExportFolder& operator=(const ExportFolder&) = delete;

  const fs::path& Root() const { return root_; }
  // Only a path: the folder does not exist until a test or the export makes it. Tests use this to
  // see whether a failed export left it unmade.
  fs::path Out() const { return root_ / "out"; }

  // Lists one level only, with subfolders and names that begin with a dot included, so a forgotten
  // temporary file would show. A set, because the order of a directory listing is not specified.
  std::set<std::string> Files(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  // Holds "out" and whatever a test places beside it; it belongs to this object and is deleted
  // with it.
  fs::path root_;
};

// Reads bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// test that compares two files should also check that they exist.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The result of one run: its exit status, and all that it wrote to the error output.
struct Outcome {
  int status;
  std::string err;
};

// Leaves out the language argument, so these runs use the default. The error text is fetched only
// after RunHtml has returned and is therefore complete.
Outcome Html(const char* document, const fs::path& folder) {
  CapturedFile err;
  const int status = RunHtml(document, folder.c_str(), err.Get());
  return {status, err.Text()};
}

// The folder starts with a file that the export has no name for and with an old page under a name
// that it does use, to show both sides of the rule about existing files.
TEST(HtmlExportTest, WritesEveryPageAndLeavesOtherFilesAlone) {
  TempDocument document(testing::kWorkedExample);
  ExportFolder folder;
  fs::create_directory(folder.Out());
  std::ofstream(folder.Out() / "notes.txt") << "mine";
  std::ofstream(folder.Out() / "n_~~Help.html") << "an old page";

  const Outcome run = Html(document.Path(), folder.Out());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // No temporary file is left; the old page is replaced; what drusel did not name stays.
  EXPECT_EQ(folder.Files(folder.Out()),
            (std::set<std::string>{"notes.txt", "n_~~Main.html", "n_~~Help.html", "drusel.css",
                                   "index.html", "all_nodes.html", "single_page.html",
                                   "word_index.html", ".nojekyll"}));
  EXPECT_EQ(ReadFile(folder.Out() / "notes.txt"), "mine");
  EXPECT_NE(ReadFile(folder.Out() / "n_~~Help.html").find("Help text."), std::string::npos);
  // The way in is the start node's page; the list of every node has a page of its own.
  EXPECT_EQ(ReadFile(folder.Out() / "index.html"), ReadFile(folder.Out() / "n_~~Main.html"));
  EXPECT_NE(ReadFile(folder.Out() / "all_nodes.html")
                .find("<li><a class=\"light-cyan\" "
                      "href=\"n_~~Help.html\">"),
            std::string::npos);
  EXPECT_NE(ReadFile(folder.Out() / "word_index.html").find("<dt>help</dt>"), std::string::npos);
  EXPECT_NE(ReadFile(folder.Out() / "single_page.html").find("<section id=\"n_~~Help\">"),
            std::string::npos);
  struct stat info;
  ASSERT_EQ(stat((folder.Out() / "n_~~Main.html").c_str(), &info), 0);
  // The mask keeps the read bits of owner, group and others, and all three must be set: a page
  // that only its owner may read would fail.
  EXPECT_EQ(info.st_mode & 0444, 0444u) << "pages are for a web server to read";
}

// The number of a process that has ended.
long EndedProcess() {
  // The child leaves through _exit, which skips the exit handlers and the flushing of buffers that
  // it inherited from the test program. The waitpid matters as well: until it is reaped, an ended
  // child still holds its number and could pass for a running process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(HtmlExportTest, TheNamesOfTemporaryFiles) {
  // An accepted name has a process number other than 0, a hyphen, a further part that is not empty
  // and has no slash, and ".tmp" at the very end. The number stops at the first hyphen after it,
  // so ".drusel-7-a1-b.tmp" gives 7. As 0 is never accepted, the table can use it for "no".
  const struct {
    const char* name;
    long process;  // 0: not a temporary file of an export
  } kCases[] = {
      {".drusel-123-0.tmp", 123}, {".drusel-42-17.tmp", 42}, {".drusel-7-a1-b.tmp", 7},
      {".drusel--0.tmp", 0},      {".drusel-12.tmp", 0},     {".drusel-12-.tmp", 0},
      {".drusel-x-1.tmp", 0},     {"drusel-12-1.tmp", 0},    {".drusel-12-1.tmp~", 0},
      {".drusel-12-1/.tmp", 0},   {".drusel-0-1.tmp", 0},    {".drusel-12-1.html", 0},
  };
  for (const auto& c : kCases) {
    long process = 0;
    EXPECT_EQ(IsExportTemporary(c.name, &process), c.process != 0) << c.name;
    // The number is compared for accepted names only; what a refusal leaves in the variable is not
    // laid down.
    if (c.process != 0) {
      EXPECT_EQ(process, c.process) << c.name;
    }
  }
}

// An export killed beyond its handlers leaves its temporary files; the next export into the
// folder removes those of ended processes, and no other file.
TEST(HtmlExportTest, RemovesTheTemporaryFilesOfEndedExports) {
  TempDocument document(testing::kWorkedExample);
  ExportFolder folder;
  fs::create_directory(folder.Out());
  const std::string ended = ".drusel-" + std::to_string(EndedProcess()) + "-3.tmp";
  // The export runs inside this test process, so the parent's number serves as that of another
  // process which is still running.
  const std::string running = ".drusel-" + std::to_string(getppid()) + "-3.tmp";
  // The third name has the right beginning and end but no process number, so it counts as a user's
  // file and must stay.
  for (const std::string& name : {ended, running, std::string(".drusel-notes.tmp")}) {
    std::ofstream(folder.Out() / name) << "left";
  }
  const Outcome run = Html(document.Path(), folder.Out());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::set<std::string> files = folder.Files(folder.Out());
  EXPECT_FALSE(files.contains(ended));
  EXPECT_TRUE(files.contains(running));
  EXPECT_TRUE(files.contains(".drusel-notes.tmp"));
  EXPECT_TRUE(files.contains("index.html"));
}

// Hostile node names each get a file of their own inside the folder; a file of the folder
// that is a link to somewhere else is replaced, never written through.
TEST(HtmlExportTest, NothingIsWrittenOutsideTheFolder) {
  // The literal with the control byte is split because a hex escape takes in every hex digit after
  // it, and "\x01b" would be one byte. 49 characters are the most that a node name holds, and the
  // three spellings of "Main" differ in case alone.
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
  // A directive without a name still makes a node, whose name is empty; its page is the
  // PageFileName("") in the expected set.
  text += "@node\nThe node with no name.\n@endnode\n";
  TempDocument document(text);
  ExportFolder folder;
  fs::create_directory(folder.Out());
  const fs::path outside = folder.Root() / "outside.html";
  std::ofstream(outside) << "outside";
  // Stands where the page of "Main" must go. Opening that name for writing would follow the link
  // and overwrite the file outside.
  fs::create_symlink(outside, folder.Out() / "n_~~Main.html");

  const Outcome run = Html(document.Path(), folder.Out());
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> expected = {"drusel.css",      "index.html",       "all_nodes.html",
                                    "word_index.html", "single_page.html", ".nojekyll",
                                    PageFileName("")};
  for (const std::string& name : names) {
    // Names are single words: "a b" is the node "a".
    expected.insert(PageFileName(name == "a b" ? "a" : name));
  }
  EXPECT_EQ(folder.Files(folder.Out()), expected);
  // Looks one level up: had "../up" been used as a path, a new entry would stand here beside
  // "out".
  EXPECT_EQ(folder.Files(folder.Root()), (std::set<std::string>{"out", "outside.html"}));
  EXPECT_EQ(ReadFile(outside), "outside");
  // symlink_status looks at the entry itself. Plain status would follow a link and report a
  // regular file even if the link were still there.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.Out() / "n_~~Main.html")));
  EXPECT_NE(ReadFile(folder.Out() / PageFileName("../up")).find("Text of ../up"),
            std::string::npos);
}

// Each block meets a different obstacle, and each ends with status 2 and a message that names the
// path and the system's reason.
TEST(HtmlExportTest, FolderThatCannotBeMadeOrWritten) {
  TempDocument document(testing::kWorkedExample);
  ExportFolder folder;
  {
    // The export makes the last folder of the path but not its parents, and "no" does not exist.
    const fs::path missingParent = folder.Root() / "no" / "out";
    const Outcome run = Html(document.Path(), missingParent);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "drusel: cannot make the folder " + missingParent.string() +
                           ": No such file or directory\n");
  }
  {
    // The path exists already but is no folder, so the failure comes when it is opened as one and
    // not when it is made.
    const fs::path file = folder.Root() / "file";
    std::ofstream(file) << "x";
    const Outcome run = Html(document.Path(), file);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "drusel: cannot open the folder " + file.string() + ": Not a directory\n");
  }
  {
    // A folder where the style sheet must go: nothing is written.
    fs::create_directories(folder.Out() / "drusel.css");
    const Outcome run = Html(document.Path(), folder.Out());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "drusel: cannot write " + folder.Out().string() +
                           "/drusel.css: Is a directory\ndrusel: nothing is written\n");
    // Only the obstacle itself is left, so the text meant for the style sheet does not stay behind
    // under a temporary name either.
    EXPECT_EQ(folder.Files(folder.Out()), std::set<std::string>{"drusel.css"});
  }
  {
    // Control bytes in the folder's name are not sent to the terminal.
    const Outcome run = Html(document.Path(), folder.Root() / "no\x1b[2J" / "out");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  }
}

// An export that stops part-way names the file it was writing and says which files it wrote:
// the style sheet first, the pages in document order with the single page beside them, the
// word index, the list of nodes, and index.html only after all the others.
TEST(HtmlExportTest, StopsPartWayAndSaysWhatIsWritten) {
  std::string text = "@node Main \"Welcome\"\nwords here\n@endnode\n";
  for (const char* name : {"Two", "Three", "Four", "Five"}) {
    text += std::string("@node ") + name + "\ntext\n@endnode\n";
  }
  TempDocument document(text);
  // A directory with the name of an output file makes the writing of just that file fail, so each
  // row picks the point at which the export stops. For "n_~~Four.html" the nodes Main, Two and
  // Three are done, which gives "the first 3 of 5" and "the other 2".
  const struct {
    std::string blocked;
    std::set<std::string> written;
    std::string said;
  } kCases[] = {
      {"n_~~Four.html",
       {"drusel.css", "n_~~Main.html", "n_~~Two.html", "n_~~Three.html"},
       "the export stopped part-way; written: drusel.css and the pages of the first 3 of 5 nodes "
       "(\"Main\" to \"Three\"); not written: the pages of the other 2 nodes, single_page.html, "
       "the "
       "word index, all_nodes.html, .nojekyll and index.html"},
      {"n_~~Main.html",
       {"drusel.css"},
       "the export stopped part-way; written: drusel.css; not written: the pages of all 5 nodes, "
       "single_page.html, the word index, all_nodes.html, .nojekyll and index.html"},
      // The single page is written beside the node pages and stands once they all do.
      {"single_page.html",
       {"drusel.css", "n_~~Main.html", "n_~~Two.html", "n_~~Three.html", "n_~~Four.html",
        "n_~~Five.html"},
       "the export stopped part-way; written: drusel.css and the pages of all 5 nodes; not "
       "written: single_page.html, the word index, all_nodes.html, .nojekyll and index.html"},
      {"all_nodes.html",
       {"drusel.css", "n_~~Main.html", "n_~~Two.html", "n_~~Three.html", "n_~~Four.html",
        "n_~~Five.html", "word_index.html", "single_page.html"},
       "the export stopped part-way; written: drusel.css, the pages of all 5 nodes, "
       "single_page.html "
       "and the word index; not written: all_nodes.html, .nojekyll and index.html"},
  };
  for (const auto& c : kCases) {
    // A new folder for each row, since the pages of an earlier row would otherwise count as
    // written in the next.
    ExportFolder folder;
    // Makes "out" as well as the obstacle inside it.
    fs::create_directories(folder.Out() / c.blocked);
    const Outcome run = Html(document.Path(), folder.Out());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "drusel: cannot write " + folder.Out().string() + "/" + c.blocked +
                           ": Is a directory\ndrusel: " + c.said + "\n");
    // The obstacle is an entry of the folder too, so it joins the files expected there.
    std::set<std::string> files = c.written;
    files.insert(c.blocked);
    EXPECT_EQ(folder.Files(folder.Out()), files) << c.blocked;
  }
}

// The pages made by workers beside the writer are the pages made by the writer alone.
TEST(HtmlExportTest, WorkersMakeTheSamePages) {
  std::string text = "@toc N3\n";
  // node % 3 makes the nodes unequal: three are empty, three have 3000 plain lines and three have
  // 6000. Workers can then finish out of document order, which must not show in the result.
  for (int node = 0; node < 9; ++node) {
    text += "@node N" + std::to_string(node) + "\n";
    for (int line = 0; line < 2000 * (node % 3); ++line) {
      text += "line " + std::to_string(line) + " @{b}of@{u} @{\"a link\" link N" +
              std::to_string((node + 1) % 9) + "}\n";
      if (line == 50) break;  // the links stay within the table; the lines go on plain
    }
    for (int line = 0; line < 3000 * (node % 3); ++line) text += "plain line\n";
    text += "@endnode\n";
  }
  auto loaded = testing::LoadText(text);
  ExportFolder folder;
  std::map<std::string, std::string> alone;
  // 0 has to come first, because that run supplies the pages with which the others are compared.
  // Each count writes to a folder of its own, so no file can be carried over from an earlier run.
  for (size_t workers : {0, 1, 3, 8}) {
    const fs::path out = folder.Root() / ("out" + std::to_string(workers));
    CapturedFile err;
    ASSERT_EQ(ExportHtml(loaded->document, out.c_str(), err.Get(), "en", workers), 0) << err.Text();
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.Files(out)) files[name] = ReadFile(out / name);
    if (workers == 0) {
      alone = files;
      // One page for each of the 9 nodes, and 6 files that do not depend on their number: style
      // sheet, index, list of nodes, single page, word index and .nojekyll.
      EXPECT_EQ(files.size(), 9u + 6u);
    } else {
      // Compares names and contents together, byte for byte.
      EXPECT_EQ(files, alone) << workers;
    }
  }
}

TEST(HtmlExportTest, LanguageOfThePages) {
  TempDocument document(testing::kWorkedExample);
  ExportFolder folder;
  CapturedFile err;
  EXPECT_EQ(RunHtml(document.Path(), folder.Out().c_str(), err.Get(), "de-CH"), 0);
  EXPECT_EQ(err.Text(), "");
  for (const char* file :
       {"n_~~Main.html", "index.html", "all_nodes.html", "word_index.html", "single_page.html"}) {
    EXPECT_NE(ReadFile(folder.Out() / file).find("<html lang=\"de-CH\">"), std::string::npos)
        << file;
  }
  // A tag that is none is refused before anything is read or written.
  const fs::path other = folder.Root() / "other";
  // The tag would end the lang attribute and open an element of its own if it were copied into a
  // page, so it is refused for its characters. The folder that was never made shows that the
  // refusal comes first.
  CapturedFile refused;
  EXPECT_EQ(RunHtml(document.Path(), other.c_str(), refused.Get(), "en\"><script>"), 2);
  EXPECT_EQ(refused.Text(),
            "drusel: --lang en\"><script>: not a language tag (letters, digits and hyphens, as "
            "en or pt-BR)\n");
  EXPECT_FALSE(fs::exists(other));
}

// Three documents fail to load, one after the other, and all are aimed at the same folder, so the
// single check at the end covers all three runs.
TEST(HtmlExportTest, DocumentThatCannotBeLoadedWritesNothing) {
  ExportFolder folder;
  TempDocument document(testing::kWorkedExample);
  const std::string missing = document.Missing();
  const Outcome open = Html(missing.c_str(), folder.Out());
  EXPECT_EQ(open.status, 2);
  EXPECT_EQ(open.err, "drusel: cannot open " + missing + ": No such file or directory\n");

  std::string nodes;
  for (int i = 0; i < 418; ++i) nodes += "@node N" + std::to_string(i) + "\n@endnode\n";
  TempDocument tooMany(nodes);
  const Outcome full = Html(tooMany.Path(), folder.Out());
  // Status 1 and not 2: the file could be read, but its contents go beyond what the browser holds.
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

  // Loading comes before the folder is made; in the other order a refused document would leave an
  // empty folder behind.
  EXPECT_FALSE(fs::exists(folder.Out()));
}

}  // namespace
}  // namespace drusel
