#pragma once
// A memory source for tests: hands out blocks from the heap until a given number has been
// taken, then refuses every further one; counts what is held, so a test can tell that
// everything taken was given back.

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "document/memory.h"

namespace drusel::testing {

class LimitedMemory final : public MemorySource {
 public:
  // blocksAllowed < 0: never runs dry.
  explicit LimitedMemory(long blocksAllowed = -1) : allowed_(blocksAllowed) {}

  void* Take(size_t size) override {
    if (allowed_ >= 0 && taken >= allowed_) {
      ++refused;
      return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    ++taken;
    ++blocksHeld;
    bytesHeld += size;
    return block + kHeader;
  }

  void Give(void* block) override {
    if (block == nullptr) return;
    auto* start = static_cast<unsigned char*>(block) - kHeader;
    size_t size;
    std::memcpy(&size, start, sizeof size);
    --blocksHeld;
    bytesHeld -= size;
    std::free(start);
  }

  // Refuse every block from now on (allowed = blocks already taken).
  void RunDry() { allowed_ = taken; }

  long taken = 0;
  long refused = 0;
  long blocksHeld = 0;
  size_t bytesHeld = 0;

 private:
  static constexpr size_t kHeader = 16;  // keeps the blocks as aligned as malloc's
  long allowed_;
};

}  // namespace drusel::testing
