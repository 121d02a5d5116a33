#pragma once
// The reader's additions that the user can switch on; all off is the plain browser.

#include <string>

namespace drusel {

struct ReaderOptions {
  // The keys of less and info readers: q, /, n, N, Tab, Space, j, k, g, h ...
  bool keys = false;
  // Mouse reports: the wheel scrolls, a left click follows a link.
  bool mouse = false;
  // The document is loaded again whenever its file changes.
  bool watch = false;
  // The place where the last run of the same document ended is kept and opened again.
  bool resume = false;
  // The command the reader's v runs on the document: VISUAL, else EDITOR, else vi, as the
  // program read them at its start.
  std::string editor = "vi";
};

}  // namespace drusel
