#include "author/page_file_name.h"

#include <array>
#include <cstdint>

namespace drusel {

namespace {

constexpr char kMark = '~';
constexpr char kHexDigits[] = "0123456789ABCDEF";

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

}  // namespace

std::string PageFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size() * 3 + 6);
  for (char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '_') {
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
  // None of these begins with two hex digits or a mark, so behind one more mark they can
  // clash with no other name's file, in either case.
  if (IsReserved(out)) out.insert(out.begin(), kMark);
  out += ".html";
  return out;
}

std::string WordIndexPageName(char initial) {
  std::string name = "~words-";
  name += initial;
  name += ".html";
  return name;
}

}  // namespace drusel
