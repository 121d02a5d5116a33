#include "document/arena.h"

#include <cstdint>

#include "document/store.h"

namespace drusel {

// The header of every arena block; the room behind it is handed out.
struct alignas(16) ArenaBlock {
  ArenaBlock* next;  // the block taken before this one
  size_t size;       // the whole block's size, header included, as counted for the document
};

namespace {

char* AlignDown(char* at, size_t alignment) {
  return at - reinterpret_cast<uintptr_t>(at) % alignment;
}

// Makes a new block the newest, with room for size bytes at alignment at least. The free
// room left in the block before it is given up: it is smaller than one line needs.
bool TakeArenaBlock(Document& document, size_t size, size_t alignment) {
  size_t needed = sizeof(ArenaBlock) + size + alignment - 1;
  size_t blockSize = Memory(document).ArenaBlockSize();
  if (blockSize < needed) blockSize = needed;
  auto* block = static_cast<ArenaBlock*>(TakeBlock(document, blockSize));
  if (block == nullptr) return false;
  block->next = document.arenaBlocks;
  block->size = blockSize;
  document.arenaBlocks = block;
  document.arenaLow = reinterpret_cast<char*>(block + 1);
  document.arenaHigh = reinterpret_cast<char*>(block) + blockSize;
  return true;
}

}  // namespace

void* TakeArenaBytesFromNewBlock(Document& document, size_t size) {
  if (!TakeArenaBlock(document, size, 1)) return nullptr;
  char* bytes = document.arenaLow;
  document.arenaLow += size;
  return bytes;
}

void* TakeArenaRecordFromNewBlock(Document& document) {
  constexpr size_t size = sizeof(TextLine);
  constexpr size_t alignment = alignof(TextLine);
  if (!TakeArenaBlock(document, size, alignment)) return nullptr;
  char* record = AlignDown(document.arenaHigh - size, alignment);
  document.arenaHigh = record;
  return record;
}

void ReleaseArena(Document& document) {
  ArenaBlock* block = document.arenaBlocks;
  while (block != nullptr) {
    ArenaBlock* next = block->next;
    GiveBlock(document, block, block->size);
    block = next;
  }
  document.arenaBlocks = nullptr;
  document.arenaLow = nullptr;
  document.arenaHigh = nullptr;
}

}  // namespace drusel
