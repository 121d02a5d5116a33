#include "author/load_failure.h"

#include <string>

#include "page/failure_texts.h"
#include "page/failure_wording.h"

namespace drusel {

int ReportFailure(const Failure& failure, std::FILE* err) {
  PrintFailure(failure, err);
  return ExitStatusOf(failure);
}

int ReportLoadFailure(const Failure& failure, std::string_view documentName, std::FILE* err) {
  // Only the open failure names its document; the others concern the same one.
  Failure named = failure;
  named.name = std::string(documentName);
  return ReportFailure(named, err);
}

}  // namespace drusel
