#pragma once
// The end of an author's mode (--check, --dump, --help, --version): its standard output is
// flushed and looked at, so that output that never arrived is not reported as a success.

#include <cstdio>

namespace drusel {

// Flushes out. When every write went through, returns status. When one failed (a full disk,
// an I/O error), says so on err and returns exit_status::kOutputFailed, except when out is a
// pipe or socket whose reader has gone (`drusel --dump DOC | head -1`): that ends quietly,
// with the status a broken pipe gives (exit_status::kReaderGone).
int FinishModeOutput(std::FILE* out, int status, std::FILE* err);

}  // namespace drusel
