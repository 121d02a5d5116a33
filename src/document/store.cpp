/*
 * Takes, grows and gives back the memory behind a document, and keeps a running count of it in
 * memoryHeld. CreateTables runs before the first node or link is stored, and MakeRoomForNode or
 * MakeRoomForLink before each later one, since they may move the table. Failures are thrown with
 * the document still consistent, so ReleaseDocument can clean up from any stage. Moving a document
 * hands over its blocks together with their count.
 */
#include "document/store.h"

#include <cstring>
#include <utility>

#include "document/findings.h"
#include "document/line_store.h"
#include "document/loader.h"
#include "document/markup.h"

namespace drusel {

namespace {

template <typename Entry>
size_t TableSize(int capacity) {
  return sizeof(Entry) * static_cast<size_t>(capacity);
}

template <typename Entry>
Entry* TakeZeroedTable(Document& document, int capacity) {
  size_t size = TableSize<Entry>(capacity);
  void* block = TakeBlock(document, size);
  if (block != nullptr) std::memset(block, 0, size);
  return static_cast<Entry*>(block);
}

// The null check matters because CreateTables sets both capacities before it takes either table: a
// table that was never taken must not be subtracted from memoryHeld.
template <typename Entry>
void GiveTable(Document& document, Entry* table, int capacity) {
  if (table != nullptr) GiveBlock(document, table, TableSize<Entry>(capacity));
}

// The growth rule for either table. The failure is thrown with nothing changed, so the
// table as it stands is released with the document.
template <typename Entry>
void MakeRoom(DocumentLoader& loader, Entry*& table, int16_t count, int16_t& capacity, int limit,
              FindingKind fullKind, FailureKind failure) {
  // With capacity 18, a count of 16 passes, as storing at index 16 leaves 17 free; a count of 17
  // grows the table to 118.
  if (count <= capacity - 2) return;
  Document& document = loader.document;
  int grownCapacity = capacity + kTableGrowth;
  Entry* grown = nullptr;
  // Node capacities run 18, 118, 218, 318, 418. At 418 the next step would be 518, so a count of
  // 417 fails here and the last slot stays free.
  if (grownCapacity <= limit) {
    // Both blocks are held while the entries are copied.
    size_t oldSize = TableSize<Entry>(capacity);
    size_t grownSize = TableSize<Entry>(grownCapacity);
    // May throw the line memory failure instead of the table's own; the table and its capacity are
    // still untouched then.
    CountTowardCeiling(document, grownSize);
    grown = GrowTable(Memory(document), table, capacity, grownCapacity);
    // On success the old block's bytes leave the count; on failure the reservation just made is
    // taken back.
    document.memoryHeld -= grown != nullptr ? oldSize : grownSize;
  } else if (loader.findings != nullptr) {
    loader.findings->Report({.kind = fullKind});
  }
  if (grown == nullptr) throw Failure{failure};
  table = grown;
  capacity = static_cast<int16_t>(grownCapacity);
}

}  // namespace

void CountTowardCeiling(Document& document, size_t size) {
  // Subtracting from the ceiling avoids the wraparound that adding size to memoryHeld could cause.
  // It relies on memoryHeld never exceeding memoryCeiling, which this check maintains.
  if (size > document.memoryCeiling - document.memoryHeld) throw Failure{FailureKind::kLineMemory};
  document.memoryHeld += size;
}

void* TakeBlock(Document& document, size_t size) {
  CountTowardCeiling(document, size);
  void* block = Memory(document).Take(size);
  if (block == nullptr) document.memoryHeld -= size;
  return block;
}

void GiveBlock(Document& document, void* block, size_t size) {
  Memory(document).Give(block);
  document.memoryHeld -= size;
}

void CreateTables(Document& document) {
  document.nodeCount = 0;
  document.linkCount = 0;
  document.contentsNodeName[0] = '\0';
  document.indexNodeName[0] = '\0';
  // The capacities are set first so that a table taken before a failure is given back with
  // its size.
  document.nodeCapacity = kFirstTableCapacity;
  document.linkCapacity = kFirstTableCapacity;
  document.nodes = TakeZeroedTable<NodeEntry>(document, kFirstTableCapacity);
  document.links = TakeZeroedTable<LinkEntry>(document, kFirstTableCapacity);
  // Either table may have been taken without the other, so both are tested only after both
  // attempts.
  if (document.nodes == nullptr || document.links == nullptr) {
    throw Failure{FailureKind::kTableAllocation};
  }
}

void CreateFirstLine(DocumentLoader& loader) {
  TextLine* first = loader.lines.Append();
  loader.current = first;
  loader.document.head = first;
  loader.document.current = first;
}

void MakeRoomForNode(DocumentLoader& loader) {
  Document& document = loader.document;
  MakeRoom(loader, document.nodes, document.nodeCount, document.nodeCapacity, kNodeTableLimit,
           FindingKind::kNodeTableFull, FailureKind::kNodeTableFull);
}

void MakeRoomForLink(DocumentLoader& loader) {
  Document& document = loader.document;
  MakeRoom(loader, document.links, document.linkCount, document.linkCapacity, kLinkTableLimit,
           FindingKind::kLinkTableFull, FailureKind::kLinkTableFull);
}

void ReleaseTables(Document& document) {
  GiveTable(document, document.links, document.linkCapacity);
  document.links = nullptr;
  document.linkCount = 0;
  document.linkCapacity = 0;
  GiveTable(document, document.nodes, document.nodeCapacity);
  document.nodes = nullptr;
  document.nodeCount = 0;
  document.nodeCapacity = 0;
}

void ReleaseDocument(Document& document) {
  ReleaseTables(document);
  // GiveBlock subtracts the size even for a null block, hence the test.
  if (document.historyTable != nullptr)
    GiveBlock(document, document.historyTable, kHistoryTableBytes);
  document.historyTable = nullptr;
  ReleaseLines(document);
}

Document::~Document() { ReleaseDocument(*this); }

Document& Document::operator=(Document&& other) noexcept {
  // Without this test, assigning a document to itself would release its contents before they could
  // be taken over.
  if (this != &other) {
    ReleaseDocument(*this);
    TakeFrom(other);
  }
  return *this;
}

// Overwrites the pointers without releasing what they held, so the target must own nothing when
// this is called.
void Document::TakeFrom(Document& other) noexcept {
  head = std::exchange(other.head, nullptr);
  current = std::exchange(other.current, nullptr);
  tail = std::exchange(other.tail, nullptr);
  nodes = std::exchange(other.nodes, nullptr);
  nodeCount = std::exchange(other.nodeCount, int16_t{0});
  nodeCapacity = std::exchange(other.nodeCapacity, int16_t{0});
  links = std::exchange(other.links, nullptr);
  linkCount = std::exchange(other.linkCount, int16_t{0});
  linkCapacity = std::exchange(other.linkCapacity, int16_t{0});
  historyTable = std::exchange(other.historyTable, nullptr);
  std::memcpy(contentsNodeName, other.contentsNodeName, sizeof contentsNodeName);
  std::memcpy(indexNodeName, other.indexNodeName, sizeof indexNodeName);
  std::memset(other.contentsNodeName, 0, sizeof other.contentsNodeName);
  std::memset(other.indexNodeName, 0, sizeof other.indexNodeName);
  readAsUtf8 = std::exchange(other.readAsUtf8, false);
  // Copied rather than exchanged: the blocks must go back to the source they came from, and the
  // emptied document keeps its source too.
  memory = other.memory;
  text = std::exchange(other.text, nullptr);
  textCapacity = std::exchange(other.textCapacity, size_t{0});
  lineSlabs = std::exchange(other.lineSlabs, nullptr);
  memoryHeld = std::exchange(other.memoryHeld, size_t{0});
  memoryCeiling = other.memoryCeiling;
  LineWriter::Rehome(*this);
}

}  // namespace drusel
