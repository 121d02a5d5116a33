#include "browser/search.h"

#include <locale.h>
#include <regex.h>

#include <algorithm>
#include <cstring>

#include "document/letter_case.h"
#include "document/node_lines.h"

namespace drusel {

struct regex_holder {
  regex_t regex{};
};

namespace {

// The C locale: the pattern and the text are code page 437 bytes, one character each,
// whatever the user's locale says; only ASCII letters fold there.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Runs work under the C locale and restores the thread's locale after it.
template <typename Work>
auto InCLocale(Work work) {
  const locale_t c = CLocale();
  const locale_t previous = c != nullptr ? uselocale(c) : nullptr;
  auto result = work();
  if (previous != nullptr) uselocale(previous);
  return result;
}

constexpr std::string_view kSpecial = "\\^$.[]|()*+?{}";

bool IsLiteral(std::string_view text) {
  return text.find_first_of(kSpecial) == std::string_view::npos;
}

// Reads "{m}", "{m,}" or "{m,n}" at text[at]; the number of copies the library makes of the
// repeated part, or nothing when this is no interval.
std::optional<int64_t> IntervalCopies(std::string_view text, size_t& at) {
  size_t i = at + 1;
  int64_t numbers[2] = {-1, -1};
  int count = 0;
  for (; i < text.size() && count < 2; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (numbers[count] < 0) numbers[count] = 0;
      numbers[count] = std::min<int64_t>(numbers[count] * 10 + (c - '0'), 1 << 20);
    } else if (c == ',' && count == 0) {
      count = 1;
    } else if (c == '}') {
      at = i;
      const int64_t low = std::max<int64_t>(numbers[0], 0);
      return std::max<int64_t>({low, numbers[1], 1});
    } else {
      break;
    }
  }
  return std::nullopt;
}

// The pattern's size as the library expands it: every character or bracket expression one
// node, a group the sum of its parts, a bounded repetition as many copies of its part as
// its larger bound, "+" one more copy. Back-references are refused outright: matching them
// takes time exponential in their number.
std::string CheckPattern(std::string_view text) {
  struct Level {
    int64_t size = 0;
    int64_t last = 0;  // the size of the part a repetition applies to
  };
  Level levels[64];
  int depth = 0;
  constexpr int64_t kCap = int64_t{1} << 40;
  for (size_t i = 0; i < text.size(); ++i) {
    Level& level = levels[depth];
    const char c = text[i];
    int64_t atom = 1;
    switch (c) {
      case '\\':
        if (i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
          return "back-references (\\1 to \\9) are not searched for";
        }
        ++i;
        break;
      case '[': {
        // A bracket expression up to its closing ']': a ']' first (after a '^') is one of
        // its characters, and [: :], [. .] and [= =] hold their own brackets.
        size_t j = i + 1;
        if (j < text.size() && text[j] == '^') ++j;
        if (j < text.size() && text[j] == ']') ++j;
        while (j < text.size() && text[j] != ']') {
          if (text[j] == '[' && j + 1 < text.size() &&
              (text[j + 1] == ':' || text[j + 1] == '.' || text[j + 1] == '=')) {
            const char kind = text[j + 1];
            const size_t close = text.find(std::string{kind, ']'}, j + 2);
            if (close == std::string_view::npos) break;
            j = close + 2;
          } else {
            ++j;
          }
        }
        i = j;
        break;
      }
      case '(':
        if (depth + 1 >= static_cast<int>(std::size(levels))) return "too many groups";
        levels[++depth] = {};
        continue;
      case ')':
        if (depth == 0) break;
        atom = levels[depth].size + 1;
        --depth;
        levels[depth].size += atom;
        levels[depth].last = atom;
        continue;
      case '*':
      case '?':
        level.size += 1;
        continue;
      case '+':
        level.size += level.last + 1;
        level.last *= 2;
        continue;
      case '{':
        if (const std::optional<int64_t> copies = IntervalCopies(text, i)) {
          level.size += level.last * (*copies - 1) + 1;
          level.last *= *copies;
          if (level.size > kCap || level.last > kCap) return "the pattern is too large";
          if (level.size > kMaxPatternSize) return "the pattern is too large";
          continue;
        }
        break;
      default:
        break;
    }
    level.size += atom;
    level.last = atom;
    if (level.size > kMaxPatternSize) return "the pattern is too large";
  }
  int64_t total = 0;
  for (int d = 0; d <= depth; ++d) total += levels[d].size;
  if (total > kMaxPatternSize) return "the pattern is too large";
  return {};
}

}  // namespace

SearchPattern::SearchPattern(std::string_view text)
    : text_(text), literal_(IsLiteral(text)), foldCase_(!HasCapital(text)) {
  if (text.empty()) {
    error_ = "no text";
    return;
  }
  if (literal_) return;
  error_ = CheckPattern(text);
  if (!error_.empty()) return;
  regex_ = std::make_unique<regex_holder>();
  const std::string pattern(text);
  const int flags = REG_EXTENDED | (foldCase_ ? REG_ICASE : 0);
  const int status = InCLocale([&] { return regcomp(&regex_->regex, pattern.c_str(), flags); });
  if (status != 0) {
    char reason[128];
    regerror(status, &regex_->regex, reason, sizeof reason);
    error_ = reason;
    regex_.reset();
  }
}

