#pragma once
// The document's arena: line records, texts and run lists are carved from a few large blocks
// that the document owns, instead of one heap block each with the allocator's header and
// rounding. Nothing taken from it moves or is given back by itself; the blocks go back all
// together, in one pass over the blocks, when the lines are released.

#include <cstddef>
#include <cstdint>

#include "document/document.h"

namespace drusel {

// The same from a new block, for when the newest has too little room left.
void* TakeArenaBytesFromNewBlock(Document& document, size_t size);
void* TakeArenaRecordFromNewBlock(Document& document);

// size bytes (at least one) with no alignment, for a text or a run list. Null when the
// memory source has no block left; throws the line memory failure when a new block would
// take the document past its memory ceiling. Inline: every line takes two.
inline void* TakeArenaBytes(Document& document, size_t size) {
  char* bytes = document.arenaLow;
  if (static_cast<size_t>(document.arenaHigh - bytes) < size) {
    return TakeArenaBytesFromNewBlock(document, size);
  }
  document.arenaLow = bytes + size;
  return bytes;
}

// Room for one line record, aligned for it and not cleared; null and the throw as above.
inline void* TakeArenaRecord(Document& document) {
  if (static_cast<size_t>(document.arenaHigh - document.arenaLow) >= sizeof(TextLine)) {
    char* record = document.arenaHigh - sizeof(TextLine);
    record -= reinterpret_cast<uintptr_t>(record) % alignof(TextLine);
    if (record >= document.arenaLow) {
      document.arenaHigh = record;
      return record;
    }
  }
  return TakeArenaRecordFromNewBlock(document);
}

// Gives every block of the arena back; the arena is then empty and can be filled again.
void ReleaseArena(Document& document);

}  // namespace drusel
