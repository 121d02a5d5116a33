// What the loader and the parser tell a sink of findings about lines an author may not have
// meant, each with the file line it stands on.

#include "document/findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/utf8.h"
#include "page/failure_texts.h"
#include "program/screen_load.h"
#include "support/fake_console.h"

namespace drusel {
namespace {

const char* Name(FindingKind kind) {
  switch (kind) {
    case FindingKind::kLineSplit:
      return "LineSplit";
    case FindingKind::kTextCut:
      return "TextCut";
    case FindingKind::kLineTooWide:
      return "LineTooWide";
    case FindingKind::kNulByte:
      return "NulByte";
    case FindingKind::kNodeNameCut:
      return "NodeNameCut";
    case FindingKind::kTitleAgainstName:
      return "TitleAgainstName";
    case FindingKind::kTitleCut:
      return "TitleCut";
    case FindingKind::kTargetCut:
      return "TargetCut";
    case FindingKind::kContentsNameCut:
      return "ContentsNameCut";
    case FindingKind::kIndexNameCut:
      return "IndexNameCut";
    case FindingKind::kMarkupNotClosed:
      return "MarkupNotClosed";
    case FindingKind::kUnknownColourSwitch:
      return "UnknownColourSwitch";
    case FindingKind::kMarkupAfterMarkup:
      return "MarkupAfterMarkup";
    case FindingKind::kLinkWithoutKeyword:
      return "LinkWithoutKeyword";
    case FindingKind::kDirectiveLookalike:
      return "DirectiveLookalike";
    case FindingKind::kNameAgainstDirective:
      return "NameAgainstDirective";
    case FindingKind::kTextOutsideNode:
      return "TextOutsideNode";
    case FindingKind::kLinkOutsideNode:
      return "LinkOutsideNode";
    case FindingKind::kNodeNotClosed:
      return "NodeNotClosed";
    case FindingKind::kEndnodeWithoutNode:
      return "EndnodeWithoutNode";
    case FindingKind::kNodeTableFull:
      return "NodeTableFull";
    case FindingKind::kLinkTableFull:
      return "LinkTableFull";
    case FindingKind::kWordsAfterName:
      return "WordsAfterName";
    case FindingKind::kWordsAfterTarget:
      return "WordsAfterTarget";
    case FindingKind::kNotMarkup:
      return "NotMarkup";
    case FindingKind::kEndOfFileByte:
      return "EndOfFileByte";
    case FindingKind::kCharacterStandIn:
      return "CharacterStandIn";
    case FindingKind::kCharacterUnknown:
      return "CharacterUnknown";
    case FindingKind::kInvalidUtf8:
      return "InvalidUtf8";
    case FindingKind::kTextAfterTitle:
      return "TextAfterTitle";
    case FindingKind::kTextBeforeLinkKeyword:
      return "TextBeforeLinkKeyword";
  }
  return "?";
}

// The finding's data, from the fields its kind fills: a count as its digits ("+" in front
// when a Ctrl-Z's line goes on), what a markup lacks as the text it lacks, a directive as its
// keyword, a character in UTF-8 and an invalid byte as itself.
std::string Detail(const Finding& finding) {
  switch (finding.kind) {
    case FindingKind::kTextCut:
    case FindingKind::kLineTooWide:
      return std::to_string(finding.count);
    case FindingKind::kEndOfFileByte:
      return (finding.restOfLine ? "+" : "") + std::to_string(finding.count);
    case FindingKind::kMarkupNotClosed:
      return finding.missing == Missing::kQuote         ? "\""
             : finding.missing == Missing::kLinkKeyword ? "link "
             : finding.missing == Missing::kBrace       ? "}"
                                                        : "?";
    case FindingKind::kNameAgainstDirective:
      return finding.directive == Directive::kContents ? "@toc"
             : finding.directive == Directive::kIndex  ? "@index"
                                                       : "?";
    case FindingKind::kCharacterStandIn:
    case FindingKind::kCharacterUnknown: {
      char bytes[4];
      return std::string(bytes, EncodeUtf8(finding.character, bytes));
    }
    case FindingKind::kInvalidUtf8:
      return std::string(1, static_cast<char>(finding.character));
    default:
      return std::string(finding.text);
  }
}

class Recorder final : public FindingSink {
 public:
  void Report(const Finding& finding) override {
    findings.push_back(std::to_string(sourceLine) + " " + Name(finding.kind) + " " +
                       Detail(finding));
  }
  std::vector<std::string> findings;
};

std::vector<std::string> Findings(const std::string& text) {
  Recorder recorder;
  Document document;
  History history;
  testing::FakeConsole console;
  Window window;
  window.SetRows(0, 24);
  try {
    LoadDocumentBytes(text, document, history, console, window, &recorder);
  } catch (const Failure& failure) {
    recorder.findings.push_back("failure " + std::string(FailureTextOf(failure.kind).message));
  }
  ReleaseDocument(document, history);
  return recorder.findings;
}

std::string InNode(const std::string& lines) { return "@node A\n" + lines + "@endnode\n"; }

TEST(Findings, OnePerProblemOnItsLine) {
  using Strings = std::vector<std::string>;
  struct Case {
    std::string text;
    Strings findings;
  };
  const std::vector<Case> cases = {
      {"@toc Main\n@node Main \"Hi\"\nSee @{\"this\" link Main}.\n@endnode\n", {}},
      {InNode(std::string(600, 'a') + "\n"),
       {"2 TextCut 298", "2 LineTooWide 129", "2 LineSplit ", "2 TextCut 298",
        "2 LineTooWide 129"}},
      // The blank for the line end never makes a line too wide.
      {InNode(std::string(85, 'a') + "   \n" + std::string(80, 'b') + "\n"), {"2 LineTooWide 85"}},
      {"@node " + std::string(50, 'n') + " \"" + std::string(81, 't') + "\"\n@endnode\n",
       {"1 NodeNameCut " + std::string(50, 'n'), "1 TitleCut " + std::string(81, 't')}},
      {InNode("@{\"x\" link " + std::string(51, 'z') + "}\n"),
       {"2 TargetCut " + std::string(51, 'z')}},
      {"@toc " + std::string(51, 'c') + "\n@index " + std::string(52, 'i') + "\n",
       {"1 ContentsNameCut " + std::string(51, 'c'), "2 IndexNameCut " + std::string(52, 'i')}},
      {InNode("@{\"open\n@{\"a\" b\n@{\"a\" link B\n@{b\n"),
       {"2 MarkupNotClosed \"", "3 MarkupNotClosed link ", "4 MarkupNotClosed }",
        "5 MarkupNotClosed }"}},
      {InNode("@{x}@{B}@{bold} @{}\n"),
       {"2 UnknownColourSwitch x", "2 MarkupAfterMarkup @{B}", "2 UnknownColourSwitch }"}},
      {InNode("@{b}@{u}x\n"), {"2 MarkupAfterMarkup @{u}"}},
      {InNode("@{\"a\" x} @{\"c\" link T}\n"), {"2 LinkWithoutKeyword a"}},
      {InNode("@Node B\n @node C\n\t@endnode\n@REMARK\n@Toc x\n@Index y\n@anything\n"),
       {"2 DirectiveLookalike @Node", "3 DirectiveLookalike @node", "4 DirectiveLookalike @endnode",
        "5 DirectiveLookalike @REMARK", "6 DirectiveLookalike @Toc",
        "7 DirectiveLookalike @Index"}},
      {"@tocMain\n@indexHelp\n@toc\n@toc \n",
       {"1 NameAgainstDirective @toc", "2 NameAgainstDirective @index"}},
      {"before @{\"x\" link A}\n@node A\n@endnode\n\n@node B\nin\n@endnode\n",
       {"1 TextOutsideNode before @{\"x\" link A} ", "1 LinkOutsideNode A", "4 TextOutsideNode  "}},
      {"@node A\n@node B\n@endnode\n@endnode\n@node C\nx\n",
       {"2 NodeNotClosed A", "4 EndnodeWithoutNode ", "6 NodeNotClosed C"}},
      // Names are one word: what follows the name before the title's quote is dropped, and
      // so is what follows a target before its "}"; what follows the title's closing quote
      // is lost too, and told as that.
      {"@node Getting started \"Start\"\n@node Two Second page \n@node Three \"T\" x\n"
       "@node Four\"F\" x\n",
       {"1 WordsAfterName Getting started", "2 NodeNotClosed Getting",
        "2 WordsAfterName Two Second page", "3 NodeNotClosed Two", "3 TextAfterTitle T\" x",
        "4 NodeNotClosed Three", "4 TitleAgainstName Four\"F\"", "4 TextAfterTitle F\" x",
        "4 NodeNotClosed Four\"F\""}},
      {InNode("@{\"a\" link Getting started} @{\"b\" link B }@{\"c\" link C}x}\n"),
       {"2 WordsAfterTarget Getting started", "2 MarkupAfterMarkup @{\"c\" link C}"}},
      // A title ends at its closing quote and a link's shown text at its own, so text after
      // either is lost; blanks there are not, and a link that borrows a target is told as such.
      {"@node A \"Say \"hi\" x\" \n" +
           InNode("@{\"a \"b\" c\" link A} @{\"d\"  link A} @{\"e\"} x @{\"f\" link A}\n") +
           "@node B \"T\"  \n@endnode\n",
       {"1 TextAfterTitle Say \"hi\" x\"", "2 NodeNotClosed A",
        "3 TextBeforeLinkKeyword a \"b\" c\"", "3 LinkWithoutKeyword e"}},
      // An "@{" that is neither a link nor a colour switch hides the text up to its "}", or
      // the rest of the line; a switch of one letter that changes nothing is told as such.
      {InNode("user@{example.com} @{q} @{ i}\nmail@{me \n"),
       {"2 NotMarkup @{example.com}", "2 UnknownColourSwitch q", "2 NotMarkup @{ i}",
        "3 NotMarkup @{me  "}},
      // A Ctrl-Z ends the document: its line, whether its line goes on, and how many lines
      // after it are never read. One that only line ends follow is the old end-of-file mark.
      {InNode("x\x1Ay\r\nz\n\nlast"), {"2 EndOfFileByte +3", "2 NodeNotClosed A"}},
      {"@node A\nx\n\x1A\n", {"2 NodeNotClosed A"}},
      {"@node A\n@endnode\n\x1A\r\n", {}},
      {"@node A\n@endnode\n\x1A@node B\n", {"3 EndOfFileByte +0"}},
      // A document declared UTF-8: each character code page 437 lacks and each invalid byte.
      {"@remark coding: utf-8\n" + InNode("\xe2\x80\x9cq\xe2\x80\x9d \xf0\x9f\x98\x80 "
                                          "\xc3\xa9\xe2\x94\x80 \xff\xe2\x82x\n"),
       {"3 CharacterStandIn \xe2\x80\x9c", "3 CharacterStandIn \xe2\x80\x9d",
        "3 CharacterUnknown \xf0\x9f\x98\x80", "3 InvalidUtf8 \xff", "3 InvalidUtf8 \xe2",
        "3 InvalidUtf8 \x82"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(Findings(c.text), c.findings);
  }
}

TEST(Findings, TablesPastTheirLimits) {
  std::string nodes;
  for (int i = 0; i < 418; ++i) nodes += "@node N" + std::to_string(i) + "\n@endnode\n";
  EXPECT_EQ(Findings(nodes),
            (std::vector<std::string>{"835 NodeTableFull ", "failure Out of Node memory.."}));

  std::string links = "@node A\n";
  for (int i = 0; i < 918; ++i) links += "@{\"x\" link A}\n";
  EXPECT_EQ(Findings(links),
            (std::vector<std::string>{"919 LinkTableFull ", "failure Ran out of link memory.."}));
}

// A sink that follows the document as it is built: at each piece's start it can see which
// record, node and link the piece will fill next.
TEST(Findings, PieceStartsBeforeTheDocumentChanges) {
  struct Follower final : FindingSink {
    void Report(const Finding&) override {}
    void PieceStarts(int32_t line) override {
      seen.push_back(std::to_string(line) + ":" + std::to_string(document->current->Number()) +
                     "," + std::to_string(document->nodeCount) + "," +
                     std::to_string(document->linkCount));
    }
    const Document* document = nullptr;
    std::vector<std::string> seen;
  } follower;
  Document document;
  follower.document = &document;
  History history;
  testing::FakeConsole console;
  Window window;
  LoadDocumentBytes("@node A\r\n@remark\n@{\"x\" link A}\n@endnode\n", document, history, console,
                    window, &follower);
  ReleaseDocument(document, history);
  EXPECT_EQ(follower.seen, (std::vector<std::string>{"1:0,0,0", "2:1,1,0", "3:1,1,0", "4:2,1,1"}));
}

}  // namespace
}  // namespace drusel
