#include "shell/load_document.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "document/findings.h"
#include "document/line_parser.h"
#include "document/memory.h"
#include "document/store.h"
#include "shell/text_reader.h"

namespace drusel {

namespace {

constexpr int kExitOpen = 2;
constexpr int kProgressEvery = 64;  // shown when more lines than this were parsed since
constexpr uint16_t kProgressColumn = 12;
constexpr uint16_t kProgressWidth = 67;
constexpr char kProgressLabel[] = "Lines read: ";
constexpr size_t kHistoryBlockSize = sizeof(HistoryEntry) * kHistorySize;

Failure OpenFailure(const char* documentName) {
  return Failure{kOpenFailureMessage, attr::kOpenFailure, false, kExitOpen, documentName};
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

void ShowProgress(const Document& document, Console& console, const Window& window) {
  char number[16];
  auto result = std::to_chars(number, number + sizeof number - 1, document.current->number);
  *result.ptr = '\0';
  PutMessage(console.Screen(), kProgressLabel, attr::kProgress, 0, window.topRow);
  PutStringPadded(console.Screen(), number, attr::kProgress, kProgressColumn, window.topRow,
                  kProgressWidth);
  console.Present();
}

// Step 1 of a load: the node and link tables and the history, all filled with zeros.
void CreateTablesAndHistory(Document& document, History& history) {
  MemorySource* memory = document.memory;
  FindingSink* findings = document.findings;
  const size_t memoryCeiling = document.memoryCeiling;
  document = Document{};
  document.memory = memory;
  document.findings = findings;
  document.memoryCeiling = memoryCeiling;
  if (findings != nullptr) findings->nodeOpen = false;
  history = History{};

  CreateTables(document);
  void* block = TakeBlock(document, kHistoryBlockSize);
  if (block == nullptr) throw TableAllocationFailure();
  std::memset(block, 0, kHistoryBlockSize);
  history.entries = static_cast<HistoryEntry*>(block);
}

// Steps 3 to 5: the first record, every piece to the parser, then the end of loading.
// openFailure is what a read error is reported as.
void ReadPieces(TextReader& reader, const Failure& openFailure, Document& document,
                Console& console, const Window& window) {
  CreateFirstLine(document);
  FindingSink* findings = document.findings;
  char* piece = nullptr;
  size_t length = 0;
  int16_t progressCounter = 0;
  bool splitReported = false;
  for (;;) {
    TextReader::Result result = reader.NextInPlace(piece, length);
    if (result == TextReader::Result::kError) throw openFailure;
    if (result == TextReader::Result::kEnd) break;
    // Only the last character of a piece can be its newline: carriage returns are gone.
    if (piece[length - 1] == '\n') piece[length - 1] = ' ';
    // A NUL byte ends the piece's text there, as for any NUL-terminated line; the reader has
    // put one behind the piece.
    size_t textLength = reader.MayHoldNul() ? std::strlen(piece) : length;
    if (findings != nullptr) {
      findings->StartPiece(reader.Line());
      findings->PieceBytes(std::string_view(piece, length));
      if (textLength < length) findings->Report(FindingKind::kNulByte, {});
      // Once for each file line that is read as several pieces.
      if (reader.Continues() && !splitReported) findings->Report(FindingKind::kLineSplit, {});
      splitReported = reader.Continues();
    }
    const char* firstAt = reader.FirstAt();
    // An "@" behind a NUL byte is no longer part of the text.
    if (firstAt != nullptr && firstAt >= piece + textLength) firstAt = nullptr;
    ParseLine(document, piece, textLength, firstAt);
    if (progressCounter > kProgressEvery) {
      ShowProgress(document, console, window);
      progressCounter = 0;
    } else {
      ++progressCounter;
    }
  }
  ParseEndOfFile(document);
  document.tail = document.current;
  --document.linkCount;
}

}  // namespace

void LoadDocument(const char* documentName, Document& document, History& history, Console& console,
                  const Window& window) {
  try {
    CreateTablesAndHistory(document, history);
    Descriptor file(OpenDocumentFile(documentName));
    if (file.Get() < 0) throw OpenFailure(documentName);
    TextReader reader(file.Get());
    ReadPieces(reader, OpenFailure(documentName), document, console, window);
  } catch (...) {
    // A hard failure, or a console closed by a signal while the progress was shown.
    ReleaseDocument(document, history);
    throw;
  }
}

void LoadDocumentBytes(std::string_view bytes, Document& document, History& history,
                       Console& console, const Window& window) {
  try {
    CreateTablesAndHistory(document, history);
    TextReader reader(bytes);
    ReadPieces(reader, OpenFailure(""), document, console, window);
  } catch (...) {
    // A hard failure, or a console closed by a signal while the progress was shown.
    ReleaseDocument(document, history);
    throw;
  }
}

void ReleaseDocument(Document& document, History& history) {
  ReleaseTables(document);
  if (history.entries != nullptr) GiveBlock(document, history.entries, kHistoryBlockSize);
  history.entries = nullptr;
  history.historyDepth = 0;
  ReleaseLines(document);
}

void ShowFailure(const Failure& failure, Console& console, const Window& window) {
  PutMessage(console.Screen(), failure.message.c_str(), failure.attribute, 0, window.topRow);
  if (!failure.name.empty()) {
    PutMessage(console.Screen(), failure.name.c_str(), failure.attribute, kNameColumn,
               window.topRow);
  }
  if (!failure.waitForKey) {
    console.Present();
    return;
  }
  // A changed screen is no answer to the message; only a real key ends the wait.
  while (console.ReadKey() == key::kScreenChanged) {
  }
}

}  // namespace drusel
