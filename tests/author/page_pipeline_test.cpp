#include "author/page_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "author/html_export.h"
#include "author/web_pages.h"
#include "page/exit_status.h"
#include "support/author_files.h"
#include "support/load_text.h"

namespace drusel {
namespace {

namespace fs = std::filesystem;

// Sets the hook for the test's length: no queue of the pipeline can grow.
class QueuesCannotGrow {
 public:
  QueuesCannotGrow() { PagePipeline::queuesCannotGrowForTest = true; }
  ~QueuesCannotGrow() { PagePipeline::queuesCannotGrowForTest = false; }
  QueuesCannotGrow(const QueuesCannotGrow&) = delete;
  QueuesCannotGrow& operator=(const QueuesCannotGrow&) = delete;
};

// What call gives; a writer that still waits after a long time ends the tests with a failure
// rather than a wait without end.
template <typename Call>
auto Within(Call call, const char* what) {
  auto result = std::async(std::launch::async, call);
  if (result.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
    std::fprintf(stderr, "FAILED: the writer still waits (%s)\n", what);
    std::_Exit(1);
  }
  return result.get();
}

PagePipeline::Piece NextWithin(PagePipeline& pipeline, size_t page) {
  return Within([&] { return pipeline.Next(page); }, "the next piece");
}

// A worker's failure reaches the writer while its queue cannot take one more piece: the
// failure of a page that cannot be begun with its message, memory that ran out in the
// middle of a page as what was thrown. The pages that the worker did not make leave no file.
TEST(PagePipelineTest, AWorkersFailureReachesTheWriterWhenTheQueueCannotGrow) {
  auto loaded = testing::LoadText(
      "@node Main\nfirst page\n@endnode\n@node Two\nsecond\n@endnode\n@node Three\nthird\n");
  const WebPages pages(loaded->document);
  ASSERT_EQ(pages.Pages().size(), 3u);
  for (const bool slotsFull : {true, false}) {
    SCOPED_TRACE(slotsFull ? "no file can be begun" : "the pieces cannot be stored");
    char made[] = "/tmp/drusel-pipeline-XXXXXX";
    const fs::path root = mkdtemp(made);
    {
      std::string why;
      std::optional<OutputFolder> folder = OutputFolder::Open(root.c_str(), &why);
      ASSERT_TRUE(folder) << why;
      std::vector<OutputFolder::File> held;
      while (slotsFull) {
        std::optional<OutputFolder::File> file = folder->Begin("held.html", &why);
        if (!file) break;
        held.push_back(std::move(*file));
      }
      const QueuesCannotGrow cannotGrow;
      PagePipeline pipeline(pages, *folder, 2);
      ASSERT_TRUE(pipeline.Started());
      PagePipeline::Piece piece = NextWithin(pipeline, 0);
      ASSERT_EQ(piece.kind, PagePipeline::Piece::Kind::kFailed);
      if (slotsFull) {
        EXPECT_EQ(piece.why, "cannot write " + folder->PathOf(pages.PageName(pages.Pages()[0])) +
                                 ": Too many open files");
        EXPECT_FALSE(piece.failure);
      } else {
        ASSERT_TRUE(piece.failure);
        EXPECT_THROW(std::rethrow_exception(piece.failure), std::bad_alloc);
      }
      // The other worker's failure comes for its own first page.
      EXPECT_EQ(NextWithin(pipeline, 1).kind, PagePipeline::Piece::Kind::kFailed);
    }
    EXPECT_TRUE(fs::is_empty(root));
    fs::remove_all(root);
  }
}

// The export ends with the worker's failure rather than waiting for its pieces: memory that
// ran out while its queue could not grow, and the files it wrote before.
TEST(PagePipelineTest, TheExportEndsWithTheWorkersFailure) {
  auto loaded =
      testing::LoadText("@node Main\nfirst\n@endnode\n@node Two\nsecond\n@endnode\n@node Three\n");
  char made[] = "/tmp/drusel-pipeline-XXXXXX";
  const fs::path root = mkdtemp(made);
  const fs::path out = root / "out";
  testing::CapturedFile err;
  int status = 0;
  {
    const QueuesCannotGrow cannotGrow;
    status = Within([&] { return ExportHtml(loaded->document, out.c_str(), err.Get(), "en", 2); },
                    "the export");
  }
  EXPECT_EQ(status, exit_status::kOutOfMemory);
  EXPECT_EQ(err.Text(), "drusel: out of memory while writing " + out.string() +
                            "/n_~~Main.html\ndrusel: the export stopped part-way; written: "
                            "drusel.css; not written: the pages of all 3 nodes, single_page.html, "
                            "the word index, all_nodes.html, .nojekyll and index.html\n");
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) {
    files.insert(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::set<std::string>{"drusel.css"});
  fs::remove_all(root);
}

}  // namespace
}  // namespace drusel
