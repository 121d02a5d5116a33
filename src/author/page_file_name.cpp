#include "author/page_file_name.h"

#include <array>
#include <cstdint>

namespace drusel {

namespace {

constexpr char kMark = '~';
constexpr char kHexDigits[] = "0123456789ABCDEF";
// In front of a name that would otherwise begin with the mark or clash: a '_' comes from no
// byte of a name.
constexpr std::string_view kPrefix = "n_";

// What the rule yields for these is kept off: "index" is the way in, the others are device
// names on systems that treat a file of that name, with any extension, as a device.
constexpr std::array<std::string_view, 25> kReserved = {
    "index", "con",  "prn",  "aux",  "nul",  "com0", "com1", "com2", "com3",
    "com4",  "com5", "com6", "com7", "com8", "com9", "lpt0", "lpt1", "lpt2",
    "lpt3",  "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

bool IsReserved(std::string_view encoded) {
  if (encoded.empty()) return true;
  for (std::string_view reserved : kReserved) {
    if (encoded == reserved) return true;
  }
  return false;
}

void AppendEncoded(std::string& out, std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-') {
      out += c;
    } else if (byte >= 'A' && byte <= 'Z') {
      out += kMark;
      out += kMark;
      out += c;
    } else {
      out += kMark;
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    }
  }
}

void AppendPart(std::string& out, size_t part) {
  if (part > 1) {
    out += '_';
    out += std::to_string(part);
  }
  out += ".html";
}

}  // namespace

std::string PageFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size() * 3 + 8);
  AppendEncoded(out, name);
  if (IsReserved(out) || out[0] == kMark) out.insert(0, kPrefix);
  out += ".html";
  return out;
}

std::string WordIndexPageName(char initial, size_t part) {
  std::string name = "word_index_";
  name += initial;
  AppendPart(name, part);
  return name;
}

std::string WordPageName(std::string_view word, size_t part) {
  std::string name = "places_of_";
  AppendEncoded(name, word);
  AppendPart(name, part);
  return name;
}

}  // namespace drusel
