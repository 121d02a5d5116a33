#include "shell/printable_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace drusel {

Charset LocaleCharset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return Charset::kAscii;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset != nullptr &&
                    (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  freelocale(locale);
  return utf8 ? Charset::kUtf8 : Charset::kAscii;
}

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

std::string PrintableFileName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

}  // namespace drusel
