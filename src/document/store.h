#pragma once
// Building and releasing the document store: the two tables, the line list, and the rule by
// which the tables grow. Every block comes from the document's memory source; every way the
// store can run out is a Failure.

#include <cstddef>
#include <cstring>

#include "document/document.h"
#include "document/failure.h"
#include "document/memory.h"

namespace drusel {

class DocumentLoader;

// The source the document's blocks come from: its own, or the heap.
inline MemorySource& Memory(const Document& document) {
  return document.memory != nullptr ? *document.memory : HeapMemory();
}

// Counts size bytes more for the document, or throws the line memory failure
// (FailureKind::kLineMemory) when they would take it past its ceiling.
void CountTowardCeiling(Document& document, size_t size);

// A block of size bytes from the document's memory source, counted in memoryHeld. Null when
// the source has none left. A block that would take memoryHeld past memoryCeiling is not
// asked for: the load ends there with the line memory failure (FailureKind::kLineMemory),
// whichever block it was.
void* TakeBlock(Document& document, size_t size);
// Gives back a block that TakeBlock took, with the size it was taken with.
void GiveBlock(Document& document, void* block, size_t size);

// Takes the node and link tables with room for 18 entries each, filled with zeros; both
// counts 0, both names empty. Throws the table allocation failure (whatever was taken stays
// on the document for ReleaseDocument).
void CreateTables(Document& document);

// Takes the first line record, all zero, as head and current. Throws the line record failure.
void CreateFirstLine(DocumentLoader& loader);

// AppendLine, which appends a record behind current, is in document/loader.h.

// The growth rule, applied just before a node is stored at index nodeCount (or a link at
// linkCount): a table keeps at least one free entry and grows by 100 entries, up to the
// limit of 418 nodes and 918 links. Throws the table's own failure when it cannot grow.
void MakeRoomForNode(DocumentLoader& loader);
void MakeRoomForLink(DocumentLoader& loader);

// A new block with room for newCapacity entries holding the first oldCapacity entries of
// table, which is given back. Null when no memory is left; table is then untouched.
template <typename Entry>
Entry* GrowTable(MemorySource& memory, Entry* table, int oldCapacity, int newCapacity) {
  auto* grown = static_cast<Entry*>(memory.Take(sizeof(Entry) * static_cast<size_t>(newCapacity)));
  if (grown == nullptr) return nullptr;
  if (oldCapacity > 0) std::memcpy(grown, table, sizeof(Entry) * static_cast<size_t>(oldCapacity));
  memory.Give(table);
  return grown;
}

// Gives back the link table, then the node table.
void ReleaseTables(Document& document);
// The tables, the history table, then the lines: every record and the text, at once. The
// document is left empty, so releasing twice is harmless; a document releases itself when it
// goes away.
void ReleaseDocument(Document& document);

}  // namespace drusel
