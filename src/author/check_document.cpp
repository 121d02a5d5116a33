#include "author/check_document.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "author/load_failure.h"
#include "author/mode_output.h"
#include "author/node_names.h"
#include "document/ascii_case.h"
#include "document/document.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/load_document.h"
#include "document/markup.h"
#include "document/text_reader.h"
#include "document/utf8.h"
#include "document/utf8_conversion.h"
#include "document/utf8_reading.h"
#include "document/word.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/position.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

constexpr char kStartNode[] = "Main";
constexpr size_t kReportChunk = 64 * 1024;
const std::string kTextLimitText = std::to_string(kTextLineLimit);
const std::string kPieceLimitText = std::to_string(kPieceLimit);
// The characters a read takes besides the line end.
const std::string kLineLimitText = std::to_string(kPieceLimit - 1);

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

std::string Number(size_t number) { return std::to_string(number); }

// Text that may hold a double quote, between single quotes when it does (and holds no single
// quote), so that its own quotes stand out from the ones around it.
std::string QuotedText(std::string_view text) {
  if (text.find('"') == std::string_view::npos || text.find('\'') != std::string_view::npos) {
    return Quoted(text);
  }
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

// A name as the parser read it, and the words written after it.
std::pair<std::string_view, std::string_view> FirstWordAndRest(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !IsWhite(text[end])) ++end;
  size_t rest = end;
  while (rest < text.size() && IsWhite(text[rest])) ++rest;
  return {text.substr(0, end), text.substr(rest)};
}

