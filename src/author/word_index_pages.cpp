// The pages of the word index as they are written: the entries of the words, the pages of
// the initials, and the pages of every place of a word.

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "author/html_text.h"
#include "author/page_file_name.h"
#include "author/word_index.h"
#include "document/attributes.h"

namespace drusel {

void WordIndex::AppendInitialName(std::string& out, char initial) {
  if (initial == '0') {
    out += "0-9";
  } else {
    out += initial;
  }
}

// count places from the one at `at` in the chain, the first on each node's page with the
// node's title, the next ones on the same page with their line number alone; with sink,
// where the text may be cut after each. Returns the place after them.
uint32_t WordIndex::AppendPlaces(std::string& text, uint32_t at, size_t count,
                                 HtmlSink* sink) const {
  int16_t lastNode = -1;
  for (size_t k = 0; k < count; ++k) {
    const Place& place = PlaceAt(at);
    char digits[16];
    const size_t length =
        static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, place.line).ptr - digits);
    if (k > 0) text += ", ";
    text += "<a href=\"";
    text += pages_.PageName(place.node);
    text += "#L";
    text.append(digits, length);
    text += "\">";
    if (place.node != lastNode) {
      text += titles_[static_cast<size_t>(place.node)];
      text += ' ';
      lastNode = place.node;
    }
    text.append(digits, length);
    text += "</a>";
    at = place.next;
    if (sink != nullptr) sink->Boundary();
  }
  return at;
}

// A word with the first kPlacesShown of its places, and a link to the page of all of them
// when there are more.
void WordIndex::AppendEntry(std::string& text, const Entry& entry) const {
  text += "<dt>";
  AppendHtmlText(text, WordOf(entry));
  text += "</dt><dd>";
  AppendPlaces(text, entry.first, std::min<size_t>(entry.places, kPlacesShown), nullptr);
  if (entry.places > kPlacesShown) {
    text += " and ";
    text += std::to_string(entry.places - kPlacesShown);
    text += " more: <a href=\"";
    text += WordPageName(WordOf(entry));
    text += "\">all ";
    text += std::to_string(entry.places);
    text += " places</a>";
  }
  text += "</dd>\n";
}

