#include "document/load_document.h"

#include <unistd.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "document/file_descriptor.h"
#include "document/findings.h"
#include "document/line_parser.h"
#include "document/loader.h"
#include "document/memory.h"
#include "document/store.h"
#include "document/text_reader.h"
#include "document/utf8_conversion.h"

namespace drusel {

namespace {

constexpr int kProgressEvery = 64;  // told when more lines than this were parsed since

Failure OpenFailure(const char* documentName, std::string reason = {}) {
  return Failure{FailureKind::kOpen, documentName, std::move(reason)};
}

// Step 1 of a load: the node and link tables and the history, all filled with zeros, in a
// document emptied of anything it held.
void CreateTablesAndHistory(DocumentLoader& loader) {
  Document& document = loader.document;
  ReleaseDocument(document);
  document.readAsUtf8 = false;
  if (loader.findings != nullptr) loader.findings->nodeOpen = false;

  CreateTables(document);
  void* block = TakeBlock(document, kHistoryTableBytes);
  if (block == nullptr) throw Failure{FailureKind::kTableAllocation};
  std::memset(block, 0, kHistoryTableBytes);
  document.historyTable = block;
}

// Tells the findings what the conversion of a UTF-8 document did to a piece's characters.
void ReportConversions(FindingSink& findings, std::span<const Utf8Event> events) {
  for (const Utf8Event& event : events) {
    const FindingKind kind = event.kind == Utf8Event::Kind::kInvalidByte ? FindingKind::kInvalidUtf8
                             : event.kind == Utf8Event::Kind::kStandIn
                                 ? FindingKind::kCharacterStandIn
                                 : FindingKind::kCharacterUnknown;
    findings.Report({.kind = kind, .character = event.codePoint});
  }
}

// Steps 3 to 5: the first record, every piece to the parser, then the end of loading.
// openFailure is what a read error is reported as.
void ReadPieces(TextReader& reader, const Failure& openFailure, DocumentLoader& loader,
                LoadProgress* progress) {
  CreateFirstLine(loader);
  Document& document = loader.document;
  FindingSink* findings = loader.findings;
  if (findings != nullptr) reader.WatchForFindings();
  char* piece = nullptr;
  size_t length = 0;
  int16_t progressCounter = 0;
  bool splitReported = false;
  for (;;) {
    TextReader::Result result = reader.NextInPlace(piece, length);
    if (result == TextReader::Result::kError) {
      Failure failure = openFailure;
      failure.reason = reader.ReadError();
      throw failure;
    }
    if (result == TextReader::Result::kEnd) break;
    if (findings != nullptr) {
      findings->declaredUtf8 = reader.DeclaredUtf8();
      findings->StartPiece(reader.Line());
      findings->PieceBytes(std::string_view(piece, length));
      ReportConversions(*findings, reader.PieceEvents());
    }
    // Only the last character of a piece can be its newline: carriage returns are gone.
    if (piece[length - 1] == '\n') piece[length - 1] = ' ';
    // A NUL byte ends the piece's text there, as for any NUL-terminated line; the reader has
    // put one behind the piece.
    size_t textLength = reader.MayHoldNul() ? std::strlen(piece) : length;
    if (findings != nullptr) {
      if (textLength < length) findings->Report({.kind = FindingKind::kNulByte});
      // Once for each file line that is read as several pieces.
      if (reader.Continues() && !splitReported) {
        findings->Report({.kind = FindingKind::kLineSplit});
      }
      splitReported = reader.Continues();
    }
    const char* firstAt = reader.FirstAt();
    // An "@" behind a NUL byte is no longer part of the text.
    if (firstAt != nullptr && firstAt >= piece + textLength) firstAt = nullptr;
    ParseLine(loader, piece, textLength, firstAt);
    if (progressCounter > kProgressEvery) {
      if (progress != nullptr) progress->LinesRead(loader.current->Number());
      progressCounter = 0;
    } else {
      ++progressCounter;
    }
  }
  if (findings != nullptr) {
    if (std::optional<TextReader::EndByte> end = reader.EndByteFound()) {
      findings->sourceLine = end->line;
      findings->Report({.kind = FindingKind::kEndOfFileByte,
                        .count = end->linesAfter,
                        .restOfLine = end->restOfLine});
    }
  }
  ParseEndOfFile(loader);
  loader.lines.Finish();
  document.tail = document.current;
  document.readAsUtf8 = reader.DeclaredUtf8();
}

}  // namespace

LoadResult LoadDocument(const char* documentName, Document& document, LoadProgress* progress,
                        FindingSink* findings) {
  DocumentLoader loader(document, findings);
  try {
    CreateTablesAndHistory(loader);
    Failure cannotOpen = OpenFailure(documentName);
    FileDescriptor file(OpenDocumentFile(documentName, &cannotOpen));
    if (file.Get() < 0) throw cannotOpen;
    TextReader reader(file.Get(), loader.lines);
    ReadPieces(reader, OpenFailure(documentName), loader, progress);
  } catch (...) {
    // A hard failure, or a run ended (a signal) while the progress was shown.
    ReleaseDocument(document);
    throw;
  }
  return LoadResult{loader.currentAttribute};
}

LoadResult LoadDocumentBytes(std::string_view bytes, Document& document, LoadProgress* progress,
                             FindingSink* findings) {
  DocumentLoader loader(document, findings);
  try {
    CreateTablesAndHistory(loader);
    TextReader reader(bytes, loader.lines);
    ReadPieces(reader, OpenFailure(""), loader, progress);
  } catch (...) {
    // A hard failure, or a run ended (a signal) while the progress was shown.
    ReleaseDocument(document);
    throw;
  }
  return LoadResult{loader.currentAttribute};
}

}  // namespace drusel
