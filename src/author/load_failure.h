#pragma once
// An author's mode that could not load its document says why on standard error, in the one
// wording of the failure, and ends with the failure's exit status.

#include <cstdio>
#include <string_view>

#include "document/failure.h"

namespace drusel {

// Says the failure on err in its one wording (PrintFailure) and returns its exit status.
int ReportFailure(const Failure& failure, std::FILE* err);

// "drusel: cannot open NAME: REASON", or "drusel: NAME: MESSAGE" for the other failures
// (FailureNote); returns the exit status. documentName is the document's name as the command
// line gave it, or as PrintableFileName() gives it: the wording makes it printable.
int ReportLoadFailure(const Failure& failure, std::string_view documentName, std::FILE* err);

}  // namespace drusel