namespace {

size_t DigitsOf(size_t number) {
  size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

// What AppendEntry writes for the word, counted without writing it, for the layout.
size_t WordIndex::EntryBytes(size_t word) const {
  const Entry& entry = table_.entries[sorted_[word]];
  size_t bytes = std::string_view("<dt></dt><dd></dd>\n").size();
  for (char c : WordOf(entry)) bytes += kHtmlGlyphs[static_cast<uint8_t>(c)].length;
  const size_t shown = std::min<size_t>(entry.places, kPlacesShown);
  int16_t lastNode = -1;
  uint32_t at = entry.first;
  for (size_t k = 0; k < shown; ++k) {
    const Place& place = PlaceAt(at);
    bytes += (k > 0 ? 2 : 0) + std::string_view("<a href=\"#L\"></a>").size() +
             pages_.PageName(place.node).size() + 2 * DigitsOf(static_cast<size_t>(place.line));
    if (place.node != lastNode) {
      bytes += titles_[static_cast<size_t>(place.node)].size() + 1;
      lastNode = place.node;
    }
    at = place.next;
  }
  if (entry.places > kPlacesShown) {
    bytes += std::string_view(" and  more: <a href=\"\">all  places</a>").size() +
             DigitsOf(entry.places - kPlacesShown) + WordPageName(WordOf(entry)).size() +
             DigitsOf(entry.places);
  }
  return bytes;
}

// Each word of the group with its places.
void WordIndex::AppendWords(HtmlSink& out, const Group& group) const {
  std::string& text = out.text;
  text += "<h2 id=\"";
  AppendInitialName(text, group.initial);
  text += "\">";
  AppendInitialName(text, group.initial);
  if (group.begin < group.end && !onePage_) {
    text += ": ";
    AppendHtmlText(text, WordOf(table_.entries[sorted_[group.begin]]));
    text += " to ";
    AppendHtmlText(text, WordOf(table_.entries[sorted_[group.end - 1]]));
  }
  text += "</h2>\n<dl>\n";
  for (size_t i = group.begin; i < group.end; ++i) {
    AppendEntry(text, table_.entries[sorted_[i]]);
    out.Boundary();
  }
  text += "</dl>\n";
}

// The row of initials that begin a word: links to their headings on the one page, or to
// their first pages; on a page of an initial that has several, a row of those too.
void WordIndex::AppendInitials(std::string& out, bool onePage, const Group* only) const {
  if (groups_.empty()) return;
  out += "<p class=\"initials\">";
  bool first = true;
  for (const Group& group : groups_) {
    if (group.part > 1) continue;
    if (!first) out += ' ';
    first = false;
    out += "<a href=\"";
    if (onePage) {
      out += '#';
      AppendInitialName(out, group.initial);
    } else {
      out += WordIndexPageName(group.initial, 1);
    }
    out += "\">";
    AppendInitialName(out, group.initial);
    out += "</a>";
  }
  out += "</p>\n";
  if (only == nullptr) return;
  std::string parts;
  size_t count = 0;
  for (const Group& group : groups_) {
    if (group.initial != only->initial) continue;
    parts += count++ == 0 ? "" : " ";
    parts += "<a href=\"";
    parts += WordIndexPageName(group.initial, group.part);
    parts += "\">";
    parts += std::to_string(group.part);
    parts += "</a>";
  }
  if (count < 2) return;  // the initial's only page
  out += "<p class=\"initials\">Pages of ";
  AppendInitialName(out, only->initial);
  out += ": ";
  out += parts;
  out += "</p>\n";
}

void WordIndex::WriteIndex(HtmlSink& out, bool onePage, const Group* only) const {
  std::string title = "Words";
  if (only != nullptr) {
    title += ": ";
    AppendInitialName(title, only->initial);
    if (only->part > 1) title += " (" + std::to_string(only->part) + ")";
  }
  pages_.AppendPageStart(out.text, title, -1);
  AppendPageHeading(out.text, title);
  if (groups_.empty()) out.text += "<p>The document has no word of three letters or more.</p>\n";
  if (only == nullptr && !common_.empty()) {
    out.text += "<p class=\"common\">Left out, as they stand in more than half of the nodes: ";
    for (size_t i = 0; i < common_.size(); ++i) {
      if (i > 0) out.text += ", ";
      AppendHtmlText(out.text, common_[i]);
    }
    out.text += ".</p>\n";
  }
  AppendInitials(out.text, onePage, only);
  if (onePage) {
    for (const Group& group : groups_) AppendWords(out, group);
  } else if (only != nullptr) {
    AppendWords(out, *only);
  }
  pages_.AppendPageEnd(out.text, -1);
  out.Finish();
}

// One page of a word's places, with the way back to its entry and to its other pages.
void WordIndex::WriteWordPage(HtmlSink& out, const File& file) const {
  const Entry& entry = table_.entries[sorted_[file.item]];
  const std::string word = HtmlText(WordOf(entry));
  std::string title = "Words: " + word;
  if (file.parts > 1) {
    title += " (" + std::to_string(file.part) + " of " + std::to_string(file.parts) + ")";
  }
  pages_.AppendPageStart(out.text, title, -1);
  AppendPageHeading(out.text, title);
  out.text += "<p>";
  const size_t from = (file.part - 1) * kPlacesPerPage;
  const size_t count = std::min<size_t>(kPlacesPerPage, entry.places - from);
  out.text +=
      "Every place of &quot;" + word + "&quot;, " + std::to_string(entry.places) + " in all";
  if (file.parts > 1) {
    out.text += "; here " + std::to_string(from + 1) + " to " + std::to_string(from + count);
  }
  out.text += ". Back to <a href=\"";
  if (onePage_) {
    out.text += kWordIndexName;
    out.text += '#';
    AppendInitialName(out.text, InitialOf(WordOf(entry)));
  } else {
    const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
      return file.item >= g.begin && file.item < g.end;
    });
    out.text += WordIndexPageName(group->initial, group->part);
  }
  out.text += "\">the word index</a>.</p>\n";
  if (file.parts > 1) {
    out.text += "<p class=\"initials\">Pages:";
    for (size_t part = 1; part <= file.parts; ++part) {
      out.text += " <a href=\"";
      out.text += WordPageName(WordOf(entry), part);
      out.text += "\">";
      out.text += std::to_string(part);
      out.text += "</a>";
    }
    out.text += "</p>\n";
  }
  out.text += "<p class=\"places\">";
  AppendPlaces(out.text, file.firstPlace, count, &out);
  out.text += "</p>\n";
  pages_.AppendPageEnd(out.text, -1);
  out.Finish();
}

void WordIndex::WritePage(size_t file, HtmlSink& out) const {
  const File& what = files_[file];
  if (what.kind == File::Kind::kWord) {
    WriteWordPage(out, what);
  } else if (onePage_) {
    // Handed on piece by piece as it was made, so that the sink holds one piece at a time.
    for (const std::string& piece : onePagePieces_) {
      out.text += piece;
      out.Boundary();
    }
    out.Finish();
  } else if (what.kind == File::Kind::kIndex) {
    WriteIndex(out, false, nullptr);
  } else {
    WriteIndex(out, false, &groups_[what.item]);
  }
}

}  // namespace drusel
