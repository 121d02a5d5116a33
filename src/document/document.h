#pragma once
// The loaded document: every display line in one doubly linked list of records that never
// move, the node and link tables, and the names of the contents and index nodes.

#include <cstddef>
#include <cstdint>

#include "document/memory.h"

namespace drusel {

class MemorySource;
class FindingSink;
struct ArenaBlock;

// One run of equal attributes in a line's colours; a list ends with the pair (0, 0).
struct AttributeRun {
  uint8_t attribute;
  uint8_t count;
};

// The pointers come first and the two small fields share the last word, so a record takes
// 40 bytes instead of 48: every line of a document has one.
struct TextLine {
  char* text;          // shown characters, NUL-terminated; null until a text line fills it
  AttributeRun* runs;  // the line's colours, end pair included; null exactly when text is
  TextLine* next;
  TextLine* prev;
  // Position in the list: 0, 1, 2 ... Wider than a PC word so that documents of more than
  // 32768 records keep numbering in order.
  int32_t number;
  uint8_t endMark;  // kEndMark on the record that closes a node
};

inline constexpr uint8_t kEndMark = 255;

// The node a document opens at unless another is named.
inline constexpr const char* kDefaultStartNode = "Main";

inline constexpr int kNodeNameSize = 50;  // 49 characters and a NUL
inline constexpr int kTitleSize = 81;     // 80 characters and a NUL
inline constexpr int kTargetSize = 51;    // 50 characters and a NUL
inline constexpr int kFirstTableCapacity = 18;
inline constexpr int kTableGrowth = 100;
inline constexpr int kNodeTableLimit = 418;  // at most 417 nodes are stored
inline constexpr int kLinkTableLimit = 918;  // at most 917 links are stored

// The history table that the load takes for the browser beside the node and link tables: 20
// saved browsing positions of 32 bytes each. The browser fills it; the document only holds it.
inline constexpr int kHistoryTableEntries = 20;
inline constexpr size_t kHistoryEntryBytes = 32;
inline constexpr size_t kHistoryTableBytes = kHistoryEntryBytes * kHistoryTableEntries;

struct NodeEntry {
  char name[kNodeNameSize];
  char title[kTitleSize];  // already centred in 80 columns
  TextLine* firstLine;
};

struct LinkEntry {
  int16_t startColumn;  // column of the first character of the shown text
  int16_t endColumn;    // column just after its last character
  int32_t lineNumber;   // number of the line that holds the link
  int16_t nodeIndex;    // node begun last before the link, -1 before the first node
  char target[kTargetSize];
  TextLine* line;
};

struct Document {
  TextLine* head = nullptr;
  TextLine* current = nullptr;  // the record the next text line fills; always the last one
  TextLine* tail = nullptr;     // set when loading ends

  NodeEntry* nodes = nullptr;
  int16_t nodeCount = 0;
  int16_t nodeCapacity = 0;

  LinkEntry* links = nullptr;
  // The links stored, while loading and after.
  int16_t linkCount = 0;
  int16_t linkCapacity = 0;

  // kHistoryTableEntries zero-filled entries of kHistoryEntryBytes, taken with the tables.
  void* historyTable = nullptr;

  char contentsNodeName[kTargetSize] = {};
  char indexNodeName[kTargetSize] = {};

  // The parser's colour state: set by colour switches, carried over every line of the load.
  uint8_t currentAttribute = 0x1F;

  // Where the document's blocks come from (the heap unless a test says otherwise).
  MemorySource* memory = nullptr;

  // The arena the line records, texts and run lists are carved from: its blocks, newest
  // first, and the free room of the newest, [arenaLow, arenaHigh). Texts and runs are taken
  // upward from arenaLow, records downward from arenaHigh, so neither pads the other.
  ArenaBlock* arenaBlocks = nullptr;
  char* arenaLow = nullptr;
  char* arenaHigh = nullptr;

  // The bytes of every block the document holds (tables, history, arena blocks), and the
  // most it may hold: a block that would take it past the ceiling fails the load.
  size_t memoryHeld = 0;
  size_t memoryCeiling = kDocumentMemoryCeiling;

  // Told what the parser did with each line; null when nobody listens.
  FindingSink* findings = nullptr;
};

// The selection that stands for no link: one past the last link, the number of links.
inline int16_t NoLinkSelected(const Document& document) { return document.linkCount; }

}  // namespace drusel
