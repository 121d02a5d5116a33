#pragma once
// The line store while a document is being loaded. Records are handed out one after the
// other from windows of kLineWindowBytes, carved from blocks the document owns (slabs);
// nothing taken from it moves or is given back by itself. The file is read into one region
// that grows as it is read: a line's text stays where it was read, and a line with markup
// gets its shown characters and run list written over its own source, which is never shorter.
// Only when they do not fit there do they go to the region's far end, which grows downward.

#include <cstddef>
#include <cstdint>

#include "document/document.h"
#include "document/store.h"
#include "document/text_reader.h"

namespace drusel {

// The header of a block of records; the windows follow it.
struct LineSlab {
  LineSlab* next;  // the block taken before this one
  void* block;     // as the memory source gave it
  size_t size;     // as it was taken, and counted for the document
};

class LineWriter final : public TextRegion {
 public:
  explicit LineWriter(Document& document) : document_(document) {}

  // Points every window of document's records back at document, after it has been moved.
  static void Rehome(Document& document);

  // An empty record behind the last one (the first record when there is none), which
  // becomes the document's current line. Throws the line record failure.
  TextLine* Append() {
    if (next_ == windowEnd_) return AppendInNewWindow();
    TextLine* line = next_++;
    window_->end = next_;
    Clear(*line);
    return line;
  }

  // Gives line the text of length characters at text, which stands in the region, in one
  // run of attribute.
  void StorePlain(TextLine& line, const char* text, size_t length, uint8_t attribute) {
    kept_ += length;
    line.place_ = (line.place_ & TextLine::kEndMarkBit) | Place(text);
    line.runs_[0] = AttributeRun{length > 0 ? attribute : uint8_t{0}, static_cast<uint8_t>(length)};
    line.runs_[1] = AttributeRun{0, 0};
  }

  // Gives line the text and the run list (runCount runs and the end pair) of a line with
  // markup whose source is the piece of pieceLength characters at piece: written over the
  // piece when it stands in the region and both fit there, otherwise kept at the region's
  // far end. Throws the line memory failure when the region cannot grow for them.
  void StoreWithRuns(TextLine& line, char* piece, size_t pieceLength, const char* text,
                     size_t length, const AttributeRun* runs, int runCount);

  // Whether text stands in the bytes read so far.
  bool Holds(const char* text) const {
    const auto at = reinterpret_cast<uintptr_t>(text);
    const auto start = reinterpret_cast<uintptr_t>(document_.text);
    return at >= start && at - start < used_;
  }

  static void MarkEnd(TextLine& line) { line.place_ |= TextLine::kEndMarkBit; }

  // TextRegion: the bytes the reader reads into are the document's text.
  size_t Room(size_t end) const override { return document_.textCapacity - top_ - end; }
  void MakeRoom(size_t end, size_t room) override;
  void Filled(size_t end) override {
    used_ = end;
    Memory(document_).RegionFilled(document_.text, end);
  }
  // Once the file is read: the region's room between the bytes read and its far end goes back.
  void Finish() {
    if (document_.text != nullptr) {
      Memory(document_).RegionUnused(document_.text, used_, document_.textCapacity - top_);
    }
  }
  void Expect(size_t bytes) override { expected_ = bytes; }
  size_t Compact(size_t begin, size_t end) override;

 private:
  static void Clear(TextLine& line) {
    line.place_ = TextLine::kNoText;
    line.runs_[0] = AttributeRun{0, 0};
    line.runs_[1] = AttributeRun{0, 0};
  }
  uint32_t Place(const char* text) const { return static_cast<uint32_t>(text - document_.text); }
  TextLine* AppendInNewWindow();
  void TakeSlab();
  // Grows the region to at least capacity bytes, the far end's bytes moved along with it.
  void GrowRegion(size_t capacity);

  Document& document_;
  // The newest window and the room left in it.
  LineWindow* window_ = nullptr;
  TextLine* next_ = nullptr;
  TextLine* windowEnd_ = nullptr;
  // The room for windows left in the newest slab.
  char* slabNext_ = nullptr;
  char* slabEnd_ = nullptr;
  // The bytes used at the region's far end.
  size_t top_ = 0;
  // The bytes read into the region so far (the reader's end), for growing it.
  size_t used_ = 0;
  // The bytes the reader expects in all (the file's size), 0 when it does not know.
  size_t expected_ = 0;
  // What was read since the bytes were last compacted: from compactedTo_ on, the texts of
  // the records from sinceCompacted_ on stand there and take kept_ bytes of it.
  size_t compactedTo_ = 0;
  size_t kept_ = 0;
  TextLine* sinceCompacted_ = nullptr;
};

// Gives back every record and the region at once.
void ReleaseLines(Document& document);

}  // namespace drusel
