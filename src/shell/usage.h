#pragma once
// The texts of drusel --help and drusel --version.

#include <cstdio>

namespace drusel {

// The command-line forms, the keys, the author's modes and the exit codes.
extern const char kUsageText[];

void PrintUsage(std::FILE* out);
// "drusel" and the version, on one line.
void PrintVersion(std::FILE* out);

}  // namespace drusel
