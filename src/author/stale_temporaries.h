#pragma once
// The temporary files that an export killed beyond any handler (SIGKILL, the OOM killer)
// left in its folder: ".drusel-PID-N.tmp", hidden, and never renamed into place. A later
// export into the same folder removes them, but only those of processes that no longer run,
// so that two exports into one folder never take each other's files.

#include <string>
#include <string_view>

namespace drusel {

// An export's temporary file is named kExportTemporaryStart, its process number, '-', a count
// and kExportTemporaryEnd (the output folder makes them, the sweep below finds them).
inline constexpr std::string_view kExportTemporaryStart = ".drusel-";
inline constexpr std::string_view kExportTemporaryEnd = ".tmp";

// Whether name is a temporary file of an export, and the process that made it.
bool IsExportTemporary(std::string_view name, long* process);

// Removes from the folder at path every export temporary whose process is gone; returns how
// many went. A folder that cannot be read is left as it is.
int RemoveStaleTemporaries(const char* path);

}  // namespace drusel
