/*
 * Text takes two routes here: document bytes outside printable ASCII are mapped one by one to
 * glyphs of the charset, while file and node names keep their bytes except for control characters.
 * ReportLoadFailure() does no such cleaning itself, so it needs a name already made printable.
 */
#include "shell/printable_text.h"

#include "shell/load_document.h"

namespace drusel {

void AppendPrintable(std::string& out, std::string_view text, Charset charset) {
  // Printable ASCII is its own glyph in both charsets; it is copied in runs.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte <= 0x7E) continue;
    // For the bytes 'a', 0x01, 'b' this appends "a" at i = 1 and run moves to 2; the append after
    // the loop adds "b".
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
    // Bytes from 0x80 up are left alone, so a UTF-8 name stays whole.
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

std::string NoNodeNamed(std::string_view documentName, std::string_view nodeName) {
  return PrintableFileName(documentName) + ": no node is named \"" + PrintableFileName(nodeName) +
         "\"";
}

int ReportLoadFailure(const Failure& failure, std::string_view printableName, std::FILE* err) {
  const std::string name(printableName);
  if (failure.message == kOpenFailureMessage) {
    std::fprintf(err, "drusel: cannot open %s\n", name.c_str());
  } else {
    std::fprintf(err, "drusel: %s: %s\n", name.c_str(), failure.message.c_str());
  }
  return failure.exitCode;
}

}  // namespace drusel
