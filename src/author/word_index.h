#pragma once
// The word index of the web pages: every word of the pages' text and titles in alphabetical
// order, each with links to the lines where it stands, so that a reader can search the whole
// document from any browser, without a script and from file:// as well.
//
// A word is a run of letters and digits (the PC's accented letters among the letters) of at
// least three characters, one of them a letter; case does not count, and the words are
// sorted by their letters without accents. A line's words are the ones its row shows (the
// first 80 characters), and a line is counted where it stands: under the last node whose
// page begins at or before it. Each word's entry links to at most kPlacesShown lines, in
// document order; a word on more lines has a page of its own with every one of them (pages
// of kPlacesPerPage places each), linked from its entry. The words that stand in more than
// half the nodes of a document of kFewestNodesForCommon nodes or more lead nowhere in
// particular; they are left out, and a line on the first page says which. No page of the
// index passes its bound: past it, the index is a page of the initials and a page for each
// initial, or several for an initial whose words pass the bound.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "author/html_sink.h"
#include "author/web_pages.h"
#include "document/document.h"

namespace drusel {

class WordIndex {
 public:
  static constexpr size_t kPlacesShown = 50;
  // A place takes at most some 700 bytes (a title of 80 characters, each written as a
  // character reference, and the longest page name), so a word's page stays below 1 MB.
  static constexpr size_t kPlacesPerPage = 1000;
  static constexpr size_t kFewestNodesForCommon = 8;
  // No page of the index passes this.
  static constexpr size_t kOnePageBytes = 1000000;

  // A document is read in parts side by side when it has this many lines for each part.
  static constexpr int64_t kLinesForAPart = 4000;

  // Reads every word of the pages, those of a long document in parts side by side, at most
  // mostParts (0: as many as the machine runs at once, up to 4). The pages must outlive the
  // index.
  WordIndex(const Document& document, const WebPages& pages, size_t onePageBytes = kOnePageBytes,
            int64_t linesForAPart = kLinesForAPart, size_t mostParts = 0);

  // The index's files, kWordIndexName first: the whole index, or the page of the initials
  // followed by the pages of each initial that begins a word; then the pages of the words
  // whose places their entry does not all show.
  const std::vector<std::string>& FileNames() const { return fileNames_; }
  void WritePage(size_t file, HtmlSink& out) const;

  // The words in the index, and those left out as too common.
  size_t WordCount() const { return sorted_.size(); }
  const std::vector<std::string>& CommonWords() const { return common_; }
  // The bytes of the entry of the word-th word in the index, counted as the pages are laid
  // out: the bytes its page holds for it.
  size_t EntryBytes(size_t word) const;

 private:
  struct Place {
    int16_t node;
    int32_t line;  // counted as on the page: the title is line 1
    uint32_t next;
  };
  struct Key {
    uint64_t hash = 0;
    uint64_t head[2] = {0, 0};  // the word's first 16 characters, zeros past its end
  };
  struct Entry {
    Key key;
    uint32_t wordAt = 0;  // the word, folded to lower case, in words_
    uint8_t wordSize = 0;
    uint32_t places = 0;  // lines it stands on
    uint32_t nodes = 0;   // nodes it stands in
    uint32_t first = 0;   // the places, a chain through places_
    uint32_t last = 0;
    int32_t lastLine = 0;  // the place counted last
    int16_t lastNode = -1;
  };
  struct Group {
    char initial;  // 'a' to 'z', or '0'
    size_t part;   // from 1: the page of the initial, when its words pass the bound
    size_t begin;  // a range of sorted_
    size_t end;
  };
  // What each file of the index holds.
  struct File {
    enum class Kind { kIndex, kGroup, kWord } kind;
    size_t item;          // kGroup: in groups_; kWord: in sorted_
    size_t part;          // kWord: from 1
    size_t parts;         // kWord: how many pages the word has
    uint32_t firstPlace;  // kWord: the page's first place
  };

  static uint64_t HashOf(const Key& key, std::string_view word);
  // The initial a word is listed under, and how a page names it ("a", "0-9").
  static char InitialOf(std::string_view word);
  static void AppendInitialName(std::string& out, char initial);

  // The words of some of the pages and their places.
  struct Table {
    std::string words;            // every word once, one after the other
    std::vector<uint32_t> slots;  // an entry's index + 1 for each word, 0 where free
    std::vector<Entry> entries;
    std::vector<Place> places;
    uint32_t part = 0;  // of the document: the top bits of the numbers of its places

    // Reads the pages from pages.Pages()[begin] to the one before [end].
    void Read(const Document& document, const WebPages& pages, size_t begin, size_t end);
    void AddWords(const char* text, size_t length, int16_t node, int32_t line);
    void AddPlace(std::string_view word, const Key& key, int16_t node, int32_t line);
    uint32_t FindOrAdd(std::string_view word, const Key& key);
    void Grow();
    std::string_view WordOf(const Entry& entry) const {
      return std::string_view(words).substr(entry.wordAt, entry.wordSize);
    }
  };

  // A place's number: the part that read it in its top bits, its index there below.
  static constexpr uint32_t kPartShift = 28;  // 16 parts of up to 268 million places
  static constexpr uint32_t kInPart = (uint32_t{1} << kPartShift) - 1;
  static void Merge(std::vector<Table>& tables, size_t part);
  const Place& PlaceAt(uint32_t at) const {
    return at >> kPartShift == 0 ? table_.places[at & kInPart]
                                 : laterPlaces_[(at >> kPartShift) - 1][at & kInPart];
  }

  std::string_view WordOf(const Entry& entry) const { return table_.WordOf(entry); }
  void AppendEntry(std::string& out, const Entry& entry) const;
  uint32_t AppendPlaces(std::string& out, uint32_t at, size_t count, HtmlSink* sink) const;
  void AppendWords(HtmlSink& out, const Group& group) const;
  void AppendInitials(std::string& out, bool onePage, const Group* only) const;
  void WriteIndex(HtmlSink& out, bool onePage, const Group* only) const;
  void WriteWordPage(HtmlSink& out, const File& file) const;
  void LayOutGroups(size_t pageBytes);
  void LayOutWordPages();

  const WebPages& pages_;
  std::vector<std::string> titles_;  // per node, as HTML
  Table table_;
  std::vector<std::vector<Place>> laterPlaces_;  // the places of the parts after the first
  std::vector<uint32_t> sorted_;                 // entries in alphabetical order
  std::vector<Group> groups_;
  std::vector<std::string> common_;
  std::vector<std::string> fileNames_;
  std::vector<File> files_;
  bool onePage_ = true;
  std::vector<std::string> onePagePieces_;  // the one page as it was made, when it is one
};

}  // namespace drusel
