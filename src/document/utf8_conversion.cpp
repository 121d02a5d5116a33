#include "document/utf8_conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "document/ascii_case.h"
#include "document/code_page_437.h"
#include "document/utf8.h"

namespace drusel {

namespace {

// The typographic characters that code page 437 lacks, and what stands in for each, in
// code point order. An invisible character stands in as nothing. No stand-in takes more
// bytes than kConversionGrowth times the character's UTF-8.
struct StandIn {
  char32_t codePoint;
  std::string_view text;
};
constexpr StandIn kStandIns[] = {
    {0x00A0, " "},     // no-break space
    {0x00A9, "(C)"},   // copyright sign
    {0x00AD, ""},      // soft hyphen
    {0x00AE, "(R)"},   // registered sign
    {0x00B4, "'"},     // acute accent
    {0x00D7, "x"},     // multiplication sign
    {0x02BC, "'"},     // modifier letter apostrophe
    {0x02C6, "^"},     // modifier letter circumflex
    {0x02DC, "~"},     // small tilde
    {0x03B2, "\xE1"},  // Greek beta: the sharp s, which code page 437 draws as both
    {0x03BC, "\xE6"},  // Greek mu: the micro sign
    {0x2002, " "},     // en space
    {0x2003, " "},     // em space
    {0x2004, " "},     // three-per-em space
    {0x2005, " "},     // four-per-em space
    {0x2006, " "},     // six-per-em space
    {0x2007, " "},     // figure space
    {0x2008, " "},     // punctuation space
    {0x2009, " "},     // thin space
    {0x200A, " "},     // hair space
    {0x200B, ""},      // zero width space
    {0x200C, ""},      // zero width non-joiner
    {0x200D, ""},      // zero width joiner
    {0x2010, "-"},     // hyphen
    {0x2011, "-"},     // non-breaking hyphen
    {0x2012, "-"},     // figure dash
    {0x2013, "-"},     // en dash
    {0x2014, "-"},     // em dash
    {0x2015, "-"},     // horizontal bar
    {0x2018, "'"},     // left single quotation mark
    {0x2019, "'"},     // right single quotation mark
    {0x201A, ","},     // single low-9 quotation mark
    {0x201B, "'"},     // single high-reversed-9 quotation mark
    {0x201C, "\""},    // left double quotation mark
    {0x201D, "\""},    // right double quotation mark
    {0x201E, "\""},    // double low-9 quotation mark
    {0x201F, "\""},    // double high-reversed-9 quotation mark
    {0x2020, "+"},     // dagger
    {0x2021, "+"},     // double dagger
    {0x2024, "."},     // one dot leader
    {0x2026, "..."},   // horizontal ellipsis
    {0x202F, " "},     // narrow no-break space
    {0x2032, "'"},     // prime
    {0x2033, "\""},    // double prime
    {0x2039, "<"},     // single left-pointing angle quotation mark
    {0x203A, ">"},     // single right-pointing angle quotation mark
    {0x2044, "/"},     // fraction slash
    {0x205F, " "},     // medium mathematical space
    {0x2060, ""},      // word joiner
    {0x20AC, "EUR"},   // euro sign
    {0x2122, "TM"},    // trade mark sign
    {0x2126, "\xEA"},  // ohm sign: the Greek omega
    {0x2211, "\xE4"},  // n-ary summation: the Greek sigma
    {0x2212, "-"},     // minus sign
    {0x2215, "/"},     // division slash
    {0x2217, "*"},     // asterisk operator
    {0xFEFF, ""},      // zero width no-break space (a byte order mark inside the text)
};

static_assert(std::is_sorted(std::begin(kStandIns), std::end(kStandIns),
                             [](const StandIn& a, const StandIn& b) {
                               return a.codePoint < b.codePoint;
                             }));

// Every byte value, so that a conversion to one byte can point at it.
constexpr auto kBytes = [] {
  std::array<char, 256> bytes{};
  for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
  return bytes;
}();

// The code page 437 characters beyond ASCII, sorted by code point, for the lookup. No
// character of a UTF-8 document becomes the line feed's byte, which ends a line, nor 0xFF,
// the no-break blank: a no-break space stands in as a plain blank.
const auto& CharactersByCodePoint() {
  static const auto sorted = [] {
    std::array<std::pair<char32_t, uint8_t>, 160> all{};
    size_t count = 0;
    for (size_t byte = 0; byte < kCp437Characters.size(); ++byte) {
      const char32_t character = kCp437Characters[byte];
      if (character < 0x80 || byte == '\n' || byte == 0xFF) continue;
      all[count++] = {character, static_cast<uint8_t>(byte)};
    }
    std::sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    return std::make_pair(all, count);
  }();
  return sorted;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

bool NamesUtf8(std::string_view name) {
  std::string lower;
  for (char c : name) lower += c == '_' ? '-' : LowerAscii(c);
  return lower == "utf-8" || lower == "utf8" || lower.starts_with("utf-8-");
}

}  // namespace

Cp437Conversion ConvertToCp437(char32_t codePoint) {
  using Kind = Cp437Conversion::Kind;
  if (codePoint < 0x80) {
    return {Kind::kSame, std::string_view(&kBytes[codePoint], 1)};
  }
  const auto& [characters, count] = CharactersByCodePoint();
  const auto* end = characters.begin() + count;
  const auto* found =
      std::lower_bound(characters.begin(), end, std::make_pair(codePoint, uint8_t{0}));
  if (found != end && found->first == codePoint) {
    return {Kind::kSame, std::string_view(&kBytes[found->second], 1)};
  }
  const auto* standIn = std::lower_bound(
      std::begin(kStandIns), std::end(kStandIns), codePoint,
      [](const StandIn& entry, char32_t value) { return entry.codePoint < value; });
  if (standIn != std::end(kStandIns) && standIn->codePoint == codePoint) {
    return {Kind::kStandIn, standIn->text};
  }
  return {Kind::kUnknown, std::string_view(&kBytes[static_cast<uint8_t>(kUnknownCharacter)], 1)};
}

bool IsUtf8CodingLine(std::string_view line) {
  constexpr std::string_view kRemark = "@remark";
  constexpr std::string_view kCoding = "coding";
  if (!line.starts_with(kRemark)) return false;
  std::string lower;
  lower.reserve(line.size());
  for (char c : line.substr(kRemark.size())) lower += LowerAscii(c);
  for (size_t at = lower.find(kCoding); at != std::string::npos; at = lower.find(kCoding, at + 1)) {
    size_t p = at + kCoding.size();
    while (p < lower.size() && IsBlank(lower[p])) ++p;
    if (p >= lower.size() || (lower[p] != ':' && lower[p] != '=')) continue;
    ++p;
    while (p < lower.size() && IsBlank(lower[p])) ++p;
    size_t nameEnd = p;
    while (nameEnd < lower.size() && IsNameCharacter(lower[nameEnd])) ++nameEnd;
    if (NamesUtf8(std::string_view(lower).substr(p, nameEnd - p))) return true;
  }
  return false;
}

bool DeclaresUtf8(std::string_view bytes) {
  if (const size_t stop = bytes.find('\x1A'); stop != std::string_view::npos) {
    bytes = bytes.substr(0, stop);
  }
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::string line;
  for (int lines = 0; lines < kCodingLineLines && !bytes.empty(); ++lines) {
    const size_t end = bytes.find('\n');
    const std::string_view raw = bytes.substr(0, end);
    // Only a line that holds "@remark" is copied, without its carriage returns, and looked at.
    if (raw.find("@remark") != std::string_view::npos || raw.find('\r') != std::string_view::npos) {
      line.clear();
      for (char c : raw) {
        if (c != '\r') line += c;
      }
      if (IsUtf8CodingLine(line)) return true;
    }
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return false;
}

char* Utf8Converter::PutCharacter(char* out, const char* start,
                                  std::vector<Utf8Event>* events) const {
  const char32_t codePoint = decoder_.CodePoint();
  const Cp437Conversion conversion = ConvertToCp437(codePoint);
  if (events != nullptr && conversion.kind != Cp437Conversion::Kind::kSame) {
    const uint64_t offset = written_ + static_cast<uint64_t>(out - start);
    events->push_back({conversion.kind == Cp437Conversion::Kind::kStandIn
                           ? Utf8Event::Kind::kStandIn
                           : Utf8Event::Kind::kUnknown,
                       codePoint, offset});
  }
  std::memcpy(out, conversion.text.data(), conversion.text.size());
  return out + conversion.text.size();
}

char* Utf8Converter::PutInvalid(char* out, const char* start,
                                std::vector<Utf8Event>* events) const {
  for (int i = 0; i < decoder_.Length(); ++i) {
    if (events != nullptr) {
      const uint64_t offset = written_ + static_cast<uint64_t>(out - start);
      events->push_back({Utf8Event::Kind::kInvalidByte, decoder_.Byte(i), offset});
    }
    *out++ = kUnknownCharacter;
  }
  return out;
}

size_t Utf8Converter::Convert(std::string_view bytes, char* out, bool last,
                              std::vector<Utf8Event>* events) {
  char* const start = out;
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = next + bytes.size();
  while (next < end) {
    // ASCII stands as it is: most documents are mostly ASCII.
    if (*next < 0x80 && !decoder_.InCharacter()) {
      *out++ = static_cast<char>(*next++);
      continue;
    }
    switch (decoder_.Take(*next)) {
      case Utf8Decoder::Step::kMore:
        break;
      case Utf8Decoder::Step::kCharacter:
        out = PutCharacter(out, start, events);
        break;
      case Utf8Decoder::Step::kInvalid:
        out = PutInvalid(out, start, events);
        break;
      case Utf8Decoder::Step::kCutShort:
        out = PutInvalid(out, start, events);
        continue;  // the byte that cut it begins the next character
    }
    ++next;
  }
  // A character that goes on in the next chunk waits for it; its bytes are invalid now when
  // this is the last chunk or they can no longer form one.
  if (decoder_.InCharacter() && (last || !decoder_.WellFormedSoFar())) {
    decoder_.Abandon();
    out = PutInvalid(out, start, events);
  }
  const size_t written = static_cast<size_t>(out - start);
  written_ += written;
  return written;
}

}  // namespace drusel
