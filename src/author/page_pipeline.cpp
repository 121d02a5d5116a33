#include "author/page_pipeline.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace drusel {

namespace {
// The most workers that an export takes by itself.
constexpr size_t kMostWorkersByDefault = 4;
}  // namespace

// Hands each piece of a page's section to the worker's queue.
class PagePipeline::PieceSink final : public HtmlSink {
 public:
  PieceSink(PagePipeline& pipeline, Queue& queue) : pipeline_(pipeline), queue_(queue) {}

 protected:
  void Take(std::string_view bytes) override {
    pipeline_.Push(queue_, Piece{Piece::Kind::kSingle, std::string(bytes), {}, {}, nullptr});
  }

 private:
  PagePipeline& pipeline_;
  Queue& queue_;
};

size_t PagePipeline::WorkersForThisMachine() {
  const size_t processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors - 1, kMostWorkersByDefault);
}

PagePipeline::PagePipeline(const WebPages& pages, OutputFolder& folder, size_t workers)
    : pages_(pages), folder_(folder) {
  workers = std::min({workers, pages.Pages().size(), kMostWorkers});
  for (size_t i = 0; i < workers; ++i) queues_.push_back(std::make_unique<Queue>());
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  try {
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back(&PagePipeline::Work, this, i);
  } catch (const std::system_error&) {
    Stop();  // fewer threads than pages are laid out for: the caller makes them all
    queues_.clear();
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

PagePipeline::~PagePipeline() { Stop(); }

void PagePipeline::Stop() {
  stopping_ = true;
  for (const std::unique_ptr<Queue>& queue : queues_) {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->changed.notify_all();
  }
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

// A worker that finds its queue full waits until the writer has taken half of it, and the
// writer wakes it only then, so that a worker is woken once for many pieces, not for each.
bool PagePipeline::Queue::Full() const { return bytes >= kBytesAhead || pages >= kPagesAhead; }

bool PagePipeline::Queue::HalfTaken() const {
  return bytes <= kBytesAhead / 2 && pages <= kPagesAhead / 2;
}

std::atomic<bool> PagePipeline::queuesCannotGrowForTest{false};

void PagePipeline::Push(Queue& queue, Piece piece) {
#ifdef DRUSEL_TEST_HOOKS
  if (queuesCannotGrowForTest.load()) throw std::bad_alloc();
#endif
  std::unique_lock<std::mutex> lock(queue.mutex);
  if (!stopping_ && queue.Full()) {
    queue.workerWaits = true;
    queue.changed.wait(lock, [&] { return stopping_ || queue.HalfTaken(); });
    queue.workerWaits = false;
  }
  if (stopping_) throw Stopped{};
  queue.bytes += piece.bytes.size();
  if (piece.kind != Piece::Kind::kSingle) ++queue.pages;
  queue.pieces.push_back(std::move(piece));
  const bool wake = queue.writerWaits;
  lock.unlock();
  if (wake) queue.changed.notify_all();
}

// Takes no memory: the failure's message and exception are moved into place.
void PagePipeline::Fail(Queue& queue, std::string why, std::exception_ptr failure) noexcept {
  std::unique_lock<std::mutex> lock(queue.mutex);
  queue.failed = true;
  queue.why = std::move(why);
  queue.failure = std::move(failure);
  const bool wake = queue.writerWaits;
  lock.unlock();
  if (wake) queue.changed.notify_all();
}

PagePipeline::Piece PagePipeline::Next(size_t page) {
  Queue& queue = *queues_[page % queues_.size()];
  std::unique_lock<std::mutex> lock(queue.mutex);
  if (queue.pieces.empty()) {
    queue.writerWaits = true;
    queue.changed.wait(lock, [&] { return !queue.pieces.empty() || queue.failed; });
    queue.writerWaits = false;
  }
  if (queue.pieces.empty()) {
    return Piece{Piece::Kind::kFailed, {}, {}, std::move(queue.why), std::move(queue.failure)};
  }
  Piece piece = std::move(queue.pieces.front());
  queue.pieces.pop_front();
  queue.bytes -= piece.bytes.size();
  if (piece.kind != Piece::Kind::kSingle) --queue.pages;
  const bool wake = queue.workerWaits && queue.HalfTaken();
  lock.unlock();
  if (wake) queue.changed.notify_all();
  return piece;
}

// Worker i makes pages i, i + n, i + 2n ... of the n workers: each page into its temporary
// file, then the page, written, to be renamed; the first that cannot be written ends its work
// with the reason, and so does anything else that stops it (memory that runs out), both handed
// to the writer beside the queue, which may be unable to grow.
void PagePipeline::Work(size_t worker) {
  Queue& queue = *queues_[worker];
  const std::vector<int16_t>& nodes = pages_.Pages();
  const size_t workers = queues_.size();
  auto failed = [&](std::string why) { Fail(queue, std::move(why), nullptr); };
  try {
    for (size_t page = worker; page < nodes.size(); page += workers) {
      std::string why;
      std::optional<OutputFolder::File> file = folder_.Begin(pages_.PageName(nodes[page]), &why);
      if (!file) return failed(std::move(why));
      PieceSink sectionSink(*this, queue);
      try {
        pages_.WriteNodePage(nodes[page], file->Sink(), &sectionSink);
      } catch (const OutputFolder::WriteFailed& writeFailed) {
        return failed(file->Why(writeFailed.error));  // only the page's own sink throws it
      }
      sectionSink.Finish();
      if (!file->Close(&why)) return failed(std::move(why));
      Push(queue, Piece{Piece::Kind::kEnd, {}, std::move(file), {}, nullptr});
    }
  } catch (const Stopped&) {
  } catch (...) {
    Fail(queue, {}, std::current_exception());
  }
}

}  // namespace drusel
