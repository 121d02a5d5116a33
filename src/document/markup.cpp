#include "document/markup.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "document/attributes.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/line_store.h"
#include "document/page_width.h"
#include "document/store.h"
#include "document/word.h"

namespace drusel {

namespace {

constexpr int kRowColumns = kPageColumns;
constexpr int kMaxRunCount = 255;
constexpr std::string_view kLinkKeyword = "link ";

// Writes a run list from characters added in attribute order: a run grows while the
// attribute stays, and a run longer than a count byte holds goes on in a new one.
class RunWriter {
 public:
  explicit RunWriter(AttributeRun* runs) : runs_(runs) {}

  void Add(uint8_t attribute, int length) {
    if (count_ > 0 && runs_[count_ - 1].attribute == attribute) {
      AttributeRun& last = runs_[count_ - 1];
      int room = kMaxRunCount - last.count;
      int taken = length < room ? length : room;
      last.count = static_cast<uint8_t>(last.count + taken);
      length -= taken;
    }
    for (; length > 0; length -= kMaxRunCount) {
      runs_[count_++] = AttributeRun{
          attribute, static_cast<uint8_t>(length < kMaxRunCount ? length : kMaxRunCount)};
    }
  }

  // Writes the end pair; returns the number of runs before it.
  int Finish() {
    runs_[count_] = AttributeRun{0, 0};
    return count_;
  }

 private:
  AttributeRun* runs_;
  int count_ = 0;
};

// The character workspace and the runs of one text line. The runs are written as the
// characters are stored, so they cover exactly the stored text. column counts every
// character the line shows, also past the stored limit, so that links further on keep their
// columns.
struct LineWorkspace {
  char text[kTextLineLimit + 1];
  AttributeRun runs[kRunWorkspaceSize / sizeof(AttributeRun)];
  RunWriter runWriter{runs};
  int column = 0;

  void Store(char character, uint8_t attribute) {
    if (column < kTextLineLimit) {
      text[column] = character;
      runWriter.Add(attribute, 1);
    }
    ++column;
  }

