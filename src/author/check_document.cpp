#include "author/check_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "author/finding_words.h"
#include "author/load_failure.h"
#include "author/mode_output.h"
#include "document/node_names.h"
#include "document/ascii_case.h"
#include "document/document.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/load_document.h"
#include "document/utf8.h"
#include "document/utf8_conversion.h"
#include "document/utf8_reading.h"
#include "page/exit_status.h"
#include "page/position.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

constexpr char kStartNode[] = "Main";
constexpr size_t kReportChunk = 64 * 1024;

std::string Number(size_t number) { return std::to_string(number); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Listens to the loader and the parser while a document loads. Besides turning each report
// into a message, it notes the file line of every node, every link and the contents and
// index directives, for the findings that are made once the whole document is loaded. What
// a piece stored is seen at the start of the next piece (or at the end), so anything new in
// the document since then belongs to the piece before.
class CheckSink final : public FindingSink {
 public:
  explicit CheckSink(const Document& document) : document_(document) {}

  void PieceStarts(int32_t line) override {
    Settle(document_.linkCount);
    PieceEnded();
    pieceLine_ = line;
  }

  void Report(const Finding& finding) override;

  void PieceBytes(std::string_view bytes) override {
    if (!declaredUtf8) utf8_.Feed(bytes, sourceLine);
    if (sourceLine != fileLine_) {
      fileLine_ = sourceLine;
      lineCharacters_ = 0;
      linePieces_ = 0;
    }
    ++linePieces_;
    lineEnded_ = !bytes.empty() && bytes.back() == '\n';
    lineCharacters_ += bytes.size() - (lineEnded_ ? 1 : 0);
    if (splitFinding_ && splitLine_ == sourceLine) WordSplit();
  }

  // After the last piece: settles what it stored and words what is still open.
  void Finish() {
    Settle(document_.linkCount);
    PieceEnded();
    if (openNode_) {
      findings_[openNode_->finding].message += " before the end of the file";
      openNode_.reset();
    }
    if (int32_t line = utf8_.FirstLine(); line != 0 && !declaredUtf8) {
      Add(line,
          "note: the document reads as UTF-8 (this is its first line with a character beyond "
          "ASCII), but without a coding line drusel shows it as code page 437, so each such "
          "character shows as two or more others: put the line \"@remark coding: utf-8\" "
          "among its first five lines (or, for a file that must stay code page 437, convert "
          "it with iconv -f UTF-8 -t CP437//TRANSLIT)");
    }
  }

  bool TableFull() const { return tableFull_; }
  std::vector<CheckFinding>& Findings() { return findings_; }
  int32_t NodeLine(int index) const { return nodeLines_[static_cast<size_t>(index)]; }
  int32_t LinkLine(int index) const { return links_[static_cast<size_t>(index)].line; }
  bool LinkOutside(int index) const { return links_[static_cast<size_t>(index)].outside; }
  int32_t ContentsLine() const { return contentsLine_; }
  int32_t IndexLine() const { return indexLine_; }

 private:
  struct LinkPlace {
    int32_t line;
    bool outside;
  };
  // A node left open: its message gets its end once it is known whether a new node or the
  // end of the file came first.
  struct OpenNode {
    size_t finding;
    int16_t nodeCount;  // when the report came
  };
  // "@index" or "@toc" against the name: the name that was read is known after the piece.
  struct NameAgainst {
    size_t finding;
    Directive directive;
  };

  void Add(int32_t line, std::string message, std::string character = {}) {
    findings_.push_back(CheckFinding{line, std::move(message), std::move(character)});
  }

  // A character that code page 437 lacks, or an invalid byte: one finding a line, which
  // counts the rest.
  struct PerLine {
    int32_t line = 0;
    size_t finding = 0;
    std::string message;
    int more = 0;
  };
  void ReportOncePerLine(PerLine& perLine, int32_t line, std::string message,
                         std::string character);
  // A character that code page 437 lacks, or an invalid byte, of a UTF-8 document.
  void ReportCharacter(const Finding& finding);

  // Gives every node and link stored since the last call the line of the piece that is
  // being read (or has just been read); linksStored is how many links the table holds.
  void Settle(int linksStored);
  // What the piece just read did to the contents and index names.
  void PieceEnded();
  // The finding of a line read as several pieces, worded for the pieces read so far.
  void WordSplit() {
    findings_[*splitFinding_].message = LineSplitWords(lineCharacters_, linePieces_, lineEnded_);
  }

  const Document& document_;
  std::vector<CheckFinding> findings_;
  int32_t pieceLine_ = 0;
  std::vector<int32_t> nodeLines_;
  std::vector<LinkPlace> links_;
  std::string contentsSeen_;
  std::string indexSeen_;
  int32_t contentsLine_ = 0;
  int32_t indexLine_ = 0;
  std::optional<OpenNode> openNode_;
  std::optional<NameAgainst> nameAgainst_;
  // The finding of the last line read as several pieces.
  std::optional<size_t> splitFinding_;
  int32_t splitLine_ = 0;
  // The file line being read: its pieces and characters so far (its line end not counted),
  // and whether its last piece ended it.
  int32_t fileLine_ = 0;
  int linePieces_ = 0;
  size_t lineCharacters_ = 0;
  bool lineEnded_ = false;
  PerLine lacking_;
  PerLine invalid_;
  // The last file line told of a NUL byte: a line of several pieces is told once.
  int32_t nulLine_ = 0;
  // The last file line with a character read as a double quote (a curly one, in a UTF-8
  // document).
  int32_t quoteStandInLine_ = 0;
  Utf8Reading utf8_;
  bool tableFull_ = false;
};

void CheckSink::Settle(int linksStored) {
  while (static_cast<int>(nodeLines_.size()) < document_.nodeCount) {
    nodeLines_.push_back(pieceLine_);
  }
  while (static_cast<int>(links_.size()) < linksStored) {
    links_.push_back(LinkPlace{pieceLine_, false});
  }
  if (openNode_ && document_.nodeCount > openNode_->nodeCount) {
    findings_[openNode_->finding].message +=
        " before the next \"@node\" (line " + Number(static_cast<size_t>(pieceLine_)) + ")";
    openNode_.reset();
  }
}

void CheckSink::PieceEnded() {
  if (contentsSeen_ != document_.contentsNodeName) {
    contentsSeen_ = document_.contentsNodeName;
    contentsLine_ = pieceLine_;
  }
  if (indexSeen_ != document_.indexNodeName) {
    indexSeen_ = document_.indexNodeName;
    indexLine_ = pieceLine_;
  }
  if (!nameAgainst_) return;
  const Directive directive = nameAgainst_->directive;
  findings_[nameAgainst_->finding].message = NameAgainstDirectiveWords(
      directive,
      directive == Directive::kContents ? document_.contentsNodeName : document_.indexNodeName);
  nameAgainst_.reset();
}

// Most findings are told as they come, on the piece's line; these kinds are kept by rules of
// their own.
void CheckSink::Report(const Finding& finding) {
  Settle(document_.linkCount);
  const int32_t line = sourceLine;
  switch (finding.kind) {
    case FindingKind::kLineSplit:
      // One finding for the line, made at its second piece; each later piece of the same
      // line is counted as it starts, whether or not it is reported again.
      if (splitFinding_ && splitLine_ == line) return;
      splitFinding_ = findings_.size();
      splitLine_ = line;
      Add(line, {});
      WordSplit();
      return;
    case FindingKind::kNulByte:
      // A line of several pieces is told once.
      if (nulLine_ == line) return;
      nulLine_ = line;
      break;
    case FindingKind::kNameAgainstDirective:
      // Worded once the piece is read, with the name that was read.
      nameAgainst_ = NameAgainst{findings_.size(), finding.directive};
      Add(line, {});
      return;
    case FindingKind::kLinkOutsideNode:
      links_.back().outside = true;
      break;
    case FindingKind::kNodeNotClosed:
      // Told on the node's line; how it ends is added once it is known.
      openNode_ = OpenNode{findings_.size(), document_.nodeCount};
      Add(NodeLine(document_.nodeCount - 1), FindingWords(finding, {}));
      return;
    case FindingKind::kNodeTableFull:
    case FindingKind::kLinkTableFull:
      tableFull_ = true;
      break;
    case FindingKind::kCharacterStandIn:
    case FindingKind::kCharacterUnknown:
    case FindingKind::kInvalidUtf8:
      ReportCharacter(finding);
      return;
    default:
      break;
  }
  std::string words = FindingWords(finding, {.quoteStandInOnLine = quoteStandInLine_ == line});
  if (!words.empty()) Add(line, std::move(words));
}

void CheckSink::ReportCharacter(const Finding& finding) {
  const int32_t line = sourceLine;
  if (finding.kind == FindingKind::kInvalidUtf8) {
    ReportOncePerLine(invalid_, line, FindingWords(finding, {}), {});
    return;
  }
  if (ConvertToCp437(finding.character).text.find('"') != std::string_view::npos) {
    quoteStandInLine_ = line;
  }
  // The character is printed in front of the message, in the user's character set.
  char bytes[4];
  const size_t length = EncodeUtf8(finding.character, bytes);
  ReportOncePerLine(lacking_, line, FindingWords(finding, {}), std::string(bytes, length));
}

void CheckSink::ReportOncePerLine(PerLine& perLine, int32_t line, std::string message,
                                  std::string character) {
  if (perLine.line == line && !findings_.empty()) {
    ++perLine.more;
    findings_[perLine.finding].message = perLine.message + " (and " +
                                         Number(static_cast<size_t>(perLine.more)) +
                                         " more on this line)";
    return;
  }
  perLine = PerLine{line, findings_.size(), message, 0};
  Add(line, std::move(message), std::move(character));
}

// The shown text of a link, as far as its line stores it.
std::string_view ShownText(const LinkEntry& link) {
  const std::string_view text = link.line->Text();
  const size_t start = std::min<size_t>(static_cast<size_t>(link.startColumn), text.size());
  const size_t end = std::min<size_t>(static_cast<size_t>(link.endColumn), text.size());
  return text.substr(start, end > start ? end - start : 0);
}

// " (node "help" at line 9 differs in case)" when a node bears the name in other letter case.
std::string CaseHint(const Document& document, const CheckSink& sink, std::string_view name) {
  for (int i = 0; i < document.nodeCount; ++i) {
    if (EqualIgnoringAsciiCase(document.nodes[i].name, name)) {
      return " (node " + Quoted(document.nodes[i].name) + " at line " +
             Number(static_cast<size_t>(sink.NodeLine(i))) + " differs in case)";
    }
  }
  return {};
}

// What no single line shows, found in the loaded document.
void CheckNodes(const Document& document, const CheckSink& sink, std::vector<CheckFinding>& out) {
  const int nodeCount = document.nodeCount;
  const int linkTotal = document.linkCount;
  const NodeNames names(document);

  for (int i = 0; i < linkTotal; ++i) {
    const LinkEntry& link = document.links[i];
    if (names.Find(link.target) >= 0) continue;
    std::string message = "link " + Quoted(ShownText(link));
    if (link.target[0] == '\0') {
      message += " has no target name";
    } else {
      message += " leads to " + Quoted(link.target) + ", but no node is named " +
                 Quoted(link.target) + CaseHint(document, sink, link.target);
    }
    out.push_back({sink.LinkLine(i), std::move(message)});
  }
  const struct {
    const char* directive;
    const char* name;
    int32_t line;
  } named[] = {{"\"@toc\"", document.contentsNodeName, sink.ContentsLine()},
               {"\"@index\"", document.indexNodeName, sink.IndexLine()}};
  for (const auto& entry : named) {
    if (entry.name[0] == '\0' || names.Find(entry.name) >= 0) continue;
    out.push_back({entry.line, std::string(entry.directive) + " names " + Quoted(entry.name) +
                                   ": no node is named " + Quoted(entry.name) +
                                   CaseHint(document, sink, entry.name)});
  }

  std::vector<bool> duplicate(static_cast<size_t>(nodeCount), false);
  for (int i = 0; i < nodeCount; ++i) {
    const int first = names.Find(document.nodes[i].name);
    if (first == i) continue;
    duplicate[static_cast<size_t>(i)] = true;
    out.push_back({sink.NodeLine(i), "node name " + Quoted(document.nodes[i].name) +
                                         " is used again (first at line " +
                                         Number(static_cast<size_t>(sink.NodeLine(first))) +
                                         "): this node can never be opened"});
  }

  const int start = names.Find(kStartNode);
  if (start < 0) {
    out.push_back({1, std::string("no node is named \"Main\", the node the browser opens first") +
                          CaseHint(document, sink, kStartNode)});
    return;
  }

  // Every node whose page can be opened from Main: by the links written in a node's text,
  // and by the contents and index keys, which work on every page.
  std::vector<std::vector<int>> leadsTo(static_cast<size_t>(nodeCount));
  for (int i = 0; i < linkTotal; ++i) {
    const LinkEntry& link = document.links[i];
    if (link.nodeIndex < 0 || sink.LinkOutside(i)) continue;
    const int target = names.Find(link.target);
    if (target >= 0) leadsTo[static_cast<size_t>(link.nodeIndex)].push_back(target);
  }
  std::vector<bool> reached(static_cast<size_t>(nodeCount), false);
  std::vector<int> waiting;
  for (int node :
       {start, names.Find(document.contentsNodeName), names.Find(document.indexNodeName)}) {
    if (node >= 0 && !reached[static_cast<size_t>(node)]) {
      reached[static_cast<size_t>(node)] = true;
      waiting.push_back(node);
    }
  }
  while (!waiting.empty()) {
    const int node = waiting.back();
    waiting.pop_back();
    for (int next : leadsTo[static_cast<size_t>(node)]) {
      if (reached[static_cast<size_t>(next)]) continue;
      reached[static_cast<size_t>(next)] = true;
      waiting.push_back(next);
    }
  }
  for (int i = 0; i < nodeCount; ++i) {
    if (reached[static_cast<size_t>(i)] || duplicate[static_cast<size_t>(i)]) continue;
    out.push_back({sink.NodeLine(i), "node " + Quoted(document.nodes[i].name) +
                                         " is not reached from \"Main\": no link, \"@toc\" or "
                                         "\"@index\" leads to it"});
  }
}

// Findings on one line keep the order in which they were made: the parser's as it read
// the line, then those of the whole document.
std::vector<CheckFinding> InFileOrder(std::vector<CheckFinding> findings) {
  auto byLine = [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; };
  if (!std::is_sorted(findings.begin(), findings.end(), byLine)) {
    std::stable_sort(findings.begin(), findings.end(), byLine);
  }
  return findings;
}

template <typename Load>
std::vector<CheckFinding> Check(Load load) {
  Document document;
  CheckSink sink(document);
  try {
    load(document, sink);
  } catch (const Failure&) {
    // The load has given everything back already.
    if (!sink.TableFull()) throw;
    return InFileOrder(std::move(sink.Findings()));
  }
  sink.Finish();
  std::vector<CheckFinding> findings = std::move(sink.Findings());
  CheckNodes(document, sink, findings);
  ReleaseDocument(document);
  return InFileOrder(std::move(findings));
}

}  // namespace

