/*
 * Words a parser's finding as the English message that the author's check shows. FindingWords uses
 * the finding's kind as an index into kWordings, and the function in that row builds the message
 * from the fields its kind fills, with the context adding a remark in one case. An empty message
 * means there is nothing to say, or that the words need values a Finding does not bring:
 * LineSplitWords and NameAgainstDirectiveWords take those from their caller. Nothing is remembered
 * from one finding to the next, so findings can be worded in any order.
 */
#include "author/finding_words.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

#include "document/ascii_case.h"
#include "document/document.h"
#include "document/markup.h"
#include "document/utf8_conversion.h"
#include "document/word.h"
#include "page/failure_texts.h"

namespace drusel {

namespace {

// Made once as the program starts, so that TextCut need not convert the limit for each line.
// Static initializers of other source files must not rely on it, as it may not be made yet when
// they run.
const std::string kTextLimitText = std::to_string(kTextLineLimit);

// The parts as one message, in one allocation: a document may have a finding on every line.
std::string Join(std::initializer_list<std::string_view> parts) {
  // The parts are views, some of them on temporary strings such as Quoted returns. Those live
  // until the caller's full expression ends, and by then their bytes are copied into joined.
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts) joined += part;
  return joined;
}

std::string Number(size_t number) { return std::to_string(number); }

std::string Quoted(std::string_view text) { return Join({"\"", text, "\""}); }

// Text that may hold a double quote, between single quotes when it does (and holds no single
// quote), so that its own quotes stand out from the ones around it.
std::string QuotedText(std::string_view text) {
  // Text with both sorts of quote falls back to double quotes, as neither sort would stand out:
  // say "hi" goes between single quotes, but it's "hi" goes between double ones.
  if (text.find('"') == std::string_view::npos || text.find('\'') != std::string_view::npos) {
    return Quoted(text);
  }
  return Join({"'", text, "'"});
}

// A name as the parser read it, and the words written after it.
std::pair<std::string_view, std::string_view> FirstWordAndRest(std::string_view text) {
  // The blanks between the two parts belong to neither: "Main  page two" gives "Main" and "page
  // two". A single word gives an empty rest, and text that begins with a blank gives an empty
  // name.
  size_t end = 0;
  while (end < text.size() && !IsWhite(text[end])) ++end;
  size_t rest = end;
  while (rest < text.size() && IsWhite(text[rest])) ++rest;
  return {text.substr(0, end), text.substr(rest)};
}

// "U+201C": at least four hexadecimal digits.
std::string UPlus(char32_t codePoint) {
  // The longest result is "U+", eight hexadecimal digits and the closing NUL, 11 bytes, so any
  // 32-bit value fits.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

// An empty text counts as blank too, since all_of is true when there is nothing to test.
bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The directive an "@" word was probably meant to be, as the parser tries them.
std::string_view IntendedDirective(std::string_view word) {
  // Only the start of the word is compared, so "@NodeMain" yields "@node". No keyword begins with
  // another, so at most one can match. The result is empty when none does.
  for (std::string_view keyword : {"@remark", "@index", "@toc", "@node", "@endnode"}) {
    if (word.size() >= keyword.size() &&
        EqualIgnoringAsciiCase(word.substr(0, keyword.size()), keyword)) {
      return keyword;
    }
  }
  return {};
}

// Every directive but kContents comes out as "@index", so this fits only the two directives that
// take the name of another node.
std::string_view DirectiveKeyword(Directive directive) {
  return directive == Directive::kContents ? "@toc" : "@index";
}

using Context = FindingContext;

std::string None(const Finding&, const Context&) { return {}; }

std::string TextCut(const Finding& f, const Context&) {
  // A finding that a document may have on every line: made in one allocation.
  const std::string held = Number(static_cast<size_t>(f.count));
  // The count must be above the limit: a lower one would make lost negative, and the cast to
  // size_t below would print it as a huge number.
  const int lost = f.count - kTextLineLimit;
  if (lost == 1) {
    return Join({"text line holds ", held, " characters: a line keeps ", kTextLimitText,
                 ", so its last character is lost"});
  }
  return Join({"text line holds ", held, " characters: a line keeps ", kTextLimitText,
               ", so its last ", Number(static_cast<size_t>(lost)), " characters are lost"});
}

std::string LineTooWide(const Finding& f, const Context&) {
  return Join({"text line is ", Number(static_cast<size_t>(f.count)),
               " characters wide: a row shows 80, the rest never shows"});
}

std::string NulByte(const Finding&, const Context&) {
  return "NUL byte: the rest of the line after it is not read, links included";
}

std::string TitleAgainstName(const Finding& f, const Context&) {
  return Join({"the title's double quote is written against the node name, so the node is named ",
               Quoted(f.text), ": put a blank between the name and the title"});
}

// A name, title or target longer than its field.
std::string Cut(std::string_view what, std::string_view text, std::string_view most) {
  // The text must be the whole one as written, not what was kept, because its own length is
  // quoted. The limit comes as ready text from each caller, so nothing ties it to the size of the
  // field: when a field's size changes, its number below must change with it.
  return Join({what, Quoted(text), " is longer than ", most, " characters (", Number(text.size()),
               "): it is cut"});
}
std::string NodeNameCut(const Finding& f, const Context&) {
  return Cut("node name ", f.text, "49");
}
std::string TitleCut(const Finding& f, const Context&) { return Cut("title ", f.text, "80"); }
std::string TargetCut(const Finding& f, const Context&) {
  return Cut("link target ", f.text, "50");
}
std::string ContentsNameCut(const Finding& f, const Context&) {
  return Cut("\"@toc\" name ", f.text, "50");
}
std::string IndexNameCut(const Finding& f, const Context&) {
  return Cut("\"@index\" name ", f.text, "50");
}

// A link left without its target is told once more, with its shown text, when the targets are
// looked up.
std::string MarkupNotClosed(const Finding& f, const Context&) {
  // There is no default case, so a compiler that warns of unhandled enumerators points here when
  // Missing gains a value. Until it has a case of its own, such a value gets the wording for a
  // missing brace.
  switch (f.missing) {
    case Missing::kQuote:
      return "link not closed: no double quote ends its shown text, so the rest of the line "
             "shows as the link";
    case Missing::kLinkKeyword:
      return "link not closed: no \"link \" follows its shown text, so the rest of the line is "
             "hidden";
    case Missing::kBrace:
    case Missing::kNothing:
      break;
  }
  return "markup not closed: no \"}\" follows, so the rest of the line is hidden";
}

std::string UnknownColourSwitch(const Finding& f, const Context&) {
  return Join({"colour switch with the letter ", Quoted(f.text),
               " changes nothing: only i, b and u switch the colour"});
}

std::string MarkupAfterMarkup(const Finding& f, const Context&) {
  return Join({"markup ", Quoted(f.text),
               " directly follows another markup and is shown as text: put a character "
               "between them"});
}

std::string LinkWithoutKeyword(const Finding& f, const Context&) {
  return Join({"link ", Quoted(f.text),
               " has no \"link \" of its own: it takes the target of the next link on the line "
               "and hides the text up to that link's \"}\""});
}

std::string DirectiveLookalike(const Finding& f, const Context&) {
  const std::string_view keyword = IntendedDirective(f.text);
  // A word that begins with the keyword in its exact case can only be in the wrong place, so
  // "@node" is told about the start of the line and "@Node" about lower case. An empty keyword
  // passes this test as well, which keeps the second wording from quoting nothing.
  if (f.text.substr(0, keyword.size()) == keyword) {
    return Quoted(f.text) +
           " is shown as text: a directive must begin the line, with no blank before it";
  }
  return Join({Quoted(f.text), " is shown as text: a directive is written in lower case (",
               Quoted(keyword), ") at the very start of the line"});
}

// A blank line between nodes is the usual way to lay a document out; it shows nothing
// wherever it stands.
std::string TextOutsideNode(const Finding& f, const Context&) {
  if (IsBlankText(f.text)) return {};
  return "text outside every node: it is never shown";
}

std::string LinkOutsideNode(const Finding& f, const Context&) {
  return Join({"link to ", Quoted(f.text), " outside every node: it is never shown"});
}

std::string NodeNotClosed(const Finding& f, const Context&) {
  return Join({"node ", Quoted(f.text), " has no \"@endnode\""});
}

std::string EndnodeWithoutNode(const Finding&, const Context&) {
  return "\"@endnode\" with no open node";
}

std::string TableFull(const Finding& f, const Context&) {
  return TableFullMessage(f.kind) + "; the check ends here";
}

std::string WordsAfter(const Finding& f, const Context&) {
  // For a node name with the text "Main page two", name is "Main" and words is "page two". The
  // same sentence serves link targets, and the kind picks the parts that differ.
  const auto [name, words] = FirstWordAndRest(f.text);
  const bool node = f.kind == FindingKind::kWordsAfterName;
  return Join({node ? "node name " : "link target ", Quoted(name), " is followed by ",
               Quoted(words), node ? ", which is not read" : ", which is hidden",
               ": a name is one word", node ? " (a title goes in double quotes after it)" : ""});
}

std::string NotMarkup(const Finding& f, const Context&) {
  // Blanks at the end go first, or a closing brace before them would be missed and the markup
  // reported as open.
  std::string_view markup = f.text;
  while (!markup.empty() && markup.back() == ' ') markup.remove_suffix(1);
  const bool closed = markup.ends_with('}');
  // The text must begin with the two characters "@{", which are skipped here. For "@{foo}" the
  // length is 6 - 2 - 1 = 3, which leaves "foo"; without the brace nothing more is taken off.
  const std::string_view hidden = markup.substr(2, markup.size() - 2 - (closed ? 1 : 0));
  return Join({Quoted(markup), " is neither a link nor a colour switch, so ",
               closed ? Quoted(hidden) + " is hidden" : "the rest of the line is hidden",
               ": an \"@\" right before a \"{\" begins markup and the format has no escape for "
               "it, so to show them write the two apart (as \"@ {\")"});
}

std::string EndOfFileByte(const Finding& f, const Context&) {
  // The lost part is the rest of the line, the lines after it, or both joined by "and". At least
  // one of them must be set in the finding, or the sentence has no subject.
  std::string lost = f.restOfLine ? "the rest of this line" : "";
  if (f.count != 0) {
    if (!lost.empty()) lost += " and ";
    lost += f.count == 1 ? std::string("the line after it")
                         : Join({"the ", Number(static_cast<size_t>(f.count)), " lines after it"});
  }
  // Picks the verb. The rest of the line alone or one later line alone takes "is"; the rest of the
  // line and one later line are two things and take "are".
  const bool one = f.count == 0 || (!f.restOfLine && f.count == 1);
  return Join({"Ctrl-Z byte: the document ends here, so ", lost,
               one ? " is never read" : " are never read"});
}

std::string Character(const Finding& f, const Context&) {
  // The message opens with the bracket because the character itself is printed in front of it,
  // from CheckFinding's character field.
  std::string message = Join({"(", UPlus(f.character), ") is not in code page 437"});
  if (f.kind == FindingKind::kCharacterUnknown) {
    message += " and has no stand-in: it shows as \"?\"";
  } else if (const std::string_view standIn = ConvertToCp437(f.character).text; standIn.empty()) {
    message += ": it is left out";
  } else if (standIn == " ") {
    message += ": it is read as a blank";
  } else if (standIn.find('"') != std::string_view::npos) {
    message += Join({": it is read as '", standIn, "'"});
  } else {
    message += ": it is read as " + Quoted(standIn);
  }
  return message;
}

std::string InvalidUtf8(const Finding& f, const Context&) {
  // Here the character field holds a single raw byte, not a code point, so "0x" and two digits fit
  // with room to spare.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(f.character));
  return Join(
      {"invalid UTF-8: the byte ", hex, " is no part of a character, so it shows as \"?\""});
}

// A title's or a link's shown text with text after its closing quote (the finding's text
// runs from the title or shown text through that quote to the text lost).
std::string TextAfterQuote(const Finding& f, const Context& context) {
  const bool title = f.kind == FindingKind::kTextAfterTitle;
  // The first double quote is the one that closed the title or shown text. For a title finding
  // with the text Say "hi" now, the title is "Say " and lost is hi" now, which QuotedText puts
  // between single quotes.
  const size_t quote = f.text.find('"');
  std::string_view lost = f.text.substr(quote + 1);
  while (!lost.empty() && IsWhite(lost.front())) lost.remove_prefix(1);
  std::string message =
      Join({title ? "title " : "link ", Quoted(f.text.substr(0, quote)), " is followed by ",
            QuotedText(lost), title ? "" : " before its \"link \"",
            title ? ", which is not read: " : ", which is hidden: "});
  // A further double quote in the lost text suggests that the quotes were meant as part of the
  // title or shown text, so the message then explains that they cannot be.
  if (lost.find('"') == std::string_view::npos) {
    message += title ? "a title ends at its closing double quote"
                     : "only blanks may stand between the shown text's closing double quote and "
                       "\"link \"";
  } else {
    message += Join({title ? "a title" : "a link's shown text",
                     " ends at its next double quote and the format has no escape for one, so it "
                     "cannot hold a double quote"});
    // Without this remark an author who typed curly quotes would look in vain for a straight one
    // on the line.
    if (context.quoteStandInOnLine) message += " (a curly quote is read as a straight one)";
  }
  return message;
}

// The lookup goes by position and never reads kind, which is there for InKindOrder to compare with
// the row's place.
struct Wording {
  FindingKind kind;
  std::string (*words)(const Finding&, const Context&);
};

// A row for each kind, in the order of FindingKind.
constexpr Wording kWordings[] = {
    {FindingKind::kLineSplit, None},
    {FindingKind::kTextCut, TextCut},
    {FindingKind::kLineTooWide, LineTooWide},
    {FindingKind::kNulByte, NulByte},
    {FindingKind::kNodeNameCut, NodeNameCut},
    {FindingKind::kTitleAgainstName, TitleAgainstName},
    {FindingKind::kTitleCut, TitleCut},
    {FindingKind::kTargetCut, TargetCut},
    {FindingKind::kContentsNameCut, ContentsNameCut},
    {FindingKind::kIndexNameCut, IndexNameCut},
    {FindingKind::kMarkupNotClosed, MarkupNotClosed},
    {FindingKind::kUnknownColourSwitch, UnknownColourSwitch},
    {FindingKind::kMarkupAfterMarkup, MarkupAfterMarkup},
    {FindingKind::kLinkWithoutKeyword, LinkWithoutKeyword},
    {FindingKind::kDirectiveLookalike, DirectiveLookalike},
    {FindingKind::kNameAgainstDirective, None},
    {FindingKind::kTextOutsideNode, TextOutsideNode},
    {FindingKind::kLinkOutsideNode, LinkOutsideNode},
    {FindingKind::kNodeNotClosed, NodeNotClosed},
    {FindingKind::kEndnodeWithoutNode, EndnodeWithoutNode},
    {FindingKind::kNodeTableFull, TableFull},
    {FindingKind::kLinkTableFull, TableFull},
    {FindingKind::kWordsAfterName, WordsAfter},
    {FindingKind::kWordsAfterTarget, WordsAfter},
    {FindingKind::kNotMarkup, NotMarkup},
    {FindingKind::kEndOfFileByte, EndOfFileByte},
    {FindingKind::kCharacterStandIn, Character},
    {FindingKind::kCharacterUnknown, Character},
    {FindingKind::kInvalidUtf8, InvalidUtf8},
    {FindingKind::kTextAfterTitle, TextAfterQuote},
    {FindingKind::kTextBeforeLinkKeyword, TextAfterQuote},
};

// The loop catches a row that is out of place or left out in the middle, and the size test catches
// rows left out at the end. Either stops the build, so a new finding kind cannot silently take
// another kind's words.
constexpr bool InKindOrder() {
  for (size_t i = 0; i < std::size(kWordings); ++i) {
    if (static_cast<size_t>(kWordings[i].kind) != i) return false;
  }
  return std::size(kWordings) == kFindingKindCount;
}
static_assert(InKindOrder(), "a row for each finding kind, in the order of FindingKind");

}  // namespace

std::string FindingWords(const Finding& finding, const FindingContext& context) {
  // The kind is not checked against the table's size, so it must be one of the enumerators and not
  // the count.
  return kWordings[static_cast<size_t>(finding.kind)].words(finding, context);
}

std::string LineSplitWords(size_t characters, int pieces, bool lineEnded) {
  const std::string pieceCount = Number(static_cast<size_t>(pieces));
  const std::string characterCount = Number(characters);
  // A line end takes one place in a read, so the message gives one character less for a line that
  // has one. The number of pieces is the caller's and is not worked out here.
  if (lineEnded) {
    return Join({"line of ", characterCount, " characters is cut: one read takes ",
                 Number(kPieceLimit - 1), " characters and the line end (", Number(kPieceLimit),
                 " in all), so it is read as ", pieceCount, " separate lines"});
  }
  return Join({"line of ", characterCount, " characters is cut: one read takes ",
               Number(kPieceLimit), " characters, so it is read as ", pieceCount,
               " separate lines"});
}

// For "@tocMain" the name read is "ain": the character right after the keyword is passed over as
// if it were the blank. The caller gives the name as it was read, already without that letter.
std::string NameAgainstDirectiveWords(Directive directive, std::string_view nameRead) {
  return Join({Quoted(DirectiveKeyword(directive)),
               " is written against the name, so its first letter is lost and ", Quoted(nameRead),
               " is read: put a blank between them"});
}

// Any kind but kNodeTableFull is worded as the link table. The browser's own failure message is
// quoted so that the author can match this finding with what a reader would see.
std::string TableFullMessage(FindingKind kind) {
  const bool nodes = kind == FindingKind::kNodeTableFull;
  const FailureText& failure =
      FailureTextOf(nodes ? FailureKind::kNodeTableFull : FailureKind::kLinkTableFull);
  // The tables take one entry less than their limit constants say, so the number shown is the
  // limit less one.
  const std::string limit = nodes ? std::to_string(kNodeTableLimit - 1) + " nodes"
                                  : std::to_string(kLinkTableLimit - 1) + " links";
  return "more than " + limit + ": the browser refuses this document (\"" + failure.message + "\")";
}

}  // namespace drusel
