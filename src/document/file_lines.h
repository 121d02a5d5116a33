#pragma once
// Which line of a document's file a line record was read from. Directives (@remark, @toc,
// @index, @node, @endnode) fill no record, and a file line longer than a piece fills several,
// so a record's number and its file line part as the file goes on. The file is read again by
// the same rules, as far as that record, to tell.

#include <cstdint>

namespace drusel {

// The file line (from 1) whose text fills the record numbered number (the store numbers its
// records from 0); for a record no text fills (a node's empty first line) the next line that
// fills one, and the line after the last when the file ends first. 1 when the file cannot be
// read.
int32_t FileLineOfRecord(const char* fileName, int32_t number);

}  // namespace drusel
