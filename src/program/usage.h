#pragma once
// The texts of drusel --help and drusel --version.

#include <cstdio>

namespace drusel {

// The command-line forms, the keys (from the key help table), the author's modes and the
// exit codes.
void PrintUsage(std::FILE* out);

// The command line of each author's mode, after "drusel", as the usage text shows it.
inline constexpr char kCheckForm[] = "--check DOCUMENT";
inline constexpr char kDumpForm[] = "--dump DOCUMENT [NODE]";
inline constexpr char kHtmlForm[] = "--html [--lang CODE] DOCUMENT DIR";
inline constexpr char kNodesForm[] = "--nodes DOCUMENT";
// The browser's form that opens a node on the whole screen.
inline constexpr char kNodeForm[] = "-n NODE [DOCUMENT]";

// Says on err that an author's mode was given the wrong arguments, with its form (one of
// the forms above), in the same words for every mode; returns exit_status::kUsageError.
int ReportUsageError(const char* form, std::FILE* err);

// Says on err that the first argument begins with "-" but is no option and names no file;
// returns exit_status::kUsageError.
int ReportUnknownOption(const char* argument, std::FILE* err);

// "drusel" and the version, on one line.
void PrintVersion(std::FILE* out);

}  // namespace drusel
