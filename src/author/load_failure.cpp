/*
 * Picks the message by failure kind; kOpen has its own wording, yet its status also comes from
 * FailureTextOf.
 */
#include "author/load_failure.h"

#include <string>

#include "page/failure_texts.h"

namespace drusel {

int ReportLoadFailure(const Failure& failure, std::string_view printableName, std::FILE* err) {
  // Copied because %s needs a terminating null, which a string_view need not have.
  const std::string name(printableName);
  const FailureText& text = FailureTextOf(failure.kind);
  if (failure.kind == FailureKind::kOpen) {
    std::fprintf(err, "drusel: cannot open %s\n", name.c_str());
  } else {
    std::fprintf(err, "drusel: %s: %s\n", name.c_str(), text.message);
  }
  return text.exitStatus;
}

}  // namespace drusel