SearchPattern::~SearchPattern() {
  if (regex_) regfree(&regex_->regex);
}

SearchPattern::SearchPattern(SearchPattern&&) noexcept = default;

SearchPattern& SearchPattern::operator=(SearchPattern&& other) noexcept {
  if (this != &other) {
    if (regex_) regfree(&regex_->regex);
    text_ = std::move(other.text_);
    error_ = std::move(other.error_);
    literal_ = other.literal_;
    foldCase_ = other.foldCase_;
    regex_ = std::move(other.regex_);
  }
  return *this;
}

std::optional<SearchPattern::Found> SearchPattern::FindIn(std::string_view text,
                                                          size_t column) const {
  if (!Valid() || column > text.size()) return std::nullopt;
  if (literal_) {
    if (text_.size() > text.size()) return std::nullopt;
    const size_t lastStart = text.size() - text_.size();
    if (!foldCase_) {
      // Case counts: memchr finds each place where the first character stands.
      for (size_t c = column; c <= lastStart; ++c) {
        const void* at = std::memchr(text.data() + c, text_[0], lastStart + 1 - c);
        if (at == nullptr) return std::nullopt;
        c = static_cast<size_t>(static_cast<const char*>(at) - text.data());
        if (std::memcmp(text.data() + c + 1, text_.data() + 1, text_.size() - 1) == 0) {
          return Found{static_cast<int>(c), static_cast<int>(text_.size())};
        }
      }
      return std::nullopt;
    }
    // The pattern holds no capital: it is already in folded form.
    for (size_t c = column; c <= lastStart; ++c) {
      size_t i = 0;
      while (i < text_.size() &&
             FoldCase(static_cast<uint8_t>(text[c + i])) == static_cast<uint8_t>(text_[i])) {
        ++i;
      }
      if (i == text_.size()) return Found{static_cast<int>(c), static_cast<int>(text_.size())};
    }
    return std::nullopt;
  }
  // The library folds ASCII under REG_ICASE in the C locale; the code page's capitals are
  // folded here first. Text is at most a row wide, and is copied with a terminating NUL: a
  // string that regexec is given must have one, REG_STARTEND or not.
  char subject[kTitleSize > kSearchedColumns ? kTitleSize : kSearchedColumns + 1];
  const size_t length = std::min<size_t>(text.size(), sizeof subject - 1);
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    subject[i] = static_cast<char>(foldCase_ && byte >= 0x80 ? FoldCase(byte) : byte);
  }
  subject[length] = '\0';
  regmatch_t match[1];
  match[0].rm_so = static_cast<regoff_t>(std::min(column, length));
  match[0].rm_eo = static_cast<regoff_t>(length);
  const int status =
      InCLocale([&] { return regexec(&regex_->regex, subject, 1, match, REG_STARTEND); });
  if (status != 0) return std::nullopt;
  return Found{static_cast<int>(match[0].rm_so), static_cast<int>(match[0].rm_eo - match[0].rm_so)};
}

std::string_view WithoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view ShownText(const TextLine* line) {
  return WithoutLineEnd(line->Text()).substr(0, kSearchedColumns);
}

std::string_view TitleText(const Document& document, int16_t nodeIndex) {
  const char* title = document.nodes[nodeIndex].title;
  return WithoutLineEnd(std::string_view(title, strnlen(title, kTitleSize - 1)));
}

namespace {

// The first line after the node's searched lines: the node's last line, or the next node's
// first line when the node runs on into it unclosed. A node that nothing closes shows the
// next node's lines on its page too, but the search counts each line once, for the node
// whose heading it follows.
const TextLine* NodeStop(const Document& document, int16_t nodeIndex) {
  const TextLine* next =
      nodeIndex + 1 < document.nodeCount ? document.nodes[nodeIndex + 1].firstLine : nullptr;
  const TextLine* line = document.nodes[nodeIndex].firstLine;
  while (line != next && !ClosesNode(line)) line = line->Next();
  return line;
}

// A searched text: a node's title, or one of its lines. Places are ordered by key, a title
// just before its node's first line.
struct Place {
  int16_t node;
  const TextLine* line;
  bool title;
  std::string_view text;