std::vector<CheckFinding> CheckDocumentFile(const char* documentName) {
  return Check([documentName](Document& document, FindingSink& findings) {
    LoadDocument(documentName, document, nullptr, &findings);
  });
}

std::vector<CheckFinding> CheckDocumentBytes(std::string_view bytes) {
  return Check([bytes](Document& document, FindingSink& findings) {
    LoadDocumentBytes(bytes, document, nullptr, &findings);
  });
}

int RunCheck(const char* documentName, std::FILE* out, std::FILE* err) {
  const std::string name = PrintableFileName(documentName);
  std::vector<CheckFinding> findings;
  try {
    findings = CheckDocumentFile(documentName);
  } catch (const Failure& failure) {
    return ReportLoadFailure(failure, name, err);
  }
  // Written in large chunks: a document can have a finding on every line.
  const Charset charset = CharsetFromLocale();
  std::string report;
  report.reserve(kReportChunk + 1024);
  for (const CheckFinding& finding : findings) {
    report += name;
    report += ':';
    report += std::to_string(finding.line);
    report += ": ";
    if (!finding.character.empty()) {
      // Outside a UTF-8 locale the character is one "?": its number says which it is.
      report += charset == Charset::kUtf8 ? PrintableFileName(finding.character, charset) : "?";
      report += ' ';
    }
    AppendPrintable(report, finding.message, charset);
    report += '\n';
    if (report.size() >= kReportChunk) {
      WriteModeOutput(out, report);
      report.clear();
    }
  }
  WriteModeOutput(out, report);
  return findings.empty() ? exit_status::kDone : exit_status::kProblemsFound;
}

}  // namespace drusel
