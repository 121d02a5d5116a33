#include "document/markup.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "display/text_screen.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/store.h"
#include "document/word.h"

namespace drusel {

namespace {

constexpr int kExitLines = 3;
constexpr int kRowColumns = 80;
constexpr int kMaxRunCount = 255;
constexpr std::string_view kLinkKeyword = "link ";

// The character and attribute workspaces of one text line. column counts every character
// the line shows, also past the stored limit, so that links further on keep their columns.
struct LineWorkspace {
  char text[kTextLineLimit + 1];
  uint8_t attributes[kTextLineLimit + 1];
  int column = 0;

  void Store(char character, uint8_t attribute) {
    if (column < kTextLineLimit) {
      text[column] = character;
      attributes[column] = attribute;
    }
    ++column;
  }

  void StoreSpan(const char* from, const char* to, uint8_t attribute) {
    int length = static_cast<int>(to - from);
    int room = kTextLineLimit - column;
    int stored = length < room ? length : room;
    if (stored > 0) {
      std::memcpy(text + column, from, static_cast<size_t>(stored));
      std::memset(attributes + column, attribute, static_cast<size_t>(stored));
    }
    column += length;
  }
};

const char* FindChar(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

// The markup from its "@" up to and including its first "}" (or the end of the line).
std::string_view MarkupText(const char* at, const char* end) {
  const char* brace = FindChar(at, end, '}');
  const char* stop = brace != nullptr ? brace + 1 : end;
  return {at, static_cast<size_t>(stop - at)};
}

// A link, with p on its "@". Every scan stops at the end of the line: without a closing
// quote the shown text runs to the end; without "link " after the quote the target is empty
// and the rest of the line is hidden; without "}" after "link " the rest of the line is
// hidden. The link is recorded in each case. Returns the position after the markup.
const char* ParseLink(Document& document, LineWorkspace& workspace, const char* p,
                      const char* end) {
  MakeRoomForLink(document);
  FindingSink* findings = document.findings;
  int startColumn = workspace.column;

  const char* shown = p + 3;
  const char* closingQuote = FindChar(shown, end, '"');
  workspace.StoreSpan(shown, closingQuote != nullptr ? closingQuote : end, attr::kLink);
  int endColumn = workspace.column;

  std::string_view target;
  const char* after = end;
  if (closingQuote == nullptr) {
    if (findings != nullptr) findings->Report(FindingKind::kMarkupNotClosed, "\"");
  } else if (const char* keyword = std::strstr(closingQuote + 1, kLinkKeyword.data());
             keyword == nullptr) {
    if (findings != nullptr) findings->Report(FindingKind::kMarkupNotClosed, kLinkKeyword);
  } else {
    const char* q = keyword + kLinkKeyword.size();
    if (findings != nullptr && FindChar(closingQuote + 1, keyword, '}') != nullptr) {
      findings->Report(FindingKind::kLinkWithoutKeyword,
                       std::string_view(shown, static_cast<size_t>(closingQuote - shown)));
    }
    target = FindWord(q);
    if (size_t brace = target.find('}'); brace != std::string_view::npos) {
      target = target.substr(0, brace);
    }
    if (const char* brace = FindChar(q, end, '}'); brace != nullptr) {
      after = brace + 1;
    } else if (findings != nullptr) {
      findings->Report(FindingKind::kMarkupNotClosed, "}");
    }
  }

  LinkEntry& link = document.links[document.linkCount];
  std::memset(&link, 0, sizeof link);
  link.startColumn = static_cast<int16_t>(startColumn);
  link.endColumn = static_cast<int16_t>(endColumn);
  link.lineNumber = document.current->number;
  link.nodeIndex = static_cast<int16_t>(document.nodeCount - 1);
  if (CopyToField(link.target, sizeof link.target, target) && findings != nullptr) {
    findings->Report(FindingKind::kTargetCut, target);
  }
  link.line = document.current;
  ++document.linkCount;
  if (findings != nullptr && !findings->nodeOpen) {
    findings->Report(FindingKind::kLinkOutsideNode, link.target);
  }
  return after;
}

// A colour switch, with p on its "@": only the letter after "{" counts. Without a "}" the
// rest of the line is hidden. Returns the position after the markup.
const char* ParseColourSwitch(Document& document, const char* p, const char* end) {
  char letter = p[2];
  switch (letter) {
    case 'i':
      document.currentAttribute = attr::kItalic;
      break;
    case 'b':
      document.currentAttribute = attr::kTitle;
      break;
    case 'u':
      document.currentAttribute = attr::kText;
      break;
    default:
      if (document.findings != nullptr && letter != '\0') {
        document.findings->Report(FindingKind::kUnknownColourSwitch, std::string_view(&letter, 1));
      }
      break;
  }
  const char* brace = FindChar(p + 2, end, '}');
  if (brace != nullptr) return brace + 1;
  if (document.findings != nullptr) document.findings->Report(FindingKind::kMarkupNotClosed, "}");
  return end;
}

void ReportCount(FindingSink& findings, FindingKind kind, int count) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, count);
  findings.Report(kind, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

}  // namespace

void ParseTextLine(Document& document, const char* line) {
  FindingSink* findings = document.findings;
  const char* end = line + std::strlen(line);
  if (findings != nullptr && !findings->nodeOpen) {
    findings->Report(FindingKind::kTextOutsideNode,
                     std::string_view(line, static_cast<size_t>(end - line)));
  }

  LineWorkspace workspace;
  const char* p = line;
  while (p < end) {
    const char* at = FindChar(p, end, '@');
    if (at == nullptr) {
      workspace.StoreSpan(p, end, document.currentAttribute);
      break;
    }
    workspace.StoreSpan(p, at, document.currentAttribute);
    p = at;
    if (p[1] != '{') {
      workspace.Store(*p++, document.currentAttribute);
      continue;
    }
    p = p[2] == '"' ? ParseLink(document, workspace, p, end) : ParseColourSwitch(document, p, end);
    // The character after a markup is plain, whatever it is; a markup that ends the line
    // leaves nothing to store.
    if (p < end) {
      if (findings != nullptr && p[0] == '@' && p[1] == '{') {
        findings->Report(FindingKind::kMarkupAfterMarkup, MarkupText(p, end));
      }
      workspace.Store(*p++, document.currentAttribute);
    }
  }

  int length = workspace.column < kTextLineLimit ? workspace.column : kTextLineLimit;
  if (findings != nullptr) {
    if (workspace.column > kTextLineLimit) {
      ReportCount(*findings, FindingKind::kTextCut, workspace.column);
    }
    // Blanks past the last column look the same as the row's fill, so only a character
    // that is not a blank makes the line too wide (every line ends with the blank that
    // stands for its line end).
    int shown = length;
    while (shown > kRowColumns && workspace.text[shown - 1] == ' ') --shown;
    if (shown > kRowColumns) ReportCount(*findings, FindingKind::kLineTooWide, shown);
  }
  workspace.text[length] = '\0';
  workspace.attributes[length] = 0;

  AttributeRun runs[kRunWorkspaceSize / sizeof(AttributeRun)];
  int runCount = EncodeRuns(runs, workspace.attributes);

  MemorySource& memory = Memory(document);
  size_t textSize = static_cast<size_t>(length) + 1;
  size_t runsSize = sizeof(AttributeRun) * static_cast<size_t>(runCount + 1);
  auto* text = static_cast<char*>(memory.Take(textSize));
  auto* runList = static_cast<AttributeRun*>(memory.Take(runsSize));
  if (text == nullptr || runList == nullptr) {
    if (text != nullptr) memory.Give(text);
    if (runList != nullptr) memory.Give(runList);
    throw Failure{kLineMemoryMessage, attr::kLineFailure, true, kExitLines};
  }
  std::memcpy(text, workspace.text, textSize);
  std::memcpy(runList, runs, runsSize);
  document.current->text = text;
  document.current->runs = runList;
  AppendLine(document);
}

int EncodeRuns(AttributeRun* runs, const uint8_t* attributes) {
  int count = 0;
  while (*attributes != 0) {
    uint8_t attribute = *attributes;
    int length = 0;
    while (*attributes == attribute && length < kMaxRunCount) {
      ++attributes;
      ++length;
    }
    runs[count++] = AttributeRun{attribute, static_cast<uint8_t>(length)};
  }
  runs[count] = AttributeRun{0, 0};
  return count;
}

}  // namespace drusel
