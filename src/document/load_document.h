#pragma once
// Loading a document: the tables and the history table are taken, the file is read piece by
// piece through the reading layer and every piece goes to the line parser, with the progress
// told to whoever shows it. Every failure is thrown as a Failure after everything taken so far
// has been given back; the caller shows it and ends with its exit status.

#include <cstdint>
#include <string_view>

#include "document/document.h"
#include "document/failure.h"
#include "document/store.h"

namespace drusel {

class FindingSink;

// Told the loading progress: after every 66th line parsed, the number of the line record that
// waits at current (the count of records stored before it).
class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  virtual void LinesRead(int32_t number) = 0;
};

// What a load tells besides the document: the colour state the parser ended with.
struct LoadResult {
  uint8_t endAttribute;
};

// Loads the named file (the name is used exactly as given) into a fresh or released
// document, and takes the history table of kHistoryTableEntries entries. The document's memory
// source and memory ceiling, if set, are kept. findings, when given, is told what the parser
// did with each line.
LoadResult LoadDocument(const char* documentName, Document& document,
                        LoadProgress* progress = nullptr, FindingSink* findings = nullptr);

// The same, by the same rules, from bytes in memory; it never fails to open.
LoadResult LoadDocumentBytes(std::string_view bytes, Document& document,
                             LoadProgress* progress = nullptr, FindingSink* findings = nullptr);

}  // namespace drusel
