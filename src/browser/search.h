#pragma once
// Finding a pattern in the document: the nodes' titles and the shown characters of their
// lines, in document order, wrapping round at the end. Lines outside nodes are never
// searched. A pattern is a POSIX extended regular expression, read byte by byte as code page
// 437 (the document's characters, whatever the locale); a pattern without a regular
// expression's special characters is looked for as it is written, which is faster.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
// Smart case folds by the PC's letter case: FoldCase and HasCapital.
#include "document/letter_case.h"
#include "document/page_width.h"
#include "page/match.h"
#include "page/position.h"

namespace drusel {

// A row shows at most this many characters of a line; the rest is never shown, so never
// found.
inline constexpr int kSearchedColumns = kPageColumns;

// A pattern's size as the regular expression library expands it (each repeat of a bounded
// repetition is a copy): past this a pattern is refused, since its compiling and matching
// grow with it.
inline constexpr int kMaxPatternSize = 256;

// How long one search may take before it gives up. A search through the largest document
// takes a few milliseconds; only a pattern written to be slow reaches this.
inline constexpr std::chrono::milliseconds kSearchTimeLimit{1000};

struct regex_holder;  // the compiled regular expression (regex_t)

class SearchPattern {
 public:
  // Compiles text. Case counts only when it holds a capital letter. Error() says why a
  // pattern cannot be searched for: the library's reason for an invalid one, or that it
  // holds a back-reference (whose matching can take exponential time) or is too large.
  explicit SearchPattern(std::string_view text);
  ~SearchPattern();
  SearchPattern(SearchPattern&&) noexcept;
  SearchPattern& operator=(SearchPattern&&) noexcept;

  const std::string& Text() const { return text_; }
  bool Valid() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  bool Literal() const { return literal_; }

  // The first match in text that begins at column or after it: its column and length (0
  // for an empty match). Columns before column are still seen as what comes before, so ^
  // matches only at the line's start.
  struct Found {
    int column = 0;
    int length = 0;
    bool operator==(const Found&) const = default;
  };
  std::optional<Found> FindIn(std::string_view text, size_t column) const;

 private:
  std::string text_;
  std::string error_;
  bool literal_ = false;
  bool foldCase_ = false;
  std::unique_ptr<regex_holder> regex_;
};

// A place in the document to search from: a line and a column on it, or a column of a
// node's title (the title comes before the node's first line).
struct SearchPoint {
  const TextLine* line = nullptr;
  int column = 0;
  bool inTitle = false;
  int16_t nodeIndex = 0;  // the node of a title
};

enum class SearchDirection { kForward, kBackward };

struct SearchResult {
  std::optional<Match> match;
  bool wrapped = false;      // found only by going round the end (forward) or the start
  bool timedOut = false;     // gave up at the deadline; nothing was found
  bool interrupted = false;  // stopped because the user typed; nothing was found
};

using SearchClock = std::chrono::steady_clock;

// Asked now and then while a search runs (once it has run for kInterruptLook, and then every
// kInterruptLook): true stops it, as a key typed meanwhile does. A search quicker than that
// is never stopped, so that keys typed ahead (n n n) each find their match. An empty one never
// stops it.
using SearchInterrupt = std::function<bool()>;
inline constexpr std::chrono::milliseconds kInterruptLook{20};

// Forward: the first match that begins at from or after it, else (wrapping round) the first
// match of the document. Backward: the last match that begins before from, else the last
// of the document. A match never spans two lines. Nothing for an invalid pattern, or when no
// title or line holds it.
SearchResult FindMatch(const Document& document, const SearchPattern& pattern, SearchPoint from,
                       SearchDirection direction,
                       SearchClock::time_point deadline = SearchClock::time_point::max(),
                       const SearchInterrupt& interrupt = {});

// The same with the pattern compiled from text, without a deadline: the match alone.
std::optional<Match> FindMatch(const Document& document, std::string_view text, SearchPoint from,
                               SearchDirection direction);

// Where a match stands among all of the document's: the matches that n finds one after the
// other from the document's start (each from the end of the one before).
struct MatchCount {
  int32_t number = 0;     // the match's number, from 1; 0 when the count stopped before it
  int32_t total = 0;      // the matches counted
  bool complete = false;  // the whole document was counted
};

// Counts the matches up to and including match, then on until the end or until softDeadline
// has passed; the count stops at hardDeadline wherever it is.
MatchCount CountMatches(const Document& document, const SearchPattern& pattern, const Match& match,
                        SearchClock::time_point softDeadline, SearchClock::time_point hardDeadline,
                        const SearchInterrupt& interrupt = {});

// Calls paint(column, length) for every match in text (non-overlapping, as n steps).
template <typename Paint>
void ForEachMatchIn(const SearchPattern& pattern, std::string_view text, Paint paint) {
  size_t column = 0;
  while (column <= text.size()) {
    const std::optional<SearchPattern::Found> found = pattern.FindIn(text, column);
    if (!found) return;
    paint(found->column, found->length);
    column = static_cast<size_t>(found->column + (found->length > 0 ? found->length : 1));
  }
}

// text without the blank that stands for its line end: every line read with a line end
// keeps one blank for it, and so does a title whose closing quote is missing. Blanks before
// that one are the text's own and stay. Neither a line nor a title records whether it was
// read with a line end (the file's last line may have none, a NUL byte cuts a line short, a
// title's quotes may end in a blank): a blank such a text ends in is taken for the line end
// too, which moves its $ one column left, past a blank.
std::string_view WithoutLineEnd(std::string_view text);

// The characters of a line that its row shows, and of a node's title row, as the search
// sees them: without the line end's blank, so that $ matches after the last character
// shown. The columns are the row's: a title keeps the blanks that centre it, so ^ matches
// in front of them.
std::string_view ShownText(const TextLine* line);
std::string_view TitleText(const Document& document, int16_t nodeIndex);

}  // namespace drusel
