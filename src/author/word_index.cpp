#include "author/word_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

#include "author/html_text.h"
#include "author/page_file_name.h"
#include "document/attributes.h"
#include "page/text_screen.h"

namespace drusel {

namespace {

constexpr size_t kShortestWord = 3;

// At most this many parts, however many processors the machine has.
constexpr size_t kMostParts = 4;

// Per code page 437 character: the letter it sorts as (lower-case ASCII, its own digit for
// a digit, 0 for a character that is in no word), and the character it folds to when case
// does not count.
struct Letters {
  std::array<char, 256> base{};
  std::array<uint8_t, 256> fold{};
  Letters() {
    for (int c = 0; c < 256; ++c) fold[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) {
      base[static_cast<size_t>(c)] = static_cast<char>(c);
      base[static_cast<size_t>(c - 'a' + 'A')] = static_cast<char>(c);
      fold[static_cast<size_t>(c - 'a' + 'A')] = static_cast<uint8_t>(c);
    }
    for (int c = '0'; c <= '9'; ++c) base[static_cast<size_t>(c)] = static_cast<char>(c);
    // The accented letters of the PC, from 0x80 and from 0xA0, and the sharp s.
    constexpr char kFrom80[] = "cueaaaaceeeiiiaaeaaooouuyou";
    for (size_t i = 0; i + 1 < sizeof kFrom80; ++i) base[0x80 + i] = kFrom80[i];
    constexpr char kFromA0[] = "aiounn";
    for (size_t i = 0; i + 1 < sizeof kFromA0; ++i) base[0xA0 + i] = kFromA0[i];
    base[0xE1] = 's';
    // Capitals and their small letters: Ç ç, Ä ä, Å å, É é, Æ æ, Ö ö, Ü ü, Ñ ñ.
    constexpr std::pair<uint8_t, uint8_t> kCapitals[] = {{0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86},
                                                         {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94},
                                                         {0x9A, 0x81}, {0xA5, 0xA4}};
    for (auto [capital, small] : kCapitals) fold[capital] = small;
    MakeWordTable();
  }
  // Per character: 0 outside words, else its folded form, with kLetterBit set for a letter.
  std::array<uint16_t, 256> word{};
  static constexpr uint16_t kLetterBit = 0x100;
  void MakeWordTable() {
    for (int c = 0; c < 256; ++c) {
      const char b = base[static_cast<size_t>(c)];
      if (b == 0) continue;
      word[static_cast<size_t>(c)] = static_cast<uint16_t>(fold[static_cast<size_t>(c)] |
                                                           (b >= 'a' && b <= 'z' ? kLetterBit : 0));
    }
  }
};

const Letters kLetters;

// Alphabetical order: by the letters without their accents, then by the words themselves.
bool Before(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char x = kLetters.base[static_cast<uint8_t>(a[i])];
    const char y = kLetters.base[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Keeps the pieces of a file it is handed while the whole stays within a bound; the piece
// that passes it stops the maker.
class KeepingSink final : public HtmlSink {
 public:
  struct Passed {};

  explicit KeepingSink(size_t most) : most_(most) {}
  std::vector<std::string> pieces;

 protected:
  void Take(std::string_view more) override {
    bytes_ += more.size();
    if (bytes_ > most_) throw Passed{};
    pieces.emplace_back(more);
  }

 private:
  size_t most_;
  size_t bytes_ = 0;
};

}  // namespace

WordIndex::WordIndex(const Document& document, const WebPages& pages, size_t onePageBytes,
                     int64_t linesForAPart, size_t mostParts)
    : pages_(pages) {
  titles_.resize(static_cast<size_t>(document.nodeCount));
  const std::vector<int16_t>& nodes = pages.Pages();
  for (int16_t node : nodes) titles_[static_cast<size_t>(node)] = HtmlText(pages.PlainTitle(node));

  // Parts of about equal numbers of lines, whole pages each, read side by side and taken
  // together in document order.
  int64_t lines = 0;
  for (int16_t node : nodes) lines += pages.EndLineNumber(node) - pages.FirstLineNumber(node);
  if (mostParts == 0) mostParts = std::min<size_t>(std::thread::hardware_concurrency(), kMostParts);
  const int64_t partsForLines = lines / std::max<int64_t>(linesForAPart, 1);
  constexpr size_t kPartsNumbered = size_t{1} << (32 - kPartShift);
  const size_t parts =
      std::clamp<size_t>(std::min({mostParts, static_cast<size_t>(partsForLines), kPartsNumbered}),
                         1, std::max<size_t>(nodes.size(), 1));
  std::vector<size_t> bounds = {0};
  int64_t counted = 0;
  for (size_t k = 0; k < nodes.size() && bounds.size() < parts; ++k) {
    counted += pages.EndLineNumber(nodes[k]) - pages.FirstLineNumber(nodes[k]);
    if (counted * static_cast<int64_t>(parts) >= lines * static_cast<int64_t>(bounds.size())) {
      bounds.push_back(k + 1);
    }
  }
  while (bounds.size() <= parts) bounds.push_back(nodes.size());
  std::vector<Table> tables(parts);
  for (size_t part = 0; part < parts; ++part) tables[part].part = static_cast<uint32_t>(part);
  std::vector<std::future<void>> reads;
  for (size_t part = 1; part < parts; ++part) {
    auto read = [&, part] { tables[part].Read(document, pages, bounds[part], bounds[part + 1]); };
    try {
      reads.push_back(std::async(std::launch::async, read));
    } catch (const std::system_error&) {
      read();  // no thread to be had: here and now
    }
  }
  tables[0].Read(document, pages, bounds[0], bounds[1]);
  for (std::future<void>& read : reads) read.get();
  for (size_t part = 1; part < parts; ++part) Merge(tables, part);
  table_ = std::move(tables[0]);
  // The other parts keep only their places, which the chains run through.
  for (size_t part = 1; part < parts; ++part)
    laterPlaces_.push_back(std::move(tables[part].places));
  const std::vector<Entry>& entries = table_.entries;

  // The words of more than half the nodes are left out; the others are sorted.
  const bool leavesCommon = nodes.size() >= kFewestNodesForCommon;
  std::vector<uint32_t> common;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const bool isCommon = leavesCommon && size_t{entries[i].nodes} * 2 > nodes.size();
    (isCommon ? common : sorted_).push_back(i);
  }
  auto alphabetical = [this, &entries](uint32_t a, uint32_t b) {
    return Before(WordOf(entries[a]), WordOf(entries[b]));
  };
  std::sort(sorted_.begin(), sorted_.end(), alphabetical);
  std::sort(common.begin(), common.end(), alphabetical);
  for (uint32_t i : common) common_.emplace_back(WordOf(entries[i]));
  for (size_t i = 0; i < sorted_.size(); ++i) {
    const char initial = InitialOf(WordOf(entries[sorted_[i]]));
    if (groups_.empty() || groups_.back().initial != initial) {
      groups_.push_back({initial, 1, i, i});
    }
    groups_.back().end = i + 1;
  }

  // One page when it stays within the bound: it is made here, and kept to be written, until
  // it passes the bound.
  KeepingSink kept(onePageBytes);
  try {
    WriteIndex(kept, true, nullptr);
    onePage_ = true;
    onePagePieces_ = std::move(kept.pieces);
  } catch (const KeepingSink::Passed&) {
    onePage_ = false;
  }
  fileNames_.emplace_back(kWordIndexName);
  files_.push_back({File::Kind::kIndex, 0, 0, 0, 0});
  if (!onePage_) {
    LayOutGroups(onePageBytes);
    for (size_t g = 0; g < groups_.size(); ++g) {
      fileNames_.push_back(WordIndexPageName(groups_[g].initial, groups_[g].part));
      files_.push_back({File::Kind::kGroup, g, 0, 0, 0});
    }
  }
  LayOutWordPages();
}

// Parts an initial's words into pages that each stay within the bound with their head and
// foot: a part ends before the entry that would pass it, and holds at least one entry. An
// initial of several pages has a row of links to them on each, so the room is laid out
// again, less that row, until the rows fit.
void WordIndex::LayOutGroups(size_t pageBytes) {
  StringSink frame;
  const Group none{'a', 1, 0, 0};
  WriteIndex(frame, false, &none);
  constexpr size_t kPartLink = 64;  // a link to one page of an initial, and more
  std::vector<size_t> sizes(sorted_.size());
  for (size_t i = 0; i < sorted_.size(); ++i) sizes[i] = EntryBytes(i);
  const std::vector<Group> initials = groups_;
  size_t row = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const size_t taken = frame.whole.size() + row;
    const size_t room = pageBytes > taken ? pageBytes - taken : 0;
    std::vector<Group> parted;
    size_t mostParts = 1;
    for (const Group& group : initials) {
      Group part{group.initial, 1, group.begin, group.begin};
      size_t bytes = 0;
      for (size_t i = group.begin; i < group.end; ++i) {
        if (part.end > part.begin && bytes + sizes[i] > room) {
          parted.push_back(part);
          part = {group.initial, part.part + 1, i, i};
          bytes = 0;
        }
        bytes += sizes[i];
        part.end = i + 1;
      }
      parted.push_back(part);
      mostParts = std::max(mostParts, part.part);
    }
    groups_ = std::move(parted);
    const size_t needed = mostParts > 1 ? (mostParts + 1) * kPartLink : 0;
    if (needed <= row) break;
    row = needed;
  }
}

// A page, or pages of kPlacesPerPage places, for each word that has more places than its
// entry shows, and where each page's places begin.
void WordIndex::LayOutWordPages() {
  for (size_t i = 0; i < sorted_.size(); ++i) {
    const Entry& entry = table_.entries[sorted_[i]];
    if (entry.places <= kPlacesShown) continue;
    const size_t parts = (entry.places + kPlacesPerPage - 1) / kPlacesPerPage;
    uint32_t at = entry.first;
    for (size_t part = 1; part <= parts; ++part) {
      files_.push_back({File::Kind::kWord, i, part, parts, at});
      fileNames_.push_back(WordPageName(WordOf(entry), part));
      if (part == parts) break;
      for (size_t k = 0; k < kPlacesPerPage; ++k) at = PlaceAt(at).next;
    }
  }
}

// The hash of a word from its first 16 characters, taken as two numbers (zeros past its
// end), and the rest; the two numbers tell most words apart without comparing characters.
uint64_t WordIndex::HashOf(const Key& key, std::string_view word) {
  uint64_t hash =
      (key.head[0] * 0x9E3779B97F4A7C15u) ^ (key.head[1] * 0xC2B2AE3D27D4EB4Fu) ^ word.size();
  for (size_t i = sizeof key.head; i < word.size(); ++i) {
    hash = (hash ^ static_cast<uint8_t>(word[i])) * 0x100000001B3u;
  }
  return hash ^ (hash >> 29);
}

void WordIndex::Table::Read(const Document& document, const WebPages& pages, size_t begin,
                            size_t end) {
  const std::vector<int16_t>& nodes = pages.Pages();
  for (size_t k = begin; k < end; ++k) {
    const int16_t node = nodes[k];
    const char* title = document.nodes[node].title;
    AddWords(title, std::strlen(title), node, 1);

    // The node's own lines: up to the end of its page, or to the next page's first line
    // when that comes sooner (a node that no "@endnode" closes runs on into it).
    const int32_t first = pages.FirstLineNumber(node);
    int32_t last = pages.EndLineNumber(node);
    if (k + 1 < nodes.size()) last = std::min(last, pages.FirstLineNumber(nodes[k + 1]));
    const TextLine* line = document.nodes[node].firstLine;
    for (; line != nullptr && line->Number() < last; line = line->Next()) {
      if (!line->HasText()) continue;
      const std::string_view text = line->Text().substr(0, kScreenColumns);
      AddWords(text.data(), text.size(), node, line->Number() - first + 2);
    }
  }
}

// Takes the words of a part into the first: each of its chains is hung at the end of the
// same word's chain there, its places staying where they are.
void WordIndex::Merge(std::vector<Table>& tables, size_t part) {
  Table& into = tables[0];
  const Table& later = tables[part];
  for (const Entry& theirs : later.entries) {
    Entry& entry = into.entries[into.FindOrAdd(later.WordOf(theirs), theirs.key)];
    if (entry.places == 0) {
      entry.first = theirs.first;
    } else {
      tables[entry.last >> kPartShift].places[entry.last & kInPart].next = theirs.first;
    }
    entry.last = theirs.last;
    // The parts hold whole pages, so no node is counted in two of them.
    entry.places += theirs.places;
    entry.nodes += theirs.nodes;
    entry.lastNode = theirs.lastNode;
    entry.lastLine = theirs.lastLine;
  }
}

// Takes the words apart as it reads, folding each character and gathering the first 16 in
// two numbers on the way, so that a word costs one look into the table.
void WordIndex::Table::AddWords(const char* text, size_t length, int16_t node, int32_t line) {
  char word[kScreenColumns];
  for (size_t i = 0; i < length;) {
    uint16_t shown = kLetters.word[static_cast<uint8_t>(text[i])];
    if (shown == 0) {
      ++i;
      continue;
    }
    size_t size = 0;
    uint16_t letters = 0;
    Key key;
    do {
      letters |= shown;
      const uint64_t folded = shown & 0xFF;
      if (size < 8) {
        key.head[0] |= folded << (8 * size);
      } else if (size < 16) {
        key.head[1] |= folded << (8 * (size - 8));
      }
      word[size++] = static_cast<char>(folded);
      ++i;
    } while (i < length && (shown = kLetters.word[static_cast<uint8_t>(text[i])]) != 0);
    if ((letters & Letters::kLetterBit) != 0 && size >= kShortestWord) {
      const std::string_view found(word, size);
      key.hash = HashOf(key, found);
      AddPlace(found, key, node, line);
    }
  }
}

uint32_t WordIndex::Table::FindOrAdd(std::string_view word, const Key& key) {
  if ((entries.size() + 1) * 2 > slots.size()) Grow();
  const size_t mask = slots.size() - 1;
  for (size_t slot = static_cast<size_t>(key.hash) & mask;; slot = (slot + 1) & mask) {
    const uint32_t at = slots[slot];
    if (at == 0) {
      Entry entry;
      entry.key = key;
      entry.wordAt = static_cast<uint32_t>(words.size());
      entry.wordSize = static_cast<uint8_t>(word.size());
      words += word;
      entries.push_back(entry);
      slots[slot] = static_cast<uint32_t>(entries.size());
      return static_cast<uint32_t>(entries.size() - 1);
    }
    const Entry& entry = entries[at - 1];
    if (entry.key.hash == key.hash && entry.key.head[0] == key.head[0] &&
        entry.key.head[1] == key.head[1] && entry.wordSize == word.size() &&
        (word.size() <= 16 || WordOf(entry) == word)) {
      return at - 1;
    }
  }
}

void WordIndex::Table::Grow() {
  std::vector<uint32_t> grown(std::max<size_t>(slots.size() * 2, 1024), 0);
  const size_t mask = grown.size() - 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t slot = static_cast<size_t>(entries[i].key.hash) & mask;
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = static_cast<uint32_t>(i + 1);
  }
  slots = std::move(grown);
}

void WordIndex::Table::AddPlace(std::string_view word, const Key& key, int16_t node, int32_t line) {
  Entry& entry = entries[FindOrAdd(word, key)];
  // A word twice on one line is one place.
  if (entry.places > 0 && entry.lastNode == node && entry.lastLine == line) return;
  if (entry.places == 0 || entry.lastNode != node) ++entry.nodes;
  entry.lastNode = node;
  entry.lastLine = line;
  ++entry.places;
  places.push_back({node, line, 0});
  const auto at = static_cast<uint32_t>((part << kPartShift) | (places.size() - 1));
  if (entry.places == 1) {
    entry.first = at;
  } else {
    places[entry.last & kInPart].next = at;
  }
  entry.last = at;
}

char WordIndex::InitialOf(std::string_view word) {
  const char b = kLetters.base[static_cast<uint8_t>(word[0])];
  return b >= 'a' && b <= 'z' ? b : '0';
}

}  // namespace drusel
