#pragma once
// Where the guide is installed, found from where the program itself stands: an installed tree
// keeps the guide at the same place relative to the program (bin/drusel and
// share/doc/drusel/DRUSEL.DOC), under whatever prefix it was installed or moved to.

#include <optional>
#include <string>

namespace drusel {

// The guide's path beside the program at programPath (an absolute path to the executable):
// the program's folder, then the installed tree's relative path from it, made lexically
// normal. programPath empty gives nothing.
std::string GuideBesideProgram(const std::string& programPath);

// The path of the running program (/proc/self/exe), empty when the system cannot tell.
std::string RunningProgramPath();

// The guide installed beside the running program, when that file exists.
std::optional<std::string> InstalledGuide();

// The line for standard error that tells the user without a document where the guide is, or
// that none is installed beside the program.
std::string InstalledGuideNote(const std::optional<std::string>& guide);

}  // namespace drusel
