/*
 * Turns two kinds of text into printable output: document bytes, looked up one by one as glyphs,
 * and names from the user, read in the locale's charset. The message builders at the end pass
 * names through the second path.
 */
#include "page/printable_text.h"

#include "document/utf8.h"

namespace drusel {

void AppendPrintable(std::string& out, std::string_view text, Charset charset) {
  // Printable ASCII is its own glyph in both charsets; it is copied in runs.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte <= 0x7E) continue;
    // Flushes the plain run before the glyph; the last run is flushed after the loop.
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
    // Outside UTF-8 each byte is judged alone; in UTF-8 only ASCII is settled here.
    if (byte < 0x80 || charset != Charset::kUtf8) {
      out += IsControl(byte) || byte >= 0x80 ? kUnprintable : name[i];
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = Utf8Character(name.substr(i), codePoint);
    // Skipping just one byte lets a valid character right after a broken sequence still be
    // recognised.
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

std::string EchoedWord(std::string_view word) {
  size_t cut = 0;
  size_t characters = 0;
  while (cut < word.size()) {
    // Continuation bytes are not counted, so the cut falls where the 41st character begins; a word
    // of exactly 40 stays whole and gets no dots.
    if (!IsUtf8Continuation(static_cast<uint8_t>(word[cut])) && characters++ == kEchoedCharacters) {
      break;
    }
    ++cut;
  }
  return PrintableFileName(word.substr(0, cut)) + (cut < word.size() ? "..." : "");
}

std::string NoNodeNamed(std::string_view documentName, std::string_view nodeName) {
  return PrintableFileName(documentName) + ": no node is named \"" + EchoedWord(nodeName) + "\"";
}

}  // namespace drusel
