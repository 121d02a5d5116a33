#pragma once
// What the loader and the parser did to a line that its author may not have meant. The
// browser reads every document leniently and says nothing; a document checker hangs a sink
// on Document::findings to hear about each of these as it happens. With no sink nothing of
// this is computed.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace drusel {

enum class FindingKind {
  kLineSplit,             // a file line longer than one piece, read as several lines
  kTextCut,               // a text line with more characters than a line holds; count: how many
  kLineTooWide,           // a text line wider than a row; count: its width up to its last non-blank
  kNulByte,               // a NUL byte in the piece: the rest of its text is never read
  kNodeNameCut,           // text: the whole name as written
  kTitleAgainstName,      // text: the node name as read, with the title's quote in it
  kTitleCut,              // text: the whole title as written
  kTargetCut,             // text: the whole target as written
  kContentsNameCut,       // text: the whole name as written
  kIndexNameCut,          // text: the whole name as written
  kMarkupNotClosed,       // missing: what is missing (the closing quote, "link " or "}")
  kUnknownColourSwitch,   // text: the letter after "{"
  kMarkupAfterMarkup,     // text: the markup shown as text, from its "@" on
  kLinkWithoutKeyword,    // text: the shown text of the link that borrowed a target
  kDirectiveLookalike,    // text: the "@" word as written
  kNameAgainstDirective,  // directive: the one written against the name
  kTextOutsideNode,       // text: the source line
  kLinkOutsideNode,       // text: the link's target
  kNodeNotClosed,         // text: the name of the node left open
  kEndnodeWithoutNode,
  kNodeTableFull,
  kLinkTableFull,
  kWordsAfterName,         // text: the node name and the words after it, up to the title's quote
  kWordsAfterTarget,       // text: the link target and the words after it, up to the "}"
  kNotMarkup,              // an "@{" neither link nor colour switch; text: it, up to its "}"
  kEndOfFileByte,          // a Ctrl-Z; count: how many lines after its line are never read;
                           // restOfLine: whether its own line goes on after it
  kCharacterStandIn,       // a UTF-8 document's character shown as a stand-in; character: it
  kCharacterUnknown,       // one code page 437 lacks, with no stand-in; character: it
  kInvalidUtf8,            // a byte of a UTF-8 document that is no part of a character; character:
                           // the byte
  kTextAfterTitle,         // what follows a title's closing quote; text: the title, that quote and
                           // the text after it up to its last non-blank
  kTextBeforeLinkKeyword,  // what stands between a link's closing quote and its "link "; text:
                           // the shown text, that quote and the text up to its last non-blank
};
inline constexpr size_t kFindingKindCount =
    static_cast<size_t>(FindingKind::kTextBeforeLinkKeyword) + 1;

// What a markup left open lacks.
enum class Missing : uint8_t {
  kNothing,
  kQuote,        // the double quote that ends a link's shown text
  kLinkKeyword,  // the "link " after a link's shown text
  kBrace,        // the "}" that ends a link or a colour switch
};

// The directive a name is written against.
enum class Directive : uint8_t { kNone, kContents, kIndex };  // "@toc", "@index"

// One finding, its data in the fields its kind names (the others stay as they are here).
struct Finding {
  FindingKind kind;
  // Points into the piece or the document and lives only for the report.
  std::string_view text = {};
  int32_t count = 0;
  bool restOfLine = false;
  Missing missing = Missing::kNothing;
  Directive directive = Directive::kNone;
  // A character's code point, or the value of an invalid byte.
  char32_t character = 0;
};

class FindingSink {
 public:
  virtual ~FindingSink() = default;

  // One finding on the piece being parsed.
  virtual void Report(const Finding& finding) = 0;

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
