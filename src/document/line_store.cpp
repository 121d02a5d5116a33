#include "document/line_store.h"

#include <cstring>

#include "document/store.h"

namespace drusel {

namespace {

constexpr size_t kPageBytes = 4096;
// Less unused than this is never worth moving the texts for.
constexpr size_t kCompactAtLeast = 16 * 1024;

size_t RoundUp(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

char* AlignUp(char* at, size_t alignment) {
  return reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(at), alignment));
}

}  // namespace

// A slab holds as many windows as its block has room for. A source that names no block size
// gets a block for each record: a window of one.
void LineWriter::TakeSlab() {
  const size_t blockSize = Memory(document_).ArenaBlockSize();
  const size_t smallest = sizeof(LineWindow) + sizeof(TextLine);
  const size_t windows = blockSize > smallest ? blockSize : smallest;
  // Room to align the first window, behind the slab's own header.
  const size_t size = sizeof(LineSlab) + kLineWindowBytes + windows;
  void* block = TakeBlock(document_, size);
  if (block == nullptr) throw Failure{FailureKind::kLineRecord};
  auto* slab = static_cast<LineSlab*>(block);
  slab->next = document_.lineSlabs;
  slab->block = block;
  slab->size = size;
  document_.lineSlabs = slab;
  slabNext_ = AlignUp(reinterpret_cast<char*>(slab + 1), kLineWindowBytes);
  slabEnd_ = slabNext_ + windows;
}

TextLine* LineWriter::AppendInNewWindow() {
  if (static_cast<size_t>(slabEnd_ - slabNext_) < sizeof(LineWindow) + sizeof(TextLine)) {
    TakeSlab();
  }
  // A window ends at the slab's end or where the next aligned window starts.
  char* end = slabNext_ + kLineWindowBytes;
  if (end > slabEnd_) end = slabEnd_;
  auto* window = reinterpret_cast<LineWindow*>(slabNext_);
  slabNext_ = end;
  window->document = &document_;
  window->next = nullptr;
  window->prev = window_;
  window->firstNumber =
      window_ != nullptr
          ? window_->firstNumber + static_cast<int32_t>(window_->end - window_->First())
          : 0;
  if (window_ != nullptr) window_->next = window;
  window_ = window;
  TextLine* line = window->First();
  next_ = line + 1;
  windowEnd_ =
      line + (end - reinterpret_cast<char*>(line)) / static_cast<ptrdiff_t>(sizeof(TextLine));
  window->end = next_;
  Clear(*line);
  return line;
}

void LineWriter::GrowRegion(size_t capacity) {
  MemorySource& memory = Memory(document_);
  const size_t old = document_.textCapacity;
  const size_t blockSize = memory.ArenaBlockSize();
  const bool inPlace = memory.GrowsRegionsInPlace();
  size_t step = blockSize;
  if (inPlace && step < old / 4) step = old / 4;
  size_t grown = old + step;
  if (grown < capacity) grown = capacity;
  // A region that grows in place is taken at once for the whole file, when its size is known
  // and within the ceiling: the pages are only used as they are read into. (It still grows
  // if the file does.)
  if (inPlace && old == 0 && expected_ + kPieceLimit + 2 > grown &&
      expected_ < document_.memoryCeiling - document_.memoryHeld) {
    grown = expected_ + kPieceLimit + 2;
  }
  if (inPlace) grown = RoundUp(grown, kPageBytes);
  // Places are kept in 31 bits.
  if (grown > TextLine::kPlaceBits) throw Failure{FailureKind::kLineMemory};
  // Without growing in place both blocks are held while the bytes are copied.
  const size_t counted = inPlace ? grown - old : grown;
  CountTowardCeiling(document_, counted);
  void* region =
      old == 0 ? memory.TakeRegion(grown) : memory.GrowRegion(document_.text, old, grown);
  if (region == nullptr) {
    document_.memoryHeld -= counted;
    throw Failure{FailureKind::kLineMemory};
  }
  if (!inPlace) document_.memoryHeld -= old;
  char* text = static_cast<char*>(region);
  // The far end's bytes move to the new far end; their places count back from it.
  if (top_ > 0) std::memmove(text + grown - top_, text + old - top_, top_);
  document_.text = text;
  document_.textCapacity = grown;
  bytes_ = text;
}

