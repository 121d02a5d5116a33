#include "document/line_parser.h"

#include <cstring>
#include <string_view>

#include "document/ascii_case.h"
#include "document/findings.h"
#include "document/markup.h"
#include "document/page_width.h"
#include "document/store.h"
#include "document/word.h"

namespace drusel {

namespace {

constexpr int kTitleColumns = kPageColumns;

// In the order in which they are tried; the first whose letters begin the line decides.
constexpr std::string_view kRemark = "@remark";
constexpr std::string_view kIndex = "@index";
constexpr std::string_view kToc = "@toc";
constexpr std::string_view kNode = "@node";
constexpr std::string_view kEndnode = "@endnode";
constexpr std::string_view kDirectives[] = {kRemark, kIndex, kToc, kNode, kEndnode};

bool Begins(const char* line, std::string_view keyword) {
  return std::strncmp(line, keyword.data(), keyword.size()) == 0;
}

bool BeginsIgnoringCase(const char* line, std::string_view keyword) {
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (LowerAscii(line[i]) != keyword[i]) return false;
  }
  return true;
}

// "@index" and "@toc": the character right after the keyword is passed over whatever it is,
// then the first word is the name; without a word the name stays as it was. A line that
// ends right after the keyword has no character to pass over and no word.
void ReadDirectiveName(const DocumentLoader& loader, const char* line, std::string_view keyword,
                       char* name, Directive directive, FindingKind cutKind) {
  const char* after = line + keyword.size();
  if (*after == '\0') return;
  std::string_view word = FindWord(after + 1);
  FindingSink* findings = loader.findings;
  if (findings != nullptr && !IsWhite(*after) && !word.empty()) {
    findings->Report({.kind = FindingKind::kNameAgainstDirective, .directive = directive});
  }
  if (word.empty()) return;
  if (CopyToField(name, kTargetSize, word) && findings != nullptr) {
    findings->Report({.kind = cutKind, .text = word});
  }
}

// The title of an "@node" line: from the first double quote at or after the line's 7th
// character up to the next double quote or the end of the line. False when there is none.
bool FindTitle(const char* line, std::string_view& title) {
  if (line[kNode.size()] == '\0') return false;
  const char* open = std::strchr(line + kNode.size() + 1, '"');
  if (open == nullptr) return false;
  const char* start = open + 1;
  const char* close = std::strchr(start, '"');
  size_t length = close != nullptr ? static_cast<size_t>(close - start) : std::strlen(start);
  title = {start, length};
  return true;
}

// Words written after a node's name, before its title's quote or with no quote at all: the
// name is one word, so they are read as nothing. Told with the name in front of them.
void ReportWordsAfterName(FindingSink& findings, const char* line, std::string_view name) {
  const char* from = name.data() + name.size();
  const char* quote =
      line[kNode.size()] == '\0' ? nullptr : std::strchr(line + kNode.size() + 1, '"');
  // A quote inside the name begins the title there.
  if (quote != nullptr && quote < from) return;
  const char* to = quote != nullptr ? quote : from + std::strlen(from);
  while (to > from && IsWhite(to[-1])) --to;
  const char* words = from;
  while (words < to && IsWhite(*words)) ++words;
  if (words == to) return;
  findings.Report({.kind = FindingKind::kWordsAfterName,
                   .text = std::string_view(name.data(), static_cast<size_t>(to - name.data()))});
}

// Text after the title's closing quote: the title ends there, so the rest is read as nothing.
// Told with the title and its quote in front of it.
void ReportTextAfterTitle(FindingSink& findings, std::string_view title) {
  const char* close = title.data() + title.size();
  if (*close != '"') return;
  const char* end = close + std::strlen(close);
  while (end > close + 1 && IsWhite(end[-1])) --end;
  const char* text = close + 1;
  while (text < end && IsWhite(*text)) ++text;
  if (text == end) return;
  findings.Report(
      {.kind = FindingKind::kTextAfterTitle,
       .text = std::string_view(title.data(), static_cast<size_t>(end - title.data()))});
}

void ParseNode(DocumentLoader& loader, const char* line) {
  Document& document = loader.document;
  FindingSink* findings = loader.findings;
  if (findings != nullptr) {
    if (findings->nodeOpen) {
      findings->Report({.kind = FindingKind::kNodeNotClosed,
                        .text = document.nodes[document.nodeCount - 1].name});
    }
    findings->nodeOpen = true;
  }
  MakeRoomForNode(loader);
  NodeEntry& node = document.nodes[document.nodeCount];
  std::memset(&node, 0, sizeof node);

  std::string_view name = FindWord(line + kNode.size());
  if (CopyToField(node.name, sizeof node.name, name) && findings != nullptr) {
    findings->Report({.kind = FindingKind::kNodeNameCut, .text = name});
  }
  // A name runs to the next blank, so a title quote written against it becomes part of it.
  if (findings != nullptr && name.find('"') != std::string_view::npos && name.front() != '"') {
    findings->Report({.kind = FindingKind::kTitleAgainstName, .text = name});
  }
  if (findings != nullptr && !name.empty()) ReportWordsAfterName(*findings, line, name);
  std::string_view title;
  if (FindTitle(line, title)) {
    if (CopyToField(node.title, sizeof node.title, title) && findings != nullptr) {
      findings->Report({.kind = FindingKind::kTitleCut, .text = title});
    }
    if (findings != nullptr) ReportTextAfterTitle(*findings, title);
  } else {
    std::memcpy(node.title, node.name, sizeof node.name);
  }
  CentreTitle(node.title);

  AppendLine(loader);
  node.firstLine = loader.current;
  ++document.nodeCount;
}

void ParseEndnode(DocumentLoader& loader) {
  if (FindingSink* findings = loader.findings; findings != nullptr) {
    if (!findings->nodeOpen) findings->Report({.kind = FindingKind::kEndnodeWithoutNode});
    findings->nodeOpen = false;
  }
  LineWriter::MarkEnd(*loader.current);
  AppendLine(loader);
}

// A text line that an author probably meant as a directive: a keyword in other letter case,
// or one behind leading blanks.
void ReportDirectiveLookalike(FindingSink& findings, const char* line) {
  const char* start = line;
  while (*start == ' ' || *start == '\t') ++start;
  if (*start != '@') return;
  for (std::string_view keyword : kDirectives) {
    if (BeginsIgnoringCase(start, keyword)) {
      const char* end = start;
      while (*end != '\0' && !IsWhite(*end)) ++end;
      findings.Report({.kind = FindingKind::kDirectiveLookalike,
                       .text = std::string_view(start, static_cast<size_t>(end - start))});
      return;
    }
  }
}

}  // namespace

