#pragma once
// The end of an author's mode (--check, --dump, --help, --version): its standard output is
// flushed and looked at, so that output that never arrived is not reported as a success.

#include <cstdio>

namespace drusel {

// A write that failed (a full disk, an I/O error).
inline constexpr int kOutputFailed = 2;

// Flushes out. When every write went through, returns status. When one failed, says so on
// err and returns kOutputFailed, except when out is a pipe or socket whose reader has gone
// (`drusel --dump DOC | head -1`): that ends quietly, with the status a broken pipe gives.
int FinishModeOutput(std::FILE* out, int status, std::FILE* err);

}  // namespace drusel
