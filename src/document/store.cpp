#include "document/store.h"

#include "document/attributes.h"
#include "document/findings.h"

namespace drusel {

namespace {

constexpr int kExitTables = 1;
constexpr int kExitLines = 3;

template <typename Entry>
Entry* TakeZeroedTable(MemorySource& memory, int capacity) {
  size_t size = sizeof(Entry) * static_cast<size_t>(capacity);
  void* block = memory.Take(size);
  if (block != nullptr) std::memset(block, 0, size);
  return static_cast<Entry*>(block);
}

TextLine* TakeLineRecord(MemorySource& memory) {
  void* block = memory.Take(sizeof(TextLine));
  if (block == nullptr) throw LineRecordFailure();
  std::memset(block, 0, sizeof(TextLine));
  return static_cast<TextLine*>(block);
}

// The growth rule for either table. The failure is thrown with nothing changed, so the
// table as it stands is released with the document.
template <typename Entry>
void MakeRoom(Document& document, Entry*& table, int16_t count, int16_t& capacity, int limit,
              FindingKind fullKind, const char* message) {
  if (count <= capacity - 2) return;
  int grownCapacity = capacity + kTableGrowth;
  Entry* grown = nullptr;
  if (grownCapacity <= limit) {
    grown = GrowTable(Memory(document), table, capacity, grownCapacity);
  } else if (document.findings != nullptr) {
    document.findings->Report(fullKind, {});
  }
  if (grown == nullptr) throw Failure{message, attr::kProgress, false, kExitTables};
  table = grown;
  capacity = static_cast<int16_t>(grownCapacity);
}

}  // namespace

Failure TableAllocationFailure() {
  return Failure{kTableAllocationMessage, attr::kProgress, true, kExitTables};
}

Failure LineRecordFailure() {
  return Failure{kLineRecordMessage, attr::kLineFailure, true, kExitLines};
}

void CreateTables(Document& document) {
  MemorySource& memory = Memory(document);
  document.nodeCount = 0;
  document.linkCount = 0;
  document.contentsNodeName[0] = '\0';
  document.indexNodeName[0] = '\0';
  document.nodes = TakeZeroedTable<NodeEntry>(memory, kFirstTableCapacity);
  document.links = TakeZeroedTable<LinkEntry>(memory, kFirstTableCapacity);
  if (document.nodes == nullptr || document.links == nullptr) throw TableAllocationFailure();
  document.nodeCapacity = kFirstTableCapacity;
  document.linkCapacity = kFirstTableCapacity;
}

void CreateFirstLine(Document& document) {
  TextLine* first = TakeLineRecord(Memory(document));
  document.head = first;
  document.current = first;
}

void AppendLine(Document& document) {
  TextLine* previous = document.current;
  TextLine* line = TakeLineRecord(Memory(document));
  line->number = previous->number + 1;
  line->prev = previous;
  previous->next = line;
  document.current = line;
}

void MakeRoomForNode(Document& document) {
  MakeRoom(document, document.nodes, document.nodeCount, document.nodeCapacity, kNodeTableLimit,
           FindingKind::kNodeTableFull, kNodeTableMessage);
}

void MakeRoomForLink(Document& document) {
  MakeRoom(document, document.links, document.linkCount, document.linkCapacity, kLinkTableLimit,
           FindingKind::kLinkTableFull, kLinkTableMessage);
}

void ReleaseTables(Document& document) {
  MemorySource& memory = Memory(document);
  if (document.links != nullptr) memory.Give(document.links);
  document.links = nullptr;
  document.linkCount = 0;
  document.linkCapacity = 0;
  if (document.nodes != nullptr) memory.Give(document.nodes);
  document.nodes = nullptr;
  document.nodeCount = 0;
  document.nodeCapacity = 0;
}

void ReleaseLines(Document& document) {
  MemorySource& memory = Memory(document);
  TextLine* line = document.head;
  while (line != nullptr) {
    TextLine* next = line->next;
    if (line->text != nullptr) memory.Give(line->text);
    if (line->runs != nullptr) memory.Give(line->runs);
    memory.Give(line);
    line = next;
  }
  document.head = nullptr;
  document.current = nullptr;
  document.tail = nullptr;
}

void ReleaseDocument(Document& document) {
  ReleaseTables(document);
  ReleaseLines(document);
}

}  // namespace drusel
