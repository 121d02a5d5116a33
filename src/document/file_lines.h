#pragma once
// Which line of a document's file a line record was read from. A record is one piece of the
// reading layer, and a file line longer than a piece is read as several, so the record's
// number and its file line part once a long line has been read. The file is read again with
// the same rules to count them.

#include <cstdint>

namespace drusel {

// The file line (from 1) that holds the start of the record numbered number (the store numbers
// its records from 0, one for each piece); the line after the last when the file has fewer
// pieces, and 1 when it cannot be read.
int32_t FileLineOfRecord(const char* fileName, int32_t number);

}  // namespace drusel
