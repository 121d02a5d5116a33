#pragma once
// The document's arena: line records, texts and run lists are carved from a few large blocks
// that the document owns, instead of one heap block each with the allocator's header and
// rounding. Nothing taken from it moves or is given back by itself; the blocks go back all
// together, in one pass over the blocks, when the lines are released.

#include <cstddef>

#include "document/document.h"

namespace drusel {

// size bytes with no alignment, for a text or a run list. Null when the memory source has
// no block left; throws the line memory failure when a new block would take the document
// past its memory ceiling.
void* TakeArenaBytes(Document& document, size_t size);

// Room for one line record, aligned for it and not cleared; null and the throw as above.
void* TakeArenaRecord(Document& document);

// Gives every block of the arena back; the arena is then empty and can be filled again.
void ReleaseArena(Document& document);

}  // namespace drusel
