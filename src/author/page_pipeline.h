#pragma once
// The node pages of an export made side by side: worker threads make each node's page and
// its section of the single page, in document order, cut into the pieces that a sink hands
// on, and the thread that writes the files takes the pieces of one page after the other.
// Each worker holds at most a few pieces that are not yet taken, so the memory stays bounded
// however long the pages are. The workers take no signal: every signal reaches the thread
// that writes the files and removes its temporary files.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "author/web_pages.h"

namespace drusel {

class PagePipeline {
 public:
  // How many pieces a worker makes ahead of the writer.
  static constexpr size_t kPiecesAhead = 8;

  struct Piece {
    enum class Kind { kPage, kSingle, kEnd, kFailed };
    Kind kind;
    std::string bytes;           // kPage: of the node's page; kSingle: of its section
    std::exception_ptr failure;  // kFailed: what stopped the worker (memory that ran out)
  };

  // The workers that the machine can run beside the writer, at most 4; 0 where it runs one
  // thread at a time.
  static size_t WorkersForThisMachine();

  // Starts the workers over pages.Pages(); with none, or none to be had, Started() is false
  // and the caller makes the pages itself.
  PagePipeline(const WebPages& pages, size_t workers);
  // Stops the workers, also in the middle of a page, and waits for them.
  ~PagePipeline();
  PagePipeline(const PagePipeline&) = delete;
  PagePipeline& operator=(const PagePipeline&) = delete;

  bool Started() const { return !workers_.empty(); }

  // The next piece of the page pages.Pages()[page], whose pieces are taken in order, one
  // page after the other; kEnd after its last.
  Piece Next(size_t page);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> pieces;
  };
  class PieceSink;
  struct Stopped {};

  void Work(size_t worker);
  void Push(Queue& queue, Piece piece);
  void Stop();

  const WebPages& pages_;
  std::vector<std::unique_ptr<Queue>> queues_;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
};

}  // namespace drusel