// "U+201C": at least four hexadecimal digits.
std::string UPlus(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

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
    pieceLine_ = line;
  }

  void Report(FindingKind kind, std::string_view detail) override;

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
    std::string keyword;
    const char* name;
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

  // Gives every node and link stored since the last call the line of the piece that is
  // being read (or has just been read); linksStored is how many links the table holds.
  void Settle(int linksStored);
  // What the piece just read did to the contents and index names.
  void PieceEnded();
  // The finding of a line read as several pieces, worded for the pieces read so far.
  void WordSplit() {
    const std::string pieces = Number(static_cast<size_t>(linePieces_));
    const std::string characters = Number(lineCharacters_);
    if (lineEnded_) {
      findings_[*splitFinding_].message =
          Join({"line of ", characters, " characters is cut: one read takes ", kLineLimitText,
                " characters and the line end (", kPieceLimitText, " in all), so it is read as ",
                pieces, " separate lines"});
    } else {
      findings_[*splitFinding_].message =
          Join({"line of ", characters, " characters is cut: one read takes ", kPieceLimitText,
                " characters, so it is read as ", pieces, " separate lines"});
    }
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
      Add(line, {});
      WordSplit();
      break;
    case FindingKind::kTextCut: {
      // A finding that a document may have on every line: made in one allocation.
      size_t count = 0;
      std::from_chars(text.data(), text.data() + text.size(), count);
      char digits[24];
      const auto lost = std::to_chars(digits, digits + sizeof digits, count - kTextLineLimit);
      const std::string_view lostText(digits, static_cast<size_t>(lost.ptr - digits));
      Add(line, lostText == "1"
                    ? Join({"text line holds ", text, " characters: a line keeps ", kTextLimitText,
                            ", so its last character is lost"})
                    : Join({"text line holds ", text, " characters: a line keeps ", kTextLimitText,
                            ", so its last ", lostText, " characters are lost"}));
      break;
    }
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
    case FindingKind::kWordsAfterName:
    case FindingKind::kWordsAfterTarget: {
      const auto [name, words] = FirstWordAndRest(text);
      const bool node = kind == FindingKind::kWordsAfterName;
      Add(line,
          Join({node ? "node name " : "link target ", Quoted(name), " is followed by ",
                Quoted(words), node ? ", which is not read" : ", which is hidden",
                ": a name is one word", node ? " (a title goes in double quotes after it)" : ""}));
      break;
    }
    case FindingKind::kTextAfterTitle:
    case FindingKind::kTextBeforeLinkKeyword: {
      const bool title = kind == FindingKind::kTextAfterTitle;
      const size_t quote = text.find('"');
      std::string_view lost = text.substr(quote + 1);
      while (!lost.empty() && IsWhite(lost.front())) lost.remove_prefix(1);
      const bool quoted = lost.find('"') != std::string_view::npos;
      std::string message =
          Join({title ? "title " : "link ", Quoted(text.substr(0, quote)), " is followed by ",
                QuotedText(lost), title ? "" : " before its \"link \"",
                title ? ", which is not read: " : ", which is hidden: "});
      if (!quoted) {
        message += title ? "a title ends at its closing double quote"
                         : "only blanks may stand between the shown text's closing double quote "
                           "and \"link \"";
      } else {
        message += Join({title ? "a title" : "a link's shown text",
                         " ends at its next double quote and the format has no escape for one, "
                         "so it cannot hold a double quote"});
        if (quoteStandInLine_ == line) message += " (a curly quote is read as a straight one)";
      }
      Add(line, std::move(message));
      break;
    }
    case FindingKind::kNotMarkup: {
      std::string_view markup = text;
      while (!markup.empty() && markup.back() == ' ') markup.remove_suffix(1);
      const bool closed = markup.ends_with('}');
      const std::string_view hidden = markup.substr(2, markup.size() - 2 - (closed ? 1 : 0));
      Add(line, Join({Quoted(markup), " is neither a link nor a colour switch, so ",
                      closed ? Quoted(hidden) + " is hidden" : "the rest of the line is hidden",
                      ": an \"@\" right before a \"{\" begins markup and the format has no "
                      "escape for it, so to show them write the two apart (as \"@ {\")"}));
      break;
    }
    case FindingKind::kEndOfFileByte: {
      std::string_view count = text;
      const bool restOfLine = count.starts_with('+');
      if (restOfLine) count.remove_prefix(1);
      std::string lost = restOfLine ? "the rest of this line" : "";
      if (count != "0") {
        if (!lost.empty()) lost += " and ";
        lost += count == "1" ? std::string("the line after it")
                             : Join({"the ", count, " lines after it"});
      }
      const bool one = count == "0" || (!restOfLine && count == "1");
      Add(line, Join({"Ctrl-Z byte: the document ends here, so ", lost,
                      one ? " is never read" : " are never read"}));
      break;
    }
    case FindingKind::kCharacterStandIn:
    case FindingKind::kCharacterUnknown: {
      // The character as the reading layer wrote it down: well formed, beyond ASCII.
      uint32_t codePoint = 0;
      Utf8Character(text, codePoint);
      if (ConvertToCp437(codePoint).text.find('"') != std::string_view::npos) {
        quoteStandInLine_ = line;
      }
      std::string message = Join({"(", UPlus(codePoint), ") is not in code page 437"});
      if (kind == FindingKind::kCharacterUnknown) {
        message += " and has no stand-in: it shows as \"?\"";
      } else if (const std::string_view standIn = ConvertToCp437(codePoint).text; standIn.empty()) {
        message += ": it is left out";
      } else if (standIn == " ") {
        message += ": it is read as a blank";
      } else if (standIn.find('"') != std::string_view::npos) {
        message += Join({": it is read as '", standIn, "'"});
      } else {
        message += ": it is read as " + Quoted(standIn);
      }
      ReportOncePerLine(lacking_, line, std::move(message), std::string(text));
      break;
    }
    case FindingKind::kInvalidUtf8: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X",
                    static_cast<unsigned>(static_cast<uint8_t>(text[0])));
      ReportOncePerLine(invalid_, line,
                        Join({"invalid UTF-8: the byte ", hex,
                              " is no part of a character, so it shows as \"?\""}),
                        {});
      break;
    }
  }
}

void CheckSink::ReportOncePerLine(PerLine& perLine, int32_t line, std::string message,
                                  std::string character) {
  if (perLine.line == line && !findings_.empty()) {
    ++perLine.more;
    findings_[perLine.finding].message =
        Join({perLine.message, " (and ", Number(static_cast<size_t>(perLine.more)),
              " more on this line)"});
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

std::string TableFullMessage(FindingKind kind) {
  const bool nodes = kind == FindingKind::kNodeTableFull;
  const FailureText& failure =
      FailureTextOf(nodes ? FailureKind::kNodeTableFull : FailureKind::kLinkTableFull);
  const std::string limit = nodes ? std::to_string(kNodeTableLimit - 1) + " nodes"
                                  : std::to_string(kLinkTableLimit - 1) + " links";
  return "more than " + limit + ": the browser refuses this document (\"" + failure.message + "\")";
}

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
