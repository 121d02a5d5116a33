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

// Told the loading progress: after every 66th line parsed, the number of the line record that
// waits at current (the count of records stored before it).
class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  virtual void LinesRead(int32_t number) = 0;
};

// Loads the named file (the name is used exactly as given) into a fresh or released
// document, and takes the history table of kHistoryTableEntries entries. The document's memory
// source, memory ceiling and findings, if set, are kept.
void LoadDocument(const char* documentName, Document& document, LoadProgress* progress = nullptr);

// The same, by the same rules, from bytes in memory; it never fails to open.
void LoadDocumentBytes(std::string_view bytes, Document& document,
                       LoadProgress* progress = nullptr);

}  // namespace drusel
