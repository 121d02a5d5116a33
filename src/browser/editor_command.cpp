/*
 * Chooses the editor and builds the shell command that opens a file at a line.
 */
#include "browser/editor_command.h"

namespace drusel {

std::string ChooseEditor(const char* visual, const char* editor) {
  if (visual != nullptr && *visual != '\0') return visual;
  if (editor != nullptr && *editor != '\0') return editor;
  return "vi";
}

std::vector<std::string> EditorCommandLine(const std::string& editor, int line,
                                           const std::string& path) {
  // "-x" becomes "./-x", which no editor reads as an option.
  std::string file = !path.empty() && path.front() == '-' ? "./" + path : path;
  // The shell splits editor into words; "drusel" fills $0, and "$@" keeps the path whole.
  return {
      "/bin/sh",      "-c", editor + " \"$@\"", "drusel", "+" + std::to_string(line < 1 ? 1 : line),
      std::move(file)};
}

}  // namespace drusel
