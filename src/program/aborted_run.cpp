#include "program/aborted_run.h"

#include <new>

#include "page/failure_texts.h"
#include "page/failure_wording.h"
#include "page/printable_text.h"

namespace drusel {

int ReportAbortedRun(const std::exception_ptr& error, std::FILE* err) {
  Failure failure{FailureKind::kAborted, {}, "an unknown failure"};
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    failure = Failure{FailureKind::kOutOfMemory};
  } catch (const std::exception& exception) {
    // The text may carry a name (a path in a file system error).
    failure.reason = PrintableFileName(exception.what());
  } catch (...) {
  }
  PrintFailure(failure, err);
  return ExitStatusOf(failure);
}

}  // namespace drusel
