#pragma once
// The end of an author's mode (--check, --dump, --help, --version): its standard output is
// flushed and looked at, so that output that never arrived is not reported as a success.

#include <cstdio>
#include <string_view>

namespace drusel {

// Writes bytes on out, remembering the system's reason when the write fails: stdio may
// report the failure only at a later flush, or not again at all.
void WriteModeOutput(std::FILE* out, std::string_view bytes);

// Makes a write past the file-size limit fail with its reason, as any other failed write,
// instead of ending the program by SIGXFSZ. Called before an author's mode writes.
void IgnoreFileSizeSignal();

// Flushes out. When every write went through, returns status. When one failed (a full disk,
// an I/O error), says so on err (FailureKind::kOutputWrite) and returns its exit status, except
// when out is a pipe or socket whose reader has gone (`drusel --dump DOC | head -1`): that ends
// quietly (FailureKind::kReaderGone), with the status a broken pipe gives.
int FinishModeOutput(std::FILE* out, int status, std::FILE* err);

}  // namespace drusel
