#pragma once
// What the loader and the parser did to a line that its author may not have meant. The
// browser reads every document leniently and says nothing; a document checker hangs a sink
// on Document::findings to hear about each of these as it happens. With no sink nothing of
// this is computed.

#include <cstdint>
#include <string_view>

namespace drusel {

enum class FindingKind {
  kLineSplit,            // a file line longer than one piece, read as several lines
  kTextCut,              // a text line with more characters than a line holds; detail: how many
  kLineTooWide,          // a text line wider than a row; detail: its width up to its last non-blank
  kNulByte,              // a NUL byte in the piece: the rest of its text is never read
  kNodeNameCut,          // detail: the whole name as written
  kTitleAgainstName,     // detail: the node name as read, with the title's quote in it
  kTitleCut,             // detail: the whole title as written
  kTargetCut,            // detail: the whole target as written
  kContentsNameCut,      // detail: the whole name as written
  kIndexNameCut,         // detail: the whole name as written
  kMarkupNotClosed,      // detail: what is missing ("\"", "link ", "}")
  kUnknownColourSwitch,  // detail: the letter after "{"
  kMarkupAfterMarkup,    // detail: the markup shown as text, from its "@" on
  kLinkWithoutKeyword,   // detail: the shown text of the link that borrowed a target
  kDirectiveLookalike,   // detail: the "@" word as written
  kNameAgainstDirective,  // detail: "@index" or "@toc"
  kTextOutsideNode,       // detail: the source line
  kLinkOutsideNode,       // detail: the link's target
  kNodeNotClosed,         // detail: the name of the node left open
  kEndnodeWithoutNode,
  kNodeTableFull,
  kLinkTableFull,
  kWordsAfterName,    // detail: the node name and the words after it, up to the title's quote
  kWordsAfterTarget,  // detail: the link target and the words after it, up to the "}"
  kNotMarkup,         // an "@{" neither link nor colour switch; detail: it, up to its "}"
  kEndOfFileByte,     // a Ctrl-Z; detail: how many lines after its line are never read,
                      // behind a "+" when its own line goes on after it
  kCharacterStandIn,  // a UTF-8 document's character shown as a stand-in; detail: its UTF-8
  kCharacterUnknown,  // one code page 437 lacks, with no stand-in; detail: its UTF-8
  kInvalidUtf8,       // a byte of a UTF-8 document that is no part of a character; detail: it
  kTextAfterTitle,    // what follows a title's closing quote; detail: the title, that quote and
                      // the text after it up to its last non-blank
  kTextBeforeLinkKeyword,  // what stands between a link's closing quote and its "link "; detail:
                           // the shown text, that quote and the text up to its last non-blank
};

class FindingSink {
 public:
  virtual ~FindingSink() = default;

  // One finding on the piece being parsed. The detail points into the piece or the
  // document and lives only for the call.
  virtual void Report(FindingKind kind, std::string_view detail) = 0;

  // The loader calls this before each piece goes to the parser, with the piece's line in
  // the file, counted from 1.
  void StartPiece(int32_t line) {
    sourceLine = line;
    PieceStarts(line);
  }

  // A sink that maps records, nodes or links back to file lines looks at the document
  // here, before the piece changes it.
  virtual void PieceStarts(int32_t /*line*/) {}

  // The piece's bytes as the reading layer delivered them, NUL bytes and newline included,
  // before the parser sees them.
  virtual void PieceBytes(std::string_view /*bytes*/) {}

  // The file line of the piece being parsed.
  int32_t sourceLine = 0;
  // Set by the loader: whether the document declares UTF-8 and is read as such.
  bool declaredUtf8 = false;
  // Kept by the parser while it reports: whether an "@node" is open and not yet closed.
  bool nodeOpen = false;
};

}  // namespace drusel