  int64_t Key() const { return int64_t{line->Number()} * 2 + (title ? 0 : 1); }
};

int64_t KeyOf(const SearchPoint& point) {
  return int64_t{point.line->Number()} * 2 + (point.inTitle ? 0 : 1);
}

int64_t KeyOf(const Match& match) {
  return int64_t{match.line->Number()} * 2 + (match.inTitle ? 0 : 1);
}

// Calls visit(place) for every searched text in document order until it returns true;
// false when the deadline passed first or the interrupt said stop (looked at every few
// places; the interrupt at most every kInterruptLook).
template <typename Visit>
bool ForEachPlace(const Document& document, SearchClock::time_point deadline,
                  const SearchInterrupt& interrupt, bool& interrupted, Visit visit) {
  int sinceClock = 0;
  const bool timed = deadline != SearchClock::time_point::max() || interrupt;
  SearchClock::time_point looked = SearchClock::now();
  const auto late = [&] {
    if (!timed || ++sinceClock < 64) return false;
    sinceClock = 0;
    const SearchClock::time_point now = SearchClock::now();
    if (now >= deadline) return true;
    if (!interrupt || now - looked < kInterruptLook) return false;
    looked = now;
    interrupted = interrupt();
    return interrupted;
  };
  for (int16_t node = 0; node < document.nodeCount; ++node) {
    const TextLine* first = document.nodes[node].firstLine;
    if (first == nullptr) continue;
    if (visit(Place{node, first, true, TitleText(document, node)})) return true;
    const TextLine* stop = NodeStop(document, node);
    for (const TextLine* line = first; line != stop; line = line->Next()) {
      if (late()) return false;
      if (visit(Place{node, line, false, ShownText(line)})) return true;
    }
  }
  return true;
}

Match MatchOf(const Place& place, const SearchPattern::Found& found) {
  return Match{place.node, place.line, static_cast<int16_t>(found.column),
               static_cast<int16_t>(found.length), place.title};
}

}  // namespace

SearchResult FindMatch(const Document& document, const SearchPattern& pattern, SearchPoint from,
                       SearchDirection direction, SearchClock::time_point deadline,
                       const SearchInterrupt& interrupt) {
  bool interrupted = false;
  SearchResult result;
  if (!pattern.Valid() || from.line == nullptr) return result;
  const int64_t fromKey = KeyOf(from);
  std::optional<Match> found;
  std::optional<Match> wrapped;

  bool finished = false;
  if (direction == SearchDirection::kForward) {
    finished = ForEachPlace(document, deadline, interrupt, interrupted, [&](const Place& place) {
      const int64_t key = place.Key();
      // Before the start only the document's first match counts, for the wrap.
      if (key < fromKey) {
        if (wrapped) return false;
        if (auto first = pattern.FindIn(place.text, 0)) wrapped = MatchOf(place, *first);
        return false;
      }
      const size_t start = key == fromKey ? static_cast<size_t>(std::max(from.column, 0)) : 0;
      if (auto at = pattern.FindIn(place.text, start)) {
        found = MatchOf(place, *at);
        return true;
      }
      if (!wrapped && start > 0) {
        if (auto first = pattern.FindIn(place.text, 0)) wrapped = MatchOf(place, *first);
      }
      return false;
    });
  } else {
    finished = ForEachPlace(document, deadline, interrupt, interrupted, [&](const Place& place) {
      const int64_t key = place.Key();
      // Every column a match begins at counts, overlapping or not: N steps back to the
      // last one that begins before from.
      for (auto at = pattern.FindIn(place.text, 0); at;
           at = pattern.FindIn(place.text, static_cast<size_t>(at->column) + 1)) {
        const bool before = key < fromKey || (key == fromKey && at->column < from.column);
        (before ? found : wrapped) = MatchOf(place, *at);
      }
      return false;
    });
  }
  if (!finished) {
    (interrupted ? result.interrupted : result.timedOut) = true;
    return result;
  }
  if (found) {
    result.match = found;
  } else if (wrapped) {
    result.match = wrapped;
    result.wrapped = true;
  }
  return result;
}

std::optional<Match> FindMatch(const Document& document, std::string_view text, SearchPoint from,
                               SearchDirection direction) {
  return FindMatch(document, SearchPattern(text), from, direction).match;
}

MatchCount CountMatches(const Document& document, const SearchPattern& pattern, const Match& match,
                        SearchClock::time_point softDeadline, SearchClock::time_point hardDeadline,
                        const SearchInterrupt& interrupt) {
  MatchCount count;
  if (!pattern.Valid() || match.line == nullptr) return count;
  const int64_t matchKey = KeyOf(match);
  int sinceClock = 0;
  bool stopped = false;
  bool interrupted = false;
  const bool finished =
      ForEachPlace(document, hardDeadline, interrupt, interrupted, [&](const Place& place) {
        const int64_t key = place.Key();
        ForEachMatchIn(pattern, place.text, [&](int column, int) {
          if (count.number == 0 &&
              (key > matchKey || (key == matchKey && column >= match.column))) {
            count.number = count.total + 1;
          }
          ++count.total;
        });
        // Once the match is counted, the rest gets the time that is left before the soft
        // deadline.
        if (count.number == 0 || ++sinceClock < 64) return false;
        sinceClock = 0;
        stopped = SearchClock::now() >= softDeadline;
        return stopped;
      });
  count.complete = finished && !stopped;
  return count;
}

}  // namespace drusel
