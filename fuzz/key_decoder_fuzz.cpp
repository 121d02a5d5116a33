// Fuzz target: the key decoder gives the same key codes whether the terminal's bytes arrive
// all at once, one at a time, or in pieces split where the input says; every byte stream is
// decided in the end (nothing stays pending once its waits have run out), a key takes at
// least one byte, and nothing overflows.
//
// Input: the bytes the terminal sends, then the lengths of the pieces to split them into
// (one byte each, 1-64), then the number of those lengths (the last byte, 0-31). Pieces
// beyond the given lengths take what is left.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace drusel::fuzzing {
namespace {

using Clock = KeyDecoder::Clock;

constexpr size_t kMaxSplits = 32;
constexpr size_t kMaxPiece = 64;
// Far beyond every wait of the decoder: a pending byte is decided by then.
constexpr std::chrono::hours kLongAfter{1};

[[noreturn]] void Stop(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

std::vector<uint16_t> Drain(KeyDecoder& decoder) {
  std::vector<uint16_t> keys;
  while (std::optional<uint16_t> next = decoder.Next()) keys.push_back(*next);
  return keys;
}

// Lets every wait run out, one deadline after the other, until nothing is pending.
void ExpireAll(KeyDecoder& decoder, Clock::time_point& now, size_t bytes) {
  for (size_t rounds = 0; std::optional<Clock::time_point> deadline = decoder.Deadline();
       ++rounds) {
    if (rounds > bytes + 1) Stop("pending bytes never decided");
    if (*deadline > now + kLongAfter) Stop("a wait longer than an hour");
    now = std::max(now, *deadline);
    decoder.Expire(now);
  }
  decoder.Expire(now + kLongAfter);
  if (decoder.Deadline()) Stop("still pending after every wait");
}

// Feeds the pieces, each a millisecond after the one before; between pieces the decoder is
// told that time passed, though not as far as any deadline, which must change nothing.
std::vector<uint16_t> Decode(const std::vector<std::string_view>& pieces, size_t total) {
  KeyDecoder decoder;
  Clock::time_point now{};
  std::vector<uint16_t> keys;
  for (std::string_view piece : pieces) {
    decoder.Feed(piece, now);
    if (std::optional<Clock::time_point> deadline = decoder.Deadline();
        deadline && *deadline > now) {
      decoder.Expire(now + (*deadline - now) / 2);
    }
    std::vector<uint16_t> got = Drain(decoder);
    keys.insert(keys.end(), got.begin(), got.end());
    now += std::chrono::milliseconds(1);
  }
  ExpireAll(decoder, now, total);
  std::vector<uint16_t> rest = Drain(decoder);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

void Run(std::string_view input) {
  if (input.empty()) return;
  size_t splits = static_cast<uint8_t>(input.back()) % kMaxSplits;
  input.remove_suffix(1);
  if (splits > input.size()) splits = input.size();
  std::string_view lengths = input.substr(input.size() - splits);
  std::string_view bytes = input.substr(0, input.size() - splits);

  std::vector<std::string_view> whole = {bytes};
  std::vector<std::string_view> single;
  for (size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
  std::vector<std::string_view> split;
  size_t at = 0;
  for (char length : lengths) {
    if (at >= bytes.size()) break;
    size_t take = 1 + static_cast<uint8_t>(length) % kMaxPiece;
    split.push_back(bytes.substr(at, take));
    at += take;
  }
  if (at < bytes.size()) split.push_back(bytes.substr(at));

  const std::vector<uint16_t> atOnce = Decode(whole, bytes.size());
  if (atOnce.size() > bytes.size()) Stop("more keys than bytes");
  if (Decode(single, bytes.size()) != atOnce) Stop("one byte at a time decodes otherwise");
  if (Decode(split, bytes.size()) != atOnce) Stop("split pieces decode otherwise");
}

}  // namespace
}  // namespace drusel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drusel::fuzzing::Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
