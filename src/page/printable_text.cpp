#include "page/printable_text.h"

namespace drusel {

void AppendPrintable(std::string& out, std::string_view text, Charset charset) {
  // Printable ASCII is its own glyph in both charsets; it is copied in runs.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte <= 0x7E) continue;
    out.append(text, run, i - run);
    out += Cp437Glyph(byte, charset);
    run = i + 1;
  }
  out.append(text, run, text.size() - run);
}

std::string PrintableText(std::string_view text, Charset charset) {
  std::string out;
  out.reserve(text.size());
  AppendPrintable(out, text, charset);
  return out;
}

namespace {

constexpr char kUnprintable = '?';

// The length of the valid UTF-8 character that starts text (shortest form, no surrogate, at
// most U+10FFFF), with its code point; 0 when the first byte starts none.
size_t Utf8Character(std::string_view text, uint32_t& codePoint) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(0);
  size_t length = 0;
  uint32_t minimum = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    codePoint = first & 0x1F;
    minimum = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    codePoint = first & 0x0F;
    minimum = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    codePoint = first & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsControl(uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string PrintableFileName(std::string_view name) {
  return PrintableFileName(name, CharsetFromLocale());
}

std::string PrintableFileName(std::string_view name, Charset charset) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<uint8_t>(name[i]);
    if (byte < 0x80 || charset != Charset::kUtf8) {
      out += IsControl(byte) || byte >= 0x80 ? kUnprintable : name[i];
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = Utf8Character(name.substr(i), codePoint);
    if (length == 0) {
      out += kUnprintable;
      ++i;
    } else {
      if (IsControl(codePoint)) {
        out += kUnprintable;
      } else {
        out.append(name, i, length);
      }
      i += length;
    }
  }
  return out;
}

std::string NoNodeNamed(std::string_view documentName, std::string_view nodeName) {
  return PrintableFileName(documentName) + ": no node is named \"" + PrintableFileName(nodeName) +
         "\"";
}

}  // namespace drusel
