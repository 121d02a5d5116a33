// Search speed: a regular expression search that finds nothing, through a large document (417
// nodes, the most the node table holds, in 32,767 line records of 129 stored characters;
// drusel has no limit on the number of lines), beside a plain memchr pass over the same stored
// text, the literal search that finds nothing, and the count of every match of a common word,
// all timed in one run. Goals: the regular expression search under 30 ms, the literal one
// under 20 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/search.h"
#include "null_console.h"
#include "page/window.h"
#include "program/screen_load.h"

namespace drusel {
namespace {

constexpr int kNodes = 417;
constexpr int kMaxRecords = 32767;
constexpr size_t kStoredCharacters = 129;
// Each node leaves two records besides its text lines: its first record and the one its
// @endnode marks.
constexpr int kTextLines = kMaxRecords - 2 * kNodes - 1;

// Lines of words in lower and upper case, so that the search's first-letter test passes
// often; none of them holds the pattern.
std::string MakeDocument() {
  static const char* const kWords[] = {"Quick",   "zebras",   "quietly", "Zoom", "past", "quays,",
                                       "quoting", "Zanzibar", "quilts",  "zero", "quads"};
  std::string text;
  int word = 0;
  for (int node = 0; node < kNodes; ++node) {
    text += "@node N" + std::to_string(node) + "\n";
    const int lines = kTextLines / kNodes + (node < kTextLines % kNodes ? 1 : 0);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      while (line.size() < kStoredCharacters) {
        line += kWords[word++ % std::size(kWords)];
        line += ' ';
      }
      line.resize(kStoredCharacters);
      text += line + "\n";
    }
    text += "@endnode\n";
  }
  return text;
}

class LoadedDocument {
 public:
  LoadedDocument() {
    window_.SetRows(0, 24);
    LoadDocumentBytes(MakeDocument(), document, history_, console_, window_);
  }
  ~LoadedDocument() { ReleaseDocument(document, history_); }
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;

  Document document;

 private:
  History history_;
  NullConsole console_;
  Window window_;
};

const LoadedDocument& Largest() {
  static const LoadedDocument loaded;
  return loaded;
}

SearchPoint Start(const Document& document) { return {document.nodes[0].firstLine, 0}; }

// A regular expression that no line holds, whose first character is common in the text.
constexpr const char* kNothingRegex = "q[a-z]+ [0-9]+x";
// A word that stands on every line, several times.
constexpr const char* kCommonWord = "past";

// The stored text of every record, one memchr over each for a byte it never holds.
size_t PlainPass(const Document& document) {
  size_t bytes = 0;
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    const std::string_view text = line->Text();
    if (text.empty()) continue;
    const void* end = std::memchr(text.data(), '\0', text.size());
    bytes += end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text.data())
                            : text.size();
  }
  return bytes;
}

template <typename Work>
double BestSeconds(Work work, int rounds) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void SearchNothingFolded(benchmark::State& state) {
  const Document& document = Largest().document;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindMatch(document, "zqx", Start(document), SearchDirection::kForward));
  }
}

void SearchNothingExact(benchmark::State& state) {
  const Document& document = Largest().document;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindMatch(document, "Zqx", Start(document), SearchDirection::kForward));
  }
}

void SearchNothingRegex(benchmark::State& state) {
  const Document& document = Largest().document;
  const SearchPattern pattern(kNothingRegex);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindMatch(document, pattern, Start(document), SearchDirection::kForward));
  }
}

void PlainMemchrPass(benchmark::State& state) {
  const Document& document = Largest().document;
  for (auto _ : state) benchmark::DoNotOptimize(PlainPass(document));
}

// The times side by side, the best of many rounds of each, taken in turn.
void SearchBesidePlainPass(benchmark::State& state) {
  const Document& document = Largest().document;
  const SearchPattern regex(kNothingRegex);
  const SearchPattern common(kCommonWord);
  const auto far = SearchClock::now() + std::chrono::hours(1);
  double regexTime = 1e9;
  double folded = 1e9;
  double exact = 1e9;
  double plain = 1e9;
  double counting = 1e9;
  size_t bytes = 0;
  MatchCount count;
  for (auto _ : state) {
    for (int round = 0; round < 20; ++round) {
      regexTime = std::min(regexTime,
                           BestSeconds(
                               [&] {
                                 benchmark::DoNotOptimize(FindMatch(
                                     document, regex, Start(document), SearchDirection::kForward));
                               },
                               1));
      folded =
          std::min(folded, BestSeconds(
                               [&] {
                                 benchmark::DoNotOptimize(FindMatch(
                                     document, "zqx", Start(document), SearchDirection::kForward));
                               },
                               1));
      exact =
          std::min(exact, BestSeconds(
                              [&] {
                                benchmark::DoNotOptimize(FindMatch(document, "Zqx", Start(document),
                                                                   SearchDirection::kForward));
                              },
                              1));
      plain = std::min(plain, BestSeconds([&] { bytes = PlainPass(document); }, 1));
      if (round < 5) {
        counting = std::min(counting, BestSeconds(
                                          [&] {
                                            const Match first =
                                                *FindMatch(document, common, Start(document),
                                                           SearchDirection::kForward)
                                                     .match;
                                            count = CountMatches(document, common, first, far, far);
                                          },
                                          1));
      }
    }
  }
  state.counters["regex_ms"] = regexTime * 1e3;
  state.counters["search_ms"] = folded * 1e3;
  state.counters["memchr_ms"] = plain * 1e3;
  state.counters["count_ms"] = counting * 1e3;
  std::printf(
      "largest document, %d records, %d nodes, %.1f MB stored:\n"
      "  regular expression \"%s\" that finds nothing %.2f ms (goal: under 30 ms)\n"
      "  memchr pass over the same text %.2f ms; regular expression/memchr %.1f\n"
      "  literal search that finds nothing %.2f ms (either case), %.2f ms (case counts)"
      " (goal: under 20 ms)\n"
      "  count of every \"%s\": %d matches%s in %.2f ms\n",
      document.tail->Number() + 1, document.nodeCount, static_cast<double>(bytes) / 1e6,
      kNothingRegex, regexTime * 1e3, plain * 1e3, regexTime / plain, folded * 1e3, exact * 1e3,
      kCommonWord, count.total, count.complete ? "" : " (not all)", counting * 1e3);
}

BENCHMARK(SearchNothingFolded)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchNothingExact)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchNothingRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainMemchrPass)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchBesidePlainPass)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drusel
