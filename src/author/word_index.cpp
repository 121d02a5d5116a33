#include "author/word_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "author/html_text.h"
#include "author/page_file_name.h"
#include "document/attributes.h"
#include "page/text_screen.h"

namespace drusel {

namespace {

constexpr size_t kShortestWord = 3;

// Per code page 437 character: the letter it sorts as (lower-case ASCII, its own digit for
// a digit, 0 for a character that is in no word), and the character it folds to when case
// does not count.
struct Letters {
  std::array<char, 256> base{};
  std::array<uint8_t, 256> fold{};
  Letters() {
    for (int c = 0; c < 256; ++c) fold[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) {
      base[static_cast<size_t>(c)] = static_cast<char>(c);
      base[static_cast<size_t>(c - 'a' + 'A')] = static_cast<char>(c);
      fold[static_cast<size_t>(c - 'a' + 'A')] = static_cast<uint8_t>(c);
    }
    for (int c = '0'; c <= '9'; ++c) base[static_cast<size_t>(c)] = static_cast<char>(c);
    // The accented letters of the PC, from 0x80 and from 0xA0, and the sharp s.
    constexpr char kFrom80[] = "cueaaaaceeeiiiaaeaaooouuyou";
    for (size_t i = 0; i + 1 < sizeof kFrom80; ++i) base[0x80 + i] = kFrom80[i];
    constexpr char kFromA0[] = "aiounn";
    for (size_t i = 0; i + 1 < sizeof kFromA0; ++i) base[0xA0 + i] = kFromA0[i];
    base[0xE1] = 's';
    // Capitals and their small letters: Ç ç, Ä ä, Å å, É é, Æ æ, Ö ö, Ü ü, Ñ ñ.
    constexpr std::pair<uint8_t, uint8_t> kCapitals[] = {{0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86},
                                                         {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94},
                                                         {0x9A, 0x81}, {0xA5, 0xA4}};
    for (auto [capital, small] : kCapitals) fold[capital] = small;
  }
  bool InWord(char c) const { return base[static_cast<uint8_t>(c)] != 0; }
  bool IsLetter(char c) const {
    const char b = base[static_cast<uint8_t>(c)];
    return b >= 'a' && b <= 'z';
  }
};

const Letters kLetters;

// Alphabetical order: by the letters without their accents, then by the words themselves.
bool Before(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char x = kLetters.base[static_cast<uint8_t>(a[i])];
    const char y = kLetters.base[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

char InitialOf(const std::string& word) {
  const char b = kLetters.base[static_cast<uint8_t>(word[0])];
  return b >= 'a' && b <= 'z' ? b : '0';
}

void AppendInitialName(std::string& out, char initial) {
  if (initial == '0') {
    out += "0-9";
  } else {
    out += initial;
  }
}

}  // namespace

WordIndex::WordIndex(const Document& document, const WebPages& pages, size_t onePageBytes)
    : pages_(pages) {
  titles_.resize(static_cast<size_t>(document.nodeCount));
  const std::vector<int16_t>& nodes = pages.Pages();
  for (size_t k = 0; k < nodes.size(); ++k) {
    const int16_t node = nodes[k];
    titles_[static_cast<size_t>(node)] = HtmlText(pages.PlainTitle(node));
    const char* title = document.nodes[node].title;
    AddWords(title, std::strlen(title), node, 1);

    // The node's own lines: up to the end of its page, or to the next page's first line
    // when that comes sooner (a node that no "@endnode" closes runs on into it).
    const int32_t first = pages.FirstLineNumber(node);
    int32_t end = pages.EndLineNumber(node);
    if (k + 1 < nodes.size()) end = std::min(end, pages.FirstLineNumber(nodes[k + 1]));
    const TextLine* line = document.nodes[node].firstLine;
    for (; line != nullptr && line->number < end; line = line->next) {
      if (line->text == nullptr) continue;
      AddWords(line->text, strnlen(line->text, kScreenColumns), node, line->number - first + 2);
    }
  }

  sorted_.resize(entries_.size());
  for (uint32_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
  std::sort(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) {
    return Before(*entries_[a].word, *entries_[b].word);
  });
  for (size_t i = 0; i < sorted_.size(); ++i) {
    const char initial = InitialOf(*entries_[sorted_[i]].word);
    if (groups_.empty() || groups_.back().initial != initial) {
      groups_.push_back({initial, i, i});
    }
    groups_.back().end = i + 1;
  }

  // One page when it stays within the bound; its size is learnt by making it once.
  CountingSink count;
  WriteIndex(count, true, nullptr);
  onePage_ = count.bytes <= onePageBytes;
  fileNames_.emplace_back(kWordIndexName);
  if (!onePage_) {
    for (const Group& group : groups_) fileNames_.push_back(WordIndexPageName(group.initial));
  }
}

void WordIndex::AddWords(const char* text, size_t length, int16_t node, int32_t line) {
  std::string word;
  for (size_t i = 0; i < length;) {
    if (!kLetters.InWord(text[i])) {
      ++i;
      continue;
    }
    word.clear();
    bool letter = false;
    for (; i < length && kLetters.InWord(text[i]); ++i) {
      letter = letter || kLetters.IsLetter(text[i]);
      word += static_cast<char>(kLetters.fold[static_cast<uint8_t>(text[i])]);
    }
    if (letter && word.size() >= kShortestWord) AddPlace(word, node, line);
  }
}

void WordIndex::AddPlace(std::string& word, int16_t node, int32_t line) {
  auto [found, added] = entryOf_.try_emplace(word, static_cast<uint32_t>(entries_.size()));
  if (added) {
    Entry entry;
    entry.word = &found->first;
    entries_.push_back(entry);
  }
  Entry& entry = entries_[found->second];
  // A word twice on one line is one place.
  if (entry.places > 0 && entry.lastNode == node && entry.lastLine == line) return;
  entry.lastNode = node;
  entry.lastLine = line;
  if (++entry.places > kPlacesShown) return;  // only counted
  places_.push_back({node, line, 0});
  const auto at = static_cast<uint32_t>(places_.size() - 1);
  if (entry.places == 1) {
    entry.first = at;
  } else {
    places_[entry.last].next = at;
  }
  entry.last = at;
}

// Each word of the group with its places: the first place on each node's page with the
// node's title, the next ones on the same page with their line number alone.
void WordIndex::AppendWords(HtmlSink& out, const Group& group) const {
  std::string& text = out.text;
  text += "<h2 id=\"";
  AppendInitialName(text, group.initial);
  text += "\">";
  AppendInitialName(text, group.initial);
  text += "</h2>\n<dl>\n";
  for (size_t i = group.begin; i < group.end; ++i) {
    const Entry& entry = entries_[sorted_[i]];
    text += "<dt>";
    AppendHtmlText(text, *entry.word);
    text += "</dt><dd>";
    const size_t shown = std::min<size_t>(entry.places, kPlacesShown);
    int16_t lastNode = -1;
    uint32_t at = entry.first;
    for (size_t k = 0; k < shown; ++k) {
      const Place& place = places_[at];
      if (k > 0) text += ", ";
      text += "<a href=\"";
      text += pages_.PageName(place.node);
      text += "#L";
      text += std::to_string(place.line);
      text += "\">";
      if (place.node != lastNode) {
        text += titles_[static_cast<size_t>(place.node)];
        text += ' ';
        lastNode = place.node;
      }
      text += std::to_string(place.line);
      text += "</a>";
      at = place.next;
    }
    if (entry.places > kPlacesShown) {
      text += " and ";
      text += std::to_string(entry.places - kPlacesShown);
      text += " more";
    }
    text += "</dd>\n";
    out.Boundary();
  }
  text += "</dl>\n";
}

// The row of initials that begin a word: links to their headings on the one page, or to
// their own pages.
void WordIndex::AppendInitials(std::string& out, bool onePage) const {
  out += "<p>";
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (i > 0) out += ' ';
    out += "<a href=\"";
    if (onePage) {
      out += '#';
      AppendInitialName(out, groups_[i].initial);
    } else {
      out += WordIndexPageName(groups_[i].initial);
    }
    out += "\">";
    AppendInitialName(out, groups_[i].initial);
    out += "</a>";
  }
  out += "</p>\n";
}

void WordIndex::WriteIndex(HtmlSink& out, bool onePage, const Group* only) const {
  std::string title = "Words";
  if (only != nullptr) {
    title += ": ";
    AppendInitialName(title, only->initial);
  }
  pages_.AppendPageStart(out.text, title, -1);
  out.text += "<h1 class=\"";
  AppendColourClass(out.text, attr::kTitle);
  out.text += "\">";
  out.text += title;
  out.text += "</h1>\n";
  if (groups_.empty()) out.text += "<p>The document has no word of three letters or more.</p>\n";
  AppendInitials(out.text, onePage);
  if (onePage) {
    for (const Group& group : groups_) AppendWords(out, group);
  } else if (only != nullptr) {
    AppendWords(out, *only);
  }
  pages_.AppendPageEnd(out.text, -1);
  out.Finish();
}

void WordIndex::WritePage(size_t file, HtmlSink& out) const {
  if (onePage_) {
    WriteIndex(out, true, nullptr);
  } else if (file == 0) {
    WriteIndex(out, false, nullptr);
  } else {
    WriteIndex(out, false, &groups_[file - 1]);
  }
}

}  // namespace drusel
