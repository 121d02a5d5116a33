#include "program/aborted_run.h"

#include <new>
#include <string>

#include "page/exit_status.h"
#include "page/printable_text.h"

namespace drusel {

int ReportAbortedRun(const std::exception_ptr& error, std::FILE* err) {
  std::string what = "an unknown failure";
  int status = exit_status::kAbortedOtherwise;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    what = "out of memory";
    status = exit_status::kOutOfMemory;
  } catch (const std::exception& exception) {
    // The text may carry a name (a path in a file system error).
    what = PrintableFileName(exception.what());
  } catch (...) {
  }
  std::fprintf(err, "drusel: %s\n", what.c_str());
  return status;
}

}  // namespace drusel
