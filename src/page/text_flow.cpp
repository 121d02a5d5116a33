#include "page/text_flow.h"

#include "document/node_lines.h"
#include "page/code_page.h"

namespace drusel {

namespace {

// Code page 437's shades, box lines and blocks.
constexpr bool IsDrawing(uint8_t character) { return character >= 0xB0 && character <= 0xDF; }

constexpr bool IsBlank(char character) { return Cp437IsBlank(static_cast<uint8_t>(character)); }

constexpr bool EndsSentence(char character) {
  return character == '.' || character == '!' || character == '?';
}

int Indent(std::string_view text) {
  int blanks = 0;
  while (blanks < static_cast<int>(text.size()) && IsBlank(text[static_cast<size_t>(blanks)])) {
    ++blanks;
  }
  return blanks;
}

// Whether the line begins a list item: a "-", "*" or bullet after its indent, then a blank
// and a word.
bool BeginsItem(std::string_view text) {
  const size_t at = static_cast<size_t>(Indent(text));
  if (at + 2 >= text.size()) return false;
  const char mark = text[at];
  return (mark == '-' || mark == '*' || mark == '\x07') && IsBlank(text[at + 1]) &&
         !IsBlank(text[at + 2]);
}

// Where the words of the line's paragraph stand on its later lines.
int ItemIndent(std::string_view text) { return Indent(text) + (BeginsItem(text) ? 2 : 0); }

// Whether the line is one character written again and again, with or without blanks.
bool IsRepeated(std::string_view text) {
  char seen = 0;
  int count = 0;
  for (char c : text) {
    if (IsBlank(c)) continue;
    if (count > 0 && c != seen) return false;
    seen = c;
    ++count;
  }
  return count >= 3;
}

// Whether a gap between the line's words sets them in columns.
bool HasColumnGap(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  for (size_t i = static_cast<size_t>(Indent(text)); i < end;) {
    if (!IsBlank(text[i])) {
      ++i;
      continue;
    }
    size_t gap = i;
    while (gap < end && IsBlank(text[gap])) ++gap;
    const size_t blanks = gap - i;
    if (blanks >= 3 || (blanks == 2 && !EndsSentence(text[i - 1]))) return true;
    i = gap;
  }
  return false;
}

// The length of the line without its trailing blanks, and of its first word.
int TrimmedLength(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return static_cast<int>(end);
}

int FirstWordLength(std::string_view text) {
  size_t at = static_cast<size_t>(Indent(text));
  const size_t start = at;
  while (at < text.size() && !IsBlank(text[at])) ++at;
  return static_cast<int>(at - start);
}

// Whether next goes on with line: line was broken because next's first word did not fit on
// it, as a writer breaks flowing text (a list of short lines is not).
bool GoesOnWith(std::string_view line, std::string_view next) {
  return TrimmedLength(line) + 1 + FirstWordLength(next) > kFullLine;
}

}  // namespace

bool IsProseLine(std::string_view text) {
  if (Indent(text) == static_cast<int>(text.size())) return false;
  for (char c : text) {
    if (IsDrawing(static_cast<uint8_t>(c))) return false;
  }
  return !IsRepeated(text) && !HasColumnGap(text);
}

std::vector<FlowLine> ReadFlow(std::span<const std::string_view> lines) {
  std::vector<FlowLine> flow(lines.size());
  bool inParagraph = false;
  int hang = 0;
  int lastIndent = 0;       // the indent of the paragraph's line before
  bool afterBlock = false;  // the line before holds characters and is no prose line
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i];
    const int indent = Indent(text);
    if (!IsProseLine(text)) {
      inParagraph = false;
      afterBlock = indent < static_cast<int>(text.size());
      continue;
    }
    if (inParagraph && indent == hang && !BeginsItem(text) && GoesOnWith(lines[i - 1], text)) {
      flow[i] = {FlowRole::kParagraphGoesOn, static_cast<uint8_t>(hang)};
      lastIndent = indent;
      continue;
    }
    const int item = ItemIndent(text);
    const bool nextGoesOn = i + 1 < lines.size() && IsProseLine(lines[i + 1]) &&
                            Indent(lines[i + 1]) == item && !BeginsItem(lines[i + 1]) &&
                            GoesOnWith(text, lines[i + 1]);
    const bool underParagraph = inParagraph && indent > lastIndent;
    inParagraph =
        indent == 0 || (!afterBlock && (underParagraph || nextGoesOn || BeginsItem(text)));
    afterBlock = false;
    if (!inParagraph) continue;
    lastIndent = indent;
    hang = item;
    flow[i] = {FlowRole::kParagraphStart, static_cast<uint8_t>(hang)};
  }
  return flow;
}

std::vector<FlowLine> ReadNodeFlow(const TextLine* first) {
  std::vector<std::string_view> lines;
  for (const TextLine* line = first; !ClosesNode(line); line = line->Next()) {
    lines.push_back(line->Text());
  }
  return ReadFlow(lines);
}

}  // namespace drusel
