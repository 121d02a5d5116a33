#include "author/output_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace drusel {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    char folder[] = "/tmp/drusel-folder-XXXXXX";
    root_ = mkdtemp(folder);
  }
  ~Folder() { fs::remove_all(root_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& Root() const { return root_; }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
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

// Fills a file with `rows` rows, a boundary after each, calling during() halfway.
auto Rows(int rows, const std::function<void()>& during = {}) {
  return [rows, during](HtmlSink& out) {
    for (int i = 0; i < rows; ++i) {
      out.text += "row " + std::to_string(i) + " of the file\n";
      if (i == rows / 2 && during) during();
      out.Boundary();
    }
  };
}

TEST(OutputFolderTest, FilesAreWrittenWholeAsTheyAreMade) {
  Folder folder;
  std::string why;
  std::optional<OutputFolder> out = OutputFolder::Open(folder.Root().c_str(), &why);
  ASSERT_TRUE(out) << why;
  std::ofstream(folder.Root() / "page.html") << "old";
  // Halfway through, the bytes made so far are already in the temporary file.
  uintmax_t halfway = 0;
  ASSERT_TRUE(out->Write("page.html",
                         Rows(20000,
                              [&] {
                                for (const auto& entry : fs::directory_iterator(folder.Root())) {
                                  if (entry.path().filename().string().starts_with(".drusel-")) {
                                    halfway = entry.file_size();
                                  }
                                }
                              }),
                         &why))
      << why;
  EXPECT_GT(halfway, 100000u);
  const std::string page = ReadFile(folder.Root() / "page.html");
  EXPECT_TRUE(page.starts_with("row 0 of the file\n"));
  EXPECT_TRUE(page.ends_with("row 19999 of the file\n"));
  EXPECT_EQ(folder.Files(), std::set<std::string>{"page.html"});

  // Memory that runs out while a file is made: the exception goes on, the old file stays.
  EXPECT_THROW(out->Write("page.html", Rows(20000, [] { throw std::bad_alloc(); }), &why),
               std::bad_alloc);
  EXPECT_EQ(folder.Files(), std::set<std::string>{"page.html"});
  EXPECT_TRUE(ReadFile(folder.Root() / "page.html").ends_with("row 19999 of the file\n"));
}

// Runs body in a child process and returns how the child ended.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// A folder that can be written and searched but not read takes the files all the same. Run
// by a user who is not root, to whom the folder's mode applies.
TEST(OutputFolderTest, FolderThatCannotBeRead) {
  Folder folder;
  fs::permissions(folder.Root(), fs::perms(0333));
  const int status = InChild([&] {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 10;
    if (access(folder.Root().c_str(), R_OK) == 0) return 11;  // the mode must apply
    std::string why;
    std::optional<OutputFolder> out = OutputFolder::Open(folder.Root().c_str(), &why);
    if (!out) return 12;
    return out->Write("a.html", "text", &why) ? 0 : 13;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  fs::permissions(folder.Root(), fs::perms(0700));
  EXPECT_EQ(ReadFile(folder.Root() / "a.html"), "text");
}

// Every signal that ends the process, arriving while a file is half written, takes its
// temporary file with it, and the process ends of that signal as it would have.
TEST(OutputFolderTest, AnEndingSignalLeavesNoTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                     SIGPROF, SIGPIPE, SIGXCPU, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    Folder folder;
    const int status = InChild([&] {
      std::string why;
      std::optional<OutputFolder> out = OutputFolder::Open(folder.Root().c_str(), &why);
      if (!out) return 10;
      out->Write("page.html", Rows(1000, [signal] { kill(getpid(), signal); }), &why);
      return 11;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << ": status " << status;
    EXPECT_EQ(folder.Files(), std::set<std::string>{}) << strsignal(signal);
  }
}

// Files written by other threads at the same time, which hold every signal, go too: the
// handler runs in the thread that opened the folder and removes the files of all of them,
// also those begun and renamed while it runs.
TEST(OutputFolderTest, AnEndingSignalTakesTheFilesOfEveryThread) {
  Folder folder;
  const int status = InChild([&] {
    std::string why;
    std::optional<OutputFolder> out = OutputFolder::Open(folder.Root().c_str(), &why);
    if (!out) return 10;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::atomic<int> begun{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        // Each thread writes one file after the other; one of them at a time is half written.
        for (int file = 0;; ++file) {
          std::string name = "t" + std::to_string(t) + "-" + std::to_string(file % 3) + ".html";
          std::string failed;
          out->Write(name, Rows(200, [&] { ++begun; }), &failed);
        }
      });
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    while (begun < 100) sched_yield();
    kill(getpid(), SIGTERM);
    for (;;) pause();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  for (const std::string& name : folder.Files()) {
    EXPECT_FALSE(name.starts_with(".")) << name;  // only whole files, renamed into place
  }
}

// One that was ignored before stays ignored; once the folder is closed, the handlers that
// were there before are back.
TEST(OutputFolderTest, SignalsIgnoredBeforeStayIgnoredAndHandlersComeBack) {
  Folder folder;
  const int status = InChild([&] {
    std::signal(SIGUSR1, SIG_IGN);
    std::string why;
    {
      std::optional<OutputFolder> out = OutputFolder::Open(folder.Root().c_str(), &why);
      if (!out) return 10;
      if (!out->Write("page.html", Rows(1000, [] { kill(getpid(), SIGUSR1); }), &why)) return 11;
    }
    struct sigaction now;
    sigaction(SIGUSR2, nullptr, &now);
    if (now.sa_handler != SIG_DFL) return 12;
    sigaction(SIGXFSZ, nullptr, &now);
    if (now.sa_handler != SIG_DFL) return 13;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder.Files(), std::set<std::string>{"page.html"});
}

// A file-size limit is a write that fails: "File too large", the old file as it was.
TEST(OutputFolderTest, FileSizeLimitIsAWriteError) {
  Folder folder;
  std::ofstream(folder.Root() / "page.html") << "old";
  const std::string expected =
      "cannot write " + folder.Root().string() + "/page.html: File too large";
  const int status = InChild([&] {
    const rlimit limit{100000, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    std::string why;
    std::optional<OutputFolder> out = OutputFolder::Open(folder.Root().c_str(), &why);
    if (!out) return 11;
    if (out->Write("page.html", Rows(20000), &why)) return 12;
    return why == expected ? 0 : 13;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder.Files(), std::set<std::string>{"page.html"});
  EXPECT_EQ(ReadFile(folder.Root() / "page.html"), "old");
}

}  // namespace
}  // namespace drusel
