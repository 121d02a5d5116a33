#include "author/check_document.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "author/load_failure.h"
#include "author/node_names.h"
#include "document/ascii_case.h"
#include "document/document.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/load_document.h"
#include "document/markup.h"
#include "document/utf8_reading.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/position.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

constexpr char kStartNode[] = "Main";
constexpr size_t kReportChunk = 64 * 1024;
const std::string kTextLimitText = std::to_string(kTextLineLimit);

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

std::string Number(size_t number) { return std::to_string(number); }

// The parts as one message, in one allocation: a document may have a finding on every line.
std::string Join(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts) joined += part;
  return joined;
}

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The directive an "@" word was probably meant to be, as the parser tries them.
std::string_view IntendedDirective(std::string_view word) {
  for (std::string_view keyword : {"@remark", "@index", "@toc", "@node", "@endnode"}) {
    if (word.size() >= keyword.size() &&
        EqualIgnoringAsciiCase(word.substr(0, keyword.size()), keyword)) {
      return keyword;
    }
  }
  return {};
}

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
    if (splitFinding_ && line == splitLine_) CountSplitPiece();
    pieceLine_ = line;
  }

  void Report(FindingKind kind, std::string_view detail) override;

  void PieceBytes(std::string_view bytes) override { utf8_.Feed(bytes, sourceLine); }

  // After the last piece: settles what it stored and words what is still open.
  void Finish() {
    // Loading has ended: linkCount now holds the index of the last link.
    Settle(document_.linkCount + 1);
    PieceEnded();
    if (openNode_) {
      findings_[openNode_->finding].message += " before the end of the file";
      openNode_.reset();
    }
    if (int32_t line = utf8_.FirstLine(); line != 0) {
      Add(line,
          "note: the document reads as UTF-8 (this is its first line with a character beyond "
          "ASCII), but drusel shows code page 437, so each such character shows as two or "
          "more others: convert it with iconv -f UTF-8 -t CP437");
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
    std::string keyword;
    const char* name;
  };

  void Add(int32_t line, std::string message) {
    findings_.push_back(CheckFinding{line, std::move(message)});
  }

  // Gives every node and link stored since the last call the line of the piece that is
  // being read (or has just been read); linksStored is how many links the table holds.
  void Settle(int linksStored);
  // What the piece just read did to the contents and index names.
  void PieceEnded();
  void CountSplitPiece() {
    ++splitPieces_;
    findings_[*splitFinding_].message = "line is longer than 298 characters: it is read as " +
                                        Number(static_cast<size_t>(splitPieces_)) +
                                        " separate lines";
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
  // The finding of the last line read as several pieces, and how many so far.
  std::optional<size_t> splitFinding_;
  int32_t splitLine_ = 0;
  int splitPieces_ = 0;
  // The last file line told of a NUL byte: a line of several pieces is told once.
  int32_t nulLine_ = 0;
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
  findings_[nameAgainst_->finding].message =
      Quoted(nameAgainst_->keyword) +
      " is written against the name, so its first letter is lost and " +
      Quoted(nameAgainst_->name) + " is read: put a blank between them";
  nameAgainst_.reset();
}

void CheckSink::Report(FindingKind kind, std::string_view detail) {
  Settle(document_.linkCount);
  const int32_t line = sourceLine;
  const std::string_view text = detail;
  switch (kind) {
    case FindingKind::kLineSplit:
      // One finding for the line, made at its second piece; each later piece of the same
      // line is counted as it starts, whether or not it is reported again.
      if (splitFinding_ && splitLine_ == line) break;
      splitFinding_ = findings_.size();
      splitLine_ = line;
      splitPieces_ = 1;
      Add(line, {});
      CountSplitPiece();
      break;
    case FindingKind::kTextCut:
      Add(line, Join({"text line holds ", text, " characters: only the first ", kTextLimitText,
                      " are kept"}));
      break;
    case FindingKind::kLineTooWide:
      Add(line,
          Join({"text line is ", text, " characters wide: a row shows 80, the rest never shows"}));
      break;
    case FindingKind::kNulByte:
      if (nulLine_ == line) break;
      nulLine_ = line;
      Add(line, "NUL byte: the rest of the line after it is not read, links included");
      break;
    case FindingKind::kTitleAgainstName:
      Add(line,
          "the title's double quote is written against the node name, so the node is "
          "named " +
              Quoted(text) + ": put a blank between the name and the title");
      break;
    case FindingKind::kNodeNameCut:
      Add(line, "node name " + Quoted(text) + " is longer than 49 characters (" +
                    Number(text.size()) + "): it is cut");
      break;
    case FindingKind::kTitleCut:
      Add(line, "title " + Quoted(text) + " is longer than 80 characters (" + Number(text.size()) +
                    "): it is cut");
      break;
    case FindingKind::kTargetCut:
      Add(line, "link target " + Quoted(text) + " is longer than 50 characters (" +
                    Number(text.size()) + "): it is cut");
      break;
    case FindingKind::kContentsNameCut:
    case FindingKind::kIndexNameCut:
      Add(line, std::string(kind == FindingKind::kContentsNameCut ? "\"@toc\"" : "\"@index\"") +
                    " name " + Quoted(text) + " is longer than 50 characters (" +
                    Number(text.size()) + "): it is cut");
      break;
    case FindingKind::kMarkupNotClosed:
      // A link left without its target is told once more, with its shown text, when the
      // targets are looked up.
      if (detail == "\"") {
        Add(line,
            "link not closed: no double quote ends its shown text, so the rest of the "
            "line shows as the link");
      } else if (detail == "}") {
        Add(line, "markup not closed: no \"}\" follows, so the rest of the line is hidden");
      } else {
        Add(line,
            "link not closed: no \"link \" follows its shown text, so the rest of the "
            "line is hidden");
      }
      break;
    case FindingKind::kUnknownColourSwitch:
      Add(line, "colour switch with the letter " + Quoted(text) +
                    " changes nothing: only i, b and u switch the colour");
      break;
    case FindingKind::kMarkupAfterMarkup:
      Add(line, "markup " + Quoted(text) +
                    " directly follows another markup and is shown as text: put a character "
                    "between them");
      break;
    case FindingKind::kLinkWithoutKeyword:
      Add(line, "link " + Quoted(text) +
                    " has no \"link \" of its own: it takes the target of the next link on the "
                    "line and hides the text up to that link's \"}\"");
      break;
    case FindingKind::kDirectiveLookalike: {
      std::string_view keyword = IntendedDirective(detail);
      if (detail.substr(0, keyword.size()) == keyword) {
        Add(line, Quoted(text) +
                      " is shown as text: a directive must begin the line, with "
                      "no blank before it");
      } else {
        Add(line, Quoted(text) + " is shown as text: a directive is written in lower case (" +
                      Quoted(keyword) + ") at the very start of the line");
      }
      break;
    }
    case FindingKind::kNameAgainstDirective:
      nameAgainst_ =
          NameAgainst{findings_.size(), std::string(text),
                      detail == "@toc" ? document_.contentsNodeName : document_.indexNodeName};
      Add(line, {});
      break;
    case FindingKind::kTextOutsideNode:
      // A blank line between nodes is the usual way to lay a document out; it shows nothing
      // wherever it stands.
      if (!IsBlankText(detail)) Add(line, "text outside every node: it is never shown");
      break;
    case FindingKind::kLinkOutsideNode:
      links_.back().outside = true;
      Add(line, "link to " + Quoted(text) + " outside every node: it is never shown");
      break;
    case FindingKind::kNodeNotClosed: {
      const int index = document_.nodeCount - 1;
      openNode_ = OpenNode{findings_.size(), document_.nodeCount};
      Add(NodeLine(index), "node " + Quoted(document_.nodes[index].name) + " has no \"@endnode\"");
      break;
    }
    case FindingKind::kEndnodeWithoutNode:
      Add(line, "\"@endnode\" with no open node");
      break;
    case FindingKind::kNodeTableFull:
    case FindingKind::kLinkTableFull:
      tableFull_ = true;
      Add(line, TableFullMessage(kind) + "; the check ends here");
      break;
  }
}

// The shown text of a link, as far as its line stores it.
std::string_view ShownText(const LinkEntry& link) {
  const std::string_view text = link.line->text != nullptr ? link.line->text : "";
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
  const int linkTotal = document.linkCount + 1;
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
  document.findings = &sink;
  try {
    load(document);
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

std::string TableFullMessage(FindingKind kind) {
  const bool nodes = kind == FindingKind::kNodeTableFull;
  const FailureText& failure =
      FailureTextOf(nodes ? FailureKind::kNodeTableFull : FailureKind::kLinkTableFull);
  const std::string limit = nodes ? std::to_string(kNodeTableLimit - 1) + " nodes"
                                  : std::to_string(kLinkTableLimit - 1) + " links";
  return "more than " + limit + ": the browser refuses this document (\"" + failure.message + "\")";
}

std::vector<CheckFinding> CheckDocumentFile(const char* documentName) {
  return Check([documentName](Document& document) { LoadDocument(documentName, document); });
}

std::vector<CheckFinding> CheckDocumentBytes(std::string_view bytes) {
  return Check([bytes](Document& document) { LoadDocumentBytes(bytes, document); });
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
    AppendPrintable(report, finding.message, charset);
    report += '\n';
    if (report.size() >= kReportChunk) {
      std::fwrite(report.data(), 1, report.size(), out);
      report.clear();
    }
  }
  std::fwrite(report.data(), 1, report.size(), out);
  return findings.empty() ? exit_status::kDone : exit_status::kProblemsFound;
}

}  // namespace drusel
