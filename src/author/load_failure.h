#pragma once
// An author's mode that could not load its document says why on standard error, in the words
// of the failure's message, and ends with the failure's exit status.

#include <cstdio>
#include <string_view>

#include "document/failure.h"

namespace drusel {

// "drusel: cannot open NAME", or "drusel: NAME: MESSAGE" for the other failures; returns the
// exit status. printableName is the document's name as PrintableFileName() gives it.
int ReportLoadFailure(const Failure& failure, std::string_view printableName, std::FILE* err);

}  // namespace drusel