void ParseLineWithAt(DocumentLoader& loader, char* line, size_t length, const char* firstAt) {
  Document& document = loader.document;
  if (line[0] == '@') {
    if (Begins(line, kRemark)) return;
    if (Begins(line, kIndex)) {
      ReadDirectiveName(loader, line, kIndex, document.indexNodeName, Directive::kIndex,
                        FindingKind::kIndexNameCut);
      return;
    }
    if (Begins(line, kToc)) {
      ReadDirectiveName(loader, line, kToc, document.contentsNodeName, Directive::kContents,
                        FindingKind::kContentsNameCut);
      return;
    }
    if (Begins(line, kNode)) {
      ParseNode(loader, line);
      return;
    }
    if (Begins(line, kEndnode)) {
      ParseEndnode(loader);
      return;
    }
  }
  if (loader.findings != nullptr) ReportDirectiveLookalike(*loader.findings, line);
  ParseTextLineWithMarkup(loader, line, length, firstAt);
}

void CentreTitle(char* title) {
  size_t length = std::strlen(title);
  if (length > kTitleColumns) length = kTitleColumns;
  size_t blanks = (kTitleColumns - length) / 2;
  std::memmove(title + blanks, title, length);
  std::memset(title, ' ', blanks);
  title[blanks + length] = '\0';
}

void ParseEndOfFile(const DocumentLoader& loader) {
  const Document& document = loader.document;
  FindingSink* findings = loader.findings;
  if (findings != nullptr && findings->nodeOpen && document.nodeCount > 0) {
    findings->Report(
        {.kind = FindingKind::kNodeNotClosed, .text = document.nodes[document.nodeCount - 1].name});
  }
}

}  // namespace drusel
