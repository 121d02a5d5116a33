#include "program/usage.h"

#include "page/printable_text.h"
#include "page/exit_status.h"

namespace drusel {

const char kUsageText[] =
    "usage: drusel [DOCUMENT]\n"
    "       drusel DOCUMENT NODE [TOP [BOTTOM]]\n"
    "       drusel --check DOCUMENT\n"
    "       drusel --dump DOCUMENT [NODE]\n"
    "       drusel --html DOCUMENT DIR\n"
    "       drusel --help | -h | --version\n"
    "\n"
    "Shows a hypertext document in the terminal, one node at a time.\n"
    "\n"
    "  drusel              opens DRUSEL.DOC in this directory at the node Main,\n"
    "                      on the whole screen\n"
    "  drusel DOCUMENT     opens DOCUMENT at the node Main, on the whole screen\n"
    "  drusel DOCUMENT NODE TOP BOTTOM\n"
    "                      opens DOCUMENT at NODE in the screen rows TOP to BOTTOM\n"
    "                      (counted from 0) and leaves the other rows alone;\n"
    "                      without TOP the band starts at row 0, without BOTTOM\n"
    "                      it ends at the last row\n"
    "\n"
    "Keys:\n"
    "  Down, Up            select the next or previous link, or scroll one line\n"
    "  Enter, Right        follow the selected link\n"
    "  Left                go back (up to the last 20 places)\n"
    "  Home, End           the node's first or last page\n"
    "  PgUp, PgDn          scroll by a page\n"
    "  i, c                the index node, the contents node\n"
    "  ESC                 quit\n"
    "\n"
    "More keys and the mouse, with DRUSEL_OPTIONS=\"keys mouse\" (or one of them):\n"
    "  q, Q                quit\n"
    "  /, n, N             search the nodes' text; the next or previous match\n"
    "  Tab, Shift-Tab      the node's next or previous link\n"
    "  Space, b            a page down or up\n"
    "  j, k                a line down or up\n"
    "  Backspace, Alt-Left back, as Left; Alt-Right goes forward again\n"
    "  g                   go to a node by its name (Tab completes it)\n"
    "  h, ?, F1            a page that lists every key\n"
    "  mouse               the wheel scrolls, a click on a link follows it\n"
    "  An unknown word in DRUSEL_OPTIONS ends the run with exit code 2.\n"
    "\n"
    "For authors:\n"
    "  --check DOCUMENT    prints every problem that the browser passes over in\n"
    "                      silence, one a line as DOCUMENT:LINE: message: links to\n"
    "                      nodes that do not exist, nodes that nothing reaches\n"
    "                      from Main, lines that are cut or read differently from\n"
    "                      what was meant\n"
    "  --dump DOCUMENT [NODE]\n"
    "                      prints the node's page as text: its title, then its\n"
    "                      lines; without NODE every node, a blank line between two\n"
    "  --html DOCUMENT DIR writes a web page for every node into the folder DIR\n"
    "                      (made when missing), with a style sheet and index.html\n"
    "  --help, -h          prints this text\n"
    "  --version           prints the version\n"
    "  A document written in UTF-8 says so with the line @remark coding: utf-8\n"
    "  among its first five lines.\n"
    "\n"
    "Exit codes:\n"
    "  browsing   0 after ESC; 1 when the start node does not exist, the node\n"
    "             or link table is full, or there is no usable terminal; 2 when\n"
    "             the document cannot be opened or the first argument begins\n"
    "             with - but is no option and no file; 3 when memory runs out;\n"
    "             128 + the signal when a signal ends it (130 Ctrl-C, 131 Ctrl-\\);\n"
    "             129 when the terminal goes away\n"
    "  --check    0 no problem; 1 one or more; 2 the document cannot be opened\n"
    "  --dump     0 printed; 1 no node has that name; 2 the document cannot be\n"
    "             opened\n"
    "  --html     0 written; 2 the document cannot be opened or DIR cannot be\n"
    "             made or written; 1 and 3 as when browsing\n"
    "  --check, --dump and --html end with 2 also when their arguments do not\n"
    "  fit the mode (a usage error); every mode ends with 2 when its output\n"
    "  cannot be written\n";

void PrintUsage(std::FILE* out) { std::fputs(kUsageText, out); }

int ReportUsageError(const char* form, std::FILE* err) {
  std::fprintf(err, "drusel: usage: drusel %s (drusel --help tells more)\n", form);
  return exit_status::kUsageError;
}

int ReportUnknownOption(const char* argument, std::FILE* err) {
  std::fprintf(err,
               "drusel: usage: drusel [DOCUMENT] (\"%s\" is no option and names no file; "
               "drusel --help tells more)\n",
               PrintableFileName(argument).c_str());
  return exit_status::kUsageError;
}

void PrintVersion(std::FILE* out) { std::fputs("drusel " DRUSEL_VERSION "\n", out); }

}  // namespace drusel
