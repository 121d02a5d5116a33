#pragma once
// The loaded document: every display line as a small record in windows of records that never
// move, the text of the lines where the file's bytes were read, the node and link tables, and
// the names of the contents and index nodes. The document owns all of it and gives it back
// when it goes away.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/memory.h"
#include "document/page_width.h"

namespace drusel {

class MemorySource;
struct Document;
struct LineSlab;
class LineWriter;

// One run of equal attributes in a line's colours; a list ends with the pair (0, 0).
struct AttributeRun {
  uint8_t attribute;
  uint8_t count;
};

inline constexpr uint8_t kEndMark = 255;

// Records are kept in windows of kLineWindowBytes at addresses that are multiples of it, each
// headed by what its records share, so a record finds its neighbours, its number and the
// document's text from its own address.
inline constexpr size_t kLineWindowBytes = 4096;

class TextLine;

struct LineWindow {
  const Document* document;
  LineWindow* next;  // the window taken after this one
  LineWindow* prev;
  TextLine* end;  // one past the last record in use
  int32_t firstNumber;
  TextLine* First();
  const TextLine* First() const;
};

// One display line, eight bytes: where its text stands and how long it is, its colours when
// they are one run, and the end mark. Its number and its neighbours follow from where the
// record stands in its window.
class TextLine {
 public:
  // Position in the list: 0, 1, 2 ...
  int32_t Number() const;
  // The following record; null only for the last record.
  const TextLine* Next() const;
  // The preceding record; null only for the first record.
  const TextLine* Prev() const;

  // Whether a text line has filled the record.
  bool HasText() const { return (place_ & kPlaceBits) != kNoText; }
  // The characters the line shows (markup removed); empty when it has no text.
  std::string_view Text() const;
  // The line's colours, end pair included; null exactly when it has no text.
  const AttributeRun* Runs() const;
  // kEndMark on the record that closes a node, otherwise 0.
  uint8_t EndMark() const { return (place_ & kEndMarkBit) != 0 ? kEndMark : 0; }

 private:
  friend class LineWriter;

  static constexpr uint32_t kEndMarkBit = uint32_t{1} << 31;
  static constexpr uint32_t kPlaceBits = kEndMarkBit - 1;
  static constexpr uint32_t kNoText = kPlaceBits;
  // runs_[1].attribute of a line whose run list is stored behind its text: where that text
  // stands is counted from the start of the document's text, or back from its end.
  static constexpr uint8_t kRunsFromStart = 1;
  static constexpr uint8_t kRunsFromEnd = 2;

  const LineWindow& Window() const {
    return *reinterpret_cast<const LineWindow*>(reinterpret_cast<uintptr_t>(this) &
                                                ~uintptr_t{kLineWindowBytes - 1});
  }
  const char* TextStart() const;

  // The end mark bit and where the text stands (kNoText: nowhere).
  uint32_t place_;
  // A line of one colour: its run and the end pair, so the record is its own run list
  // (runs_[0] is the end pair too when its text is empty). Any other line: runs_[0].count its
  // length and runs_[1].attribute how to find it; its run list follows its text.
  AttributeRun runs_[2];
};

static_assert(sizeof(TextLine) == 8);
static_assert(sizeof(LineWindow) % alignof(TextLine) == 0);

inline TextLine* LineWindow::First() {
  return reinterpret_cast<TextLine*>(reinterpret_cast<char*>(this) + sizeof(LineWindow));
}
inline const TextLine* LineWindow::First() const {
  return reinterpret_cast<const TextLine*>(reinterpret_cast<const char*>(this) +
                                           sizeof(LineWindow));
}

// The node a document opens at unless another is named.
inline constexpr const char* kDefaultStartNode = "Main";

inline constexpr int kNodeNameSize = 50;  // 49 characters and a NUL
inline constexpr int kTitleSize = kPageColumns + 1;  // a page row of characters and a NUL
inline constexpr int kTargetSize = 51;    // 50 characters and a NUL
inline constexpr int kFirstTableCapacity = 18;
inline constexpr int kTableGrowth = 100;
inline constexpr int kNodeTableLimit = 418;  // at most 417 nodes are stored
inline constexpr int kLinkTableLimit = 918;  // at most 917 links are stored

// The history table that the load takes for the browser beside the node and link tables: 20
// saved browsing positions of 32 bytes each. The browser fills it; the document only holds it.
inline constexpr int kHistoryTableEntries = 20;
inline constexpr size_t kHistoryEntryBytes = 32;
inline constexpr size_t kHistoryTableBytes = kHistoryEntryBytes * kHistoryTableEntries;

struct NodeEntry {
  char name[kNodeNameSize];
  char title[kTitleSize];  // already centred in 80 columns
  const TextLine* firstLine;
};

struct LinkEntry {
  int16_t startColumn;  // column of the first character of the shown text
  int16_t endColumn;    // column just after its last character
  int32_t lineNumber;   // number of the line that holds the link
  int16_t nodeIndex;    // node begun last before the link, -1 before the first node
  char target[kTargetSize];
  const TextLine* line;
};

// Everything a document holds goes back to its memory source when it is released or
// destroyed. Its records point back at it; a move points them at the new owner (a reload
// moves the new document into the place of the old one).
struct Document {
  Document() = default;
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  Document(Document&& other) noexcept { TakeFrom(other); }
  // Releases what this document holds, then takes other's; other is left empty.
  Document& operator=(Document&& other) noexcept;

