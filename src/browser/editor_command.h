#pragma once
// The command line of the reader's editor (v): the user's editor, told to open the document
// at a line, as less's v does (+LINE FILE).

#include <string>
#include <vector>

namespace drusel {

// The editor the user chose: VISUAL, else EDITOR, else vi (an empty setting counts as none).
std::string ChooseEditor(const char* visual, const char* editor);

// What runs the editor: /bin/sh reads the editor's setting as the user wrote it (it may hold
// options, as "emacs -nw" or "code --wait" do), while +LINE and the document's path reach the
// editor as arguments that no shell reads, whatever characters the path holds. A path that
// begins with '-' is given as ./PATH, so that no editor takes it for an option.
std::vector<std::string> EditorCommandLine(const std::string& editor, int line,
                                           const std::string& path);

}  // namespace drusel