  void StoreSpan(const char* from, const char* to, uint8_t attribute) {
    int length = static_cast<int>(to - from);
    int room = kTextLineLimit - column;
    int stored = length < room ? length : room;
    if (stored > 0) {
      std::memcpy(text + column, from, static_cast<size_t>(stored));
      runWriter.Add(attribute, stored);
    }
    column += length;
  }
};

const char* FindChar(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

// The same for what usually stands a few characters on (the "}" of a switch, the quote
// that closes a link's text), where a call into the library costs more than the search.
const char* FindNear(const char* from, const char* end, char c) {
  for (; from < end; ++from) {
    if (*from == c) return from;
  }
  return nullptr;
}

// The first "link " at or after from.
const char* FindLinkKeyword(const char* from, const char* end) {
  // Too short a rest: end - 5 would point in front of the line.
  if (static_cast<size_t>(end - from) < kLinkKeyword.size()) return nullptr;
  const char* last = end - kLinkKeyword.size();
  for (; from <= last; ++from) {
    if (*from == 'l' && std::memcmp(from, kLinkKeyword.data(), kLinkKeyword.size()) == 0) {
      return from;
    }
  }
  return nullptr;
}

// The markup from its "@" up to and including its first "}" (or the end of the line).
std::string_view MarkupText(const char* at, const char* end) {
  const char* brace = FindChar(at, end, '}');
  const char* stop = brace != nullptr ? brace + 1 : end;
  return {at, static_cast<size_t>(stop - at)};
}

// Words between a link's target and its "}": the target is one word, so they are hidden.
// Told with the target in front of them.
void ReportWordsAfterTarget(FindingSink& findings, std::string_view target, const char* brace) {
  const char* from = target.data() + target.size();
  const char* to = brace;
  while (to > from && IsWhite(to[-1])) --to;
  if (to == from) return;
  findings.Report(
      {.kind = FindingKind::kWordsAfterTarget,
       .text = std::string_view(target.data(), static_cast<size_t>(to - target.data()))});
}

// Text between a link's closing quote and its "link ": the shown text ends at that quote and
// the target begins after the keyword, so it is hidden. Told with the shown text and its quote
// in front of it.
void ReportTextBeforeKeyword(FindingSink& findings, const char* shown, const char* closingQuote,
                             const char* keyword) {
  const char* end = keyword;
  while (end > closingQuote + 1 && IsWhite(end[-1])) --end;
  const char* text = closingQuote + 1;
  while (text < end && IsWhite(*text)) ++text;
  if (text == end) return;
  findings.Report({.kind = FindingKind::kTextBeforeLinkKeyword,
                   .text = std::string_view(shown, static_cast<size_t>(end - shown))});
}

// A link, with p on its "@". Every scan stops at the end of the line: without a closing
// quote the shown text runs to the end; without "link " after the quote the target is empty
// and the rest of the line is hidden; without "}" after "link " the rest of the line is
// hidden. The link is recorded in each case. Returns the position after the markup.
const char* ParseLink(DocumentLoader& loader, LineWorkspace& workspace, const char* p,
                      const char* end) {
  MakeRoomForLink(loader);
  Document& document = loader.document;
  FindingSink* findings = loader.findings;
  int startColumn = workspace.column;

  const char* shown = p + 3;
  const char* closingQuote = FindNear(shown, end, '"');
  workspace.StoreSpan(shown, closingQuote != nullptr ? closingQuote : end, attr::kLink);
  int endColumn = workspace.column;

  std::string_view target;
  const char* after = end;
  if (closingQuote == nullptr) {
    if (findings != nullptr)
      findings->Report({.kind = FindingKind::kMarkupNotClosed, .missing = Missing::kQuote});
  } else if (const char* keyword = FindLinkKeyword(closingQuote + 1, end); keyword == nullptr) {
    if (findings != nullptr)
      findings->Report({.kind = FindingKind::kMarkupNotClosed, .missing = Missing::kLinkKeyword});
  } else {
    const char* q = keyword + kLinkKeyword.size();
    if (findings != nullptr) {
      if (FindChar(closingQuote + 1, keyword, '}') != nullptr) {
        findings->Report(
            {.kind = FindingKind::kLinkWithoutKeyword,
             .text = std::string_view(shown, static_cast<size_t>(closingQuote - shown))});
      } else {
        ReportTextBeforeKeyword(*findings, shown, closingQuote, keyword);
      }
    }
    target = FindWord(q);
    bool cutAtBrace = false;
    if (size_t brace = target.find('}'); brace != std::string_view::npos) {
      target = target.substr(0, brace);
      cutAtBrace = true;
    }
    if (const char* brace = FindNear(q, end, '}'); brace != nullptr) {
      after = brace + 1;
      if (findings != nullptr && !cutAtBrace) ReportWordsAfterTarget(*findings, target, brace);
    } else if (findings != nullptr) {
      findings->Report({.kind = FindingKind::kMarkupNotClosed, .missing = Missing::kBrace});
    }
  }

  LinkEntry& link = document.links[document.linkCount];
  std::memset(&link, 0, sizeof link);
  link.startColumn = static_cast<int16_t>(startColumn);
  link.endColumn = static_cast<int16_t>(endColumn);
  link.lineNumber = loader.current->Number();
  link.nodeIndex = static_cast<int16_t>(document.nodeCount - 1);
  if (CopyToField(link.target, sizeof link.target, target) && findings != nullptr) {
    findings->Report({.kind = FindingKind::kTargetCut, .text = target});
  }
  link.line = loader.current;
  ++document.linkCount;
  if (findings != nullptr && !findings->nodeOpen) {
    findings->Report({.kind = FindingKind::kLinkOutsideNode, .text = link.target});
  }
  return after;
}

// The attribute each colour switch letter selects; 0 for the letters that change nothing.
constexpr auto kSwitchAttributes = [] {
  std::array<uint8_t, 256> attributes{};
  attributes['i'] = attr::kItalic;
  attributes['b'] = attr::kTitle;
  attributes['u'] = attr::kText;
  return attributes;
}();

// A colour switch, with p on its "@": only the letter after "{" counts. Without a "}" the
// rest of the line is hidden. Returns the position after the markup.
const char* ParseColourSwitch(const DocumentLoader& loader, uint8_t& attribute, const char* p,
                              const char* end) {
  char letter = p[2];
  // Neither a link nor a colour switch: no letter that switches, and more than one character
  // before the "}". Told once, whether or not the "}" follows.
  bool notMarkup = false;
  if (uint8_t selected = kSwitchAttributes[static_cast<uint8_t>(letter)]; selected != 0) {
    attribute = selected;
  } else if (loader.findings != nullptr && letter != '\0') {
    if (letter == '}' || (end - p > 3 && p[3] == '}')) {
      loader.findings->Report(
          {.kind = FindingKind::kUnknownColourSwitch, .text = std::string_view(&letter, 1)});
    } else {
      notMarkup = true;
      loader.findings->Report({.kind = FindingKind::kNotMarkup, .text = MarkupText(p, end)});
    }
  }
  // Mostly the switch is a single letter.
  if (end - p > 3 && p[3] == '}' && letter != '}') return p + 4;
  const char* brace = FindNear(p + 2, end, '}');
  if (brace != nullptr) return brace + 1;
  if (loader.findings != nullptr && !notMarkup) {
    loader.findings->Report({.kind = FindingKind::kMarkupNotClosed, .missing = Missing::kBrace});
  }
  return end;
}

// The blanks at the end of the characters from..to.
int TrailingBlanks(const char* from, const char* to) {
  const char* p = to;
  while (p > from && p[-1] == ' ') --p;
  return static_cast<int>(to - p);
}

// What the findings say about the width of a text line of column characters, of which
// text holds the length stored and the last trailingBlanks are blanks. Blanks past the
// stored limit are no loss: the line end's blank is one, and none of them would show.
void ReportWidth(FindingSink& findings, const char* text, int length, int column,
                 int trailingBlanks) {
  if (column - trailingBlanks > kTextLineLimit) {
    findings.Report({.kind = FindingKind::kTextCut, .count = column - trailingBlanks});
  }
  // Blanks past the last column look the same as the row's fill, so only a character that is
  // not a blank makes the line too wide (every line ends with the blank that stands for its
  // line end).
  int shown = length;
  while (shown > kRowColumns && text[shown - 1] == ' ') --shown;
  if (shown > kRowColumns) findings.Report({.kind = FindingKind::kLineTooWide, .count = shown});
}

}  // namespace

void ParseTextLine(DocumentLoader& loader, const char* line) {
  const size_t length = std::strlen(line);
  const char* at = FindChar(line, line + length, '@');
  if (at == nullptr) {
    ParseTextLineWithoutMarkup(loader, line, length);
  } else {
    // The parser writes over what it is handed; this line is only read.
    std::string copy(line, length);
    ParseTextLineWithMarkup(loader, copy.data(), length, copy.data() + (at - line));
  }
}

void ParseTextLineWithoutMarkup(DocumentLoader& loader, const char* line, size_t lineLength) {
  FindingSink* findings = loader.findings;
  if (findings != nullptr && !findings->nodeOpen) {
    findings->Report(
        {.kind = FindingKind::kTextOutsideNode, .text = std::string_view(line, lineLength)});
  }
  int column = static_cast<int>(lineLength);
  int length = column < kTextLineLimit ? column : kTextLineLimit;
  if (findings != nullptr) {
    ReportWidth(*findings, line, length, column, TrailingBlanks(line, line + lineLength));
  }
  // The stored characters are one run, as the run writer would write them: they fit in one
  // count byte.
  static_assert(kTextLineLimit <= kMaxRunCount);
  const size_t stored = static_cast<size_t>(length);
  if (loader.lines.Holds(line)) {
    loader.lines.StorePlain(*loader.current, line, stored, loader.currentAttribute);
  } else {
    const AttributeRun runs[2] = {{loader.currentAttribute, static_cast<uint8_t>(length)}, {0, 0}};
    loader.lines.StoreWithRuns(*loader.current, nullptr, 0, line, stored,
                               length > 0 ? runs : runs + 1, length > 0 ? 1 : 0);
  }
  AppendLine(loader);
}

void ParseTextLineWithMarkup(DocumentLoader& loader, char* line, size_t lineLength,
                             const char* firstAt) {
  const char* end = line + lineLength;
  const char* at = firstAt;
  FindingSink* findings = loader.findings;
  if (findings != nullptr && !findings->nodeOpen) {
    findings->Report(
        {.kind = FindingKind::kTextOutsideNode, .text = std::string_view(line, lineLength)});
  }

  // The colour is kept in a local while the line is scanned: the stores into the text
  // workspace would otherwise make the compiler read it back from the document each time.
  uint8_t attribute = loader.currentAttribute;
  LineWorkspace workspace;
  const char* p = line;
  const char* afterMarkup = line;  // where the line's last plain characters begin
  while (at != nullptr) {
    workspace.StoreSpan(p, at, attribute);
    p = at;
    if (p[1] != '{') {
      workspace.Store(*p++, attribute);
    } else {
      p = p[2] == '"' ? ParseLink(loader, workspace, p, end)
                      : ParseColourSwitch(loader, attribute, p, end);
      afterMarkup = p;
      // The character after a markup is plain, whatever it is; a markup that ends the line
      // leaves nothing to store.
      if (p < end) {
        if (findings != nullptr && p[0] == '@' && p[1] == '{') {
          findings->Report({.kind = FindingKind::kMarkupAfterMarkup, .text = MarkupText(p, end)});
        }
        workspace.Store(*p++, attribute);
      }
    }
    at = p < end ? FindChar(p, end, '@') : nullptr;
  }
  workspace.StoreSpan(p, end, attribute);
  loader.currentAttribute = attribute;

  int length = workspace.column < kTextLineLimit ? workspace.column : kTextLineLimit;
  if (findings != nullptr) {
    // The characters after the last markup are the line's last; a markup that hid the rest
    // of the line leaves none.
    ReportWidth(*findings, workspace.text, length, workspace.column,
                TrailingBlanks(afterMarkup, end));
  }
  const int runCount = workspace.runWriter.Finish();
  loader.lines.StoreWithRuns(*loader.current, line, lineLength, workspace.text,
                             static_cast<size_t>(length), workspace.runs, runCount);
  AppendLine(loader);
}

int EncodeRuns(AttributeRun* runs, const uint8_t* attributes) {
  RunWriter writer(runs);
  for (; *attributes != 0; ++attributes) writer.Add(*attributes, 1);
  return writer.Finish();
}

}  // namespace drusel
