#pragma once
// Text lines: their inline markup (links and colour switches), the characters they show with
// the colour of each, and the run lists in which those colours are stored.

#include <cstddef>
#include <cstdint>

#include "document/document.h"
#include "document/loader.h"

namespace drusel {

inline constexpr int kTextLineLimit = 129;  // characters stored for one text line
inline constexpr int kRunWorkspaceSize = 300;

// Stores the text and runs of one text line on the document's current line, records its
// links, and appends the next line. line is NUL-terminated and only read; its text is kept
// in the document's own bytes. Throws the line memory failure, and the store's failures for
// the link table and the next record.
void ParseTextLine(DocumentLoader& loader, const char* line);
// The same for a line whose length is known (line[length] is its terminating NUL): one
// whose first "@" stands at firstAt, and one known to hold no "@", whose characters are
// stored as they stand. A line that stands in the bytes the document was read into keeps
// its text there: the shown characters and runs of a line with markup are written over it.
void ParseTextLineWithMarkup(DocumentLoader& loader, char* line, size_t length,
                             const char* firstAt);
void ParseTextLineWithoutMarkup(DocumentLoader& loader, const char* line, size_t length);

// Writes the run list of attributes (one byte per character, ended by a 0) into runs, end
// pair included: every run as long as it can be, at most 255. runs needs room for
// 2 x (runs + 1) bytes. Returns the number of runs before the end pair. ParseTextLine
// writes its runs by the same rule as it stores the characters, without the attribute
// array in between.
int EncodeRuns(AttributeRun* runs, const uint8_t* attributes);

}  // namespace drusel
