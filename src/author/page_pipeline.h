#pragma once
// The node pages of an export made and written side by side: worker threads make each node's
// page and its section of the single page, in document order; each writes its pages into
// temporary files of the folder as the rows are made and hands on the sections, cut into the
// pieces that a sink hands on, and each written page, to the thread that writes the single
// page and renames the pages into place, one page after the other. Each worker holds only a
// bounded part of what it makes ahead of that thread, so the memory stays bounded however
// long the pages are. The workers take no signal: every signal reaches the thread that
// opened the folder, and its handlers remove the temporary files of all the threads.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "author/output_folder.h"
#include "author/web_pages.h"

namespace drusel {

class PagePipeline {
 public:
  // How far a worker goes ahead of the writer: the bytes of the sections it has made that
  // the writer has not taken, and the pages it has written that are not yet renamed.
  static constexpr size_t kBytesAhead = size_t{512} << 10;
  static constexpr size_t kPagesAhead = 8;
  // The most workers, however many are asked for: each holds at most the page it writes and
  // the ones ahead, and the folder has room for the files of all of them.
  static constexpr size_t kMostWorkers = 8;

  struct Piece {
    enum class Kind { kSingle, kEnd, kFailed };
    Kind kind;
    std::string bytes;                       // kSingle: of the node's section
    std::optional<OutputFolder::File> page;  // kEnd: the node's page, written and closed
    std::string why;                         // kFailed: the page could not be written, and why
    std::exception_ptr failure;  // kFailed: what stopped the worker (memory that ran out)
  };

  // The workers that the machine can run beside the writer, at most 4; 0 where it runs one
  // thread at a time.
  static size_t WorkersForThisMachine();

  // Starts the workers over pages.Pages(), writing into folder; with none, or none to be
  // had, Started() is false and the caller makes the pages itself.
  PagePipeline(const WebPages& pages, OutputFolder& folder, size_t workers);
  // Stops the workers, also in the middle of a page, and waits for them; the pages that are
  // not renamed into place go, with their temporary files.
  ~PagePipeline();
  PagePipeline(const PagePipeline&) = delete;
  PagePipeline& operator=(const PagePipeline&) = delete;

  bool Started() const { return !workers_.empty(); }

  // The next piece of the page pages.Pages()[page], whose pieces are taken in order, one
  // page after the other: its section, then kEnd with the page to be committed, or kFailed.
  // A worker's failure always comes, after the pieces it made before it, and its worker
  // makes nothing more.
  Piece Next(size_t page);

  // Tests only, in a build with the test hooks (DRUSEL_TEST_HOOKS; elsewhere it does
  // nothing): while set, no queue grows: every piece a worker hands on fails as memory that
  // has run out, as a piece that cannot be stored would.
  static std::atomic<bool> queuesCannotGrowForTest;

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> pieces;
    size_t bytes = 0;  // of the pieces' sections
    size_t pages = 0;  // the pieces that end a page
    bool workerWaits = false;
    bool writerWaits = false;
    // The worker's failure, which ends its pieces: kept beside them, not among them, so that
    // handing it on takes no memory, which may be what ran out.
    bool failed = false;
    std::string why;
    std::exception_ptr failure;
    bool Full() const;
    bool HalfTaken() const;
  };
  class PieceSink;
  struct Stopped {};

  void Work(size_t worker);
  void Push(Queue& queue, Piece piece);
  static void Fail(Queue& queue, std::string why, std::exception_ptr failure) noexcept;
  void Stop();

  const WebPages& pages_;
  OutputFolder& folder_;
  std::vector<std::unique_ptr<Queue>> queues_;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
};

static_assert(PagePipeline::kMostWorkers * (PagePipeline::kPagesAhead + 1) + 3 <=
                  static_cast<size_t>(OutputFolder::kMostOpenFiles),
              "the folder holds the files of every worker, the writer's and the single page");

}  // namespace drusel