  const TextLine* head = nullptr;
  const TextLine* current = nullptr;  // the record the next text line fills; the last one
  const TextLine* tail = nullptr;     // set when loading ends

  NodeEntry* nodes = nullptr;
  int16_t nodeCount = 0;
  int16_t nodeCapacity = 0;

  LinkEntry* links = nullptr;
  // The links stored, while loading and after.
  int16_t linkCount = 0;
  int16_t linkCapacity = 0;

  // kHistoryTableEntries zero-filled entries of kHistoryEntryBytes, taken with the tables.
  void* historyTable = nullptr;

  char contentsNodeName[kTargetSize] = {};
  char indexNodeName[kTargetSize] = {};

  // Whether the file declared UTF-8 and was read as such, its text turned into code page 437.
  bool readAsUtf8 = false;

  // Where the document's blocks come from (the heap unless a test says otherwise).
  MemorySource* memory = nullptr;

  // The bytes the file was read into, where the lines' texts stand, and its size.
  char* text = nullptr;
  size_t textCapacity = 0;
  // The blocks the line records are kept in, newest first.
  LineSlab* lineSlabs = nullptr;

  // The bytes of every block the document holds (tables, history, text, records), and the
  // most it may hold: a block that would take it past the ceiling fails the load.
  size_t memoryHeld = 0;
  size_t memoryCeiling = kDocumentMemoryCeiling;

 private:
  void TakeFrom(Document& other) noexcept;
};

// The selection that stands for no link: one past the last link, the number of links.
inline int16_t NoLinkSelected(const Document& document) { return document.linkCount; }

inline const char* TextLine::TextStart() const {
  const Document& document = *Window().document;
  const uint32_t place = place_ & kPlaceBits;
  return runs_[1].attribute == kRunsFromEnd ? document.text + document.textCapacity - place
                                            : document.text + place;
}

inline std::string_view TextLine::Text() const {
  if (!HasText()) return {};
  return {TextStart(), runs_[0].count};
}

inline const AttributeRun* TextLine::Runs() const {
  if (!HasText()) return nullptr;
  if (runs_[1].attribute == 0) return runs_;
  return reinterpret_cast<const AttributeRun*>(TextStart() + runs_[0].count);
}

inline int32_t TextLine::Number() const {
  const LineWindow& window = Window();
  return window.firstNumber + static_cast<int32_t>(this - window.First());
}

inline const TextLine* TextLine::Next() const {
  const LineWindow& window = Window();
  if (this + 1 < window.end) return this + 1;
  return window.next != nullptr ? window.next->First() : nullptr;
}

inline const TextLine* TextLine::Prev() const {
  const LineWindow& window = Window();
  if (this > window.First()) return this - 1;
  return window.prev != nullptr ? window.prev->end - 1 : nullptr;
}

}  // namespace drusel