void LineWriter::MakeRoom(size_t end, size_t room) {
  used_ = end;
  if (Room(end) < room) GrowRegion(end + top_ + room);
}

void LineWriter::StoreWithRuns(TextLine& line, char* piece, size_t pieceLength, const char* text,
                               size_t length, const AttributeRun* runs, int runCount) {
  const size_t runBytes = sizeof(AttributeRun) * static_cast<size_t>(runCount + 1);
  const bool inRegion = piece != nullptr && Holds(piece);
  char* at;
  uint8_t from;
  if (inRegion && length + runBytes <= pieceLength) {
    at = piece;
    from = TextLine::kRunsFromStart;
  } else {
    // Room behind the bytes read, and for the NUL the reader puts behind a piece.
    const size_t size = length + runBytes;
    if (Room(used_) < size + 1) GrowRegion(used_ + top_ + size + 1);
    top_ += size;
    at = document_.text + document_.textCapacity - top_;
    from = TextLine::kRunsFromEnd;
  }
  std::memmove(at, text, length);
  std::memcpy(at + length, runs, runBytes);
  if (from == TextLine::kRunsFromStart) kept_ += length + runBytes;
  const uint32_t place = from == TextLine::kRunsFromStart ? Place(at) : static_cast<uint32_t>(top_);
  line.place_ = (line.place_ & TextLine::kEndMarkBit) | place;
  line.runs_[0] = AttributeRun{0, static_cast<uint8_t>(length)};
  line.runs_[1] = AttributeRun{from, 0};
}

// Most documents leave little of what was read unused: directive lines and the markup of a
// line. The bytes are compacted only when a good part of them is unused (lines cut at the
// line limit, or ended early by a NUL byte), so that such a file takes little more than the
// text it shows.
size_t LineWriter::Compact(size_t begin, size_t end) {
  const size_t read = begin - compactedTo_;
  const size_t unused = read - kept_;
  if (unused < kCompactAtLeast || unused < read / 4) return begin;
  char* text = document_.text;
  size_t to = compactedTo_;
  for (auto* line =
           const_cast<TextLine*>(sinceCompacted_ != nullptr ? sinceCompacted_ : document_.head);
       line != nullptr; line = const_cast<TextLine*>(line->Next())) {
    if (!line->HasText() || line->runs_[1].attribute == TextLine::kRunsFromEnd) continue;
    const size_t from = line->place_ & TextLine::kPlaceBits;
    if (from < compactedTo_) continue;
    size_t size = line->runs_[0].count;
    if (line->runs_[1].attribute == TextLine::kRunsFromStart) {
      const AttributeRun* run = line->Runs();
      while (run->attribute != 0 && run->count != 0) ++run;
      size = static_cast<size_t>(reinterpret_cast<const char*>(run + 1) - (text + from));
    }
    std::memmove(text + to, text + from, size);
    line->place_ = (line->place_ & TextLine::kEndMarkBit) | static_cast<uint32_t>(to);
    to += size;
  }
  std::memmove(text + to, text + begin, end - begin);
  compactedTo_ = to;
  kept_ = 0;
  sinceCompacted_ = next_ - 1;
  used_ = to + (end - begin);
  return to;
}

void LineWriter::Rehome(Document& document) {
  if (document.head == nullptr) return;
  // The windows are the document's own memory; only the records are handed out as const.
  auto* window = const_cast<LineWindow*>(&document.head->Window());
  for (; window != nullptr; window = window->next) window->document = &document;
}

void ReleaseLines(Document& document) {
  LineSlab* slab = document.lineSlabs;
  while (slab != nullptr) {
    LineSlab* next = slab->next;
    GiveBlock(document, slab->block, slab->size);
    slab = next;
  }
  document.lineSlabs = nullptr;
  if (document.text != nullptr) {
    Memory(document).GiveRegion(document.text, document.textCapacity);
    document.memoryHeld -= document.textCapacity;
  }
  document.text = nullptr;
  document.textCapacity = 0;
  document.head = nullptr;
  document.current = nullptr;
  document.tail = nullptr;
}

}  // namespace drusel
