#pragma once
// The author's check of a document (drusel --check DOC): the document is loaded by the
// browser's own loader and parser, which tell a listener what they did to each line, and the
// loaded document is then searched for what no single line shows: link targets, contents
// and index names that no node bears, a missing "Main", node names used twice, nodes that
// nothing reaches from "Main". Every finding names the file line it concerns.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "author/finding_words.h"  // TableFullMessage
#include "document/findings.h"

namespace drusel {

struct CheckFinding {
  int32_t line;  // in the file, counted from 1
  std::string message;
  // A character of a UTF-8 document that code page 437 lacks, in UTF-8, when the finding is
  // about one: printed in front of the message, in the user's character set.
  std::string character = {};
  bool operator==(const CheckFinding&) const = default;
};

// Every finding in the named file, in file order (findings on one line in the order the
// line is read). A node or link table past its limit is a finding, and the check ends
// there, as the browser's load would. Throws the load's Failure when the file cannot be
// opened or read, or memory runs out.
std::vector<CheckFinding> CheckDocumentFile(const char* documentName);

// The same for the bytes of a document in memory.
std::vector<CheckFinding> CheckDocumentBytes(std::string_view bytes);

// drusel --check DOC: prints each finding as "DOC:LINE: message" on out. Returns 0 when
// there is none, 1 when there is one or more, 2 when the file cannot be opened (the message
// on err).
int RunCheck(const char* documentName, std::FILE* out, std::FILE* err);

}  // namespace drusel
