#include "author/html_export.h"

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "author/author_document.h"
#include "author/check_document.h"
#include "author/output_folder.h"
#include "author/page_file_name.h"
#include "author/web_pages.h"
#include "author/word_index.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/store.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

constexpr int kExitCannotWrite = 2;

// Memory that runs out ends the export with the status of line memory that runs out.
int OutOfMemoryStatus() { return LineMemoryFailure().exitCode; }

// Hears only of a table that runs out, to name its line as --check does.
class TableFullListener final : public FindingSink {
 public:
  void Report(FindingKind kind, std::string_view /*detail*/) override {
    if (kind == FindingKind::kNodeTableFull || kind == FindingKind::kLinkTableFull) {
      line = sourceLine;
    }
  }
  int32_t line = 0;
};

// The file line at which a table runs out. A listener makes the parser look closer at
// every line, so the document is read with one only when a table has run out.
int32_t TableFullLine(const char* documentName) {
  AuthorDocument loaded;
  TableFullListener listener;
  loaded.document.findings = &listener;
  try {
    loaded.Load(documentName);
  } catch (const Failure&) {
    return listener.line;
  }
  return 0;
}

// Files of one kind, written one after the other: their names, how each is made, and how a
// message names all of them, the first `count` of them, or the ones after those.
struct FileGroup {
  std::vector<std::string> names;
  std::function<void(size_t file, HtmlSink& out)> fill;
  std::function<std::string(size_t count, bool rest)> describe;
};

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

// What a stopped export leaves: the groups before the one that failed are written, `done`
// files of that one, and nothing after it.
std::string WrittenSoFar(const std::vector<FileGroup>& groups, size_t failed, size_t done) {
  std::vector<std::string> written;
  std::vector<std::string> notWritten;
  for (size_t g = 0; g < groups.size(); ++g) {
    const FileGroup& group = groups[g];
    if (group.names.empty()) continue;
    if (g < failed) {
      written.push_back(group.describe(group.names.size(), false));
    } else if (g > failed) {
      notWritten.push_back(group.describe(group.names.size(), false));
    } else {
      if (done > 0) written.push_back(group.describe(done, false));
      notWritten.push_back(done > 0 ? group.describe(done, true)
                                    : group.describe(group.names.size(), false));
    }
  }
  if (written.empty()) return "nothing is written";
  return "the export stopped part-way; written: " + JoinedList(written) +
         "; not written: " + JoinedList(notWritten);
}

std::string Quoted(const char* name) {
  std::string quoted(1, '"');
  quoted += PrintableText(name, CharsetFromLocale());
  quoted += '"';
  return quoted;
}

}  // namespace

int ExportHtml(const Document& document, const char* folderPath, std::FILE* err,
               std::string_view language) {
  std::string why;
  std::optional<OutputFolder> folder = OutputFolder::Open(folderPath, &why);
  if (!folder) {
    std::fprintf(err, "drusel: %s\n", why.c_str());
    return kExitCannotWrite;
  }

  // Everything that takes memory beyond a page's buffer is made before the first file.
  std::optional<WebPages> made;
  std::optional<WordIndex> madeWords;
  try {
    made.emplace(document, language);
    madeWords.emplace(document, *made);
  } catch (const std::bad_alloc&) {
    std::fputs("drusel: out of memory; no page is written\n", err);
    return OutOfMemoryStatus();
  }
  const WebPages& pages = *made;
  const WordIndex& words = *madeWords;
  const std::vector<int16_t>& nodes = pages.Pages();

  auto single = [](std::string name) { return [name](size_t, bool) { return name; }; };
  std::vector<FileGroup> groups;
  // The style sheet first, so that every page written finds it; index.html last, so that it
  // never leads to pages that are not there.
  groups.push_back({{std::string(kStyleSheetName)},
                    [](size_t, HtmlSink& out) { out.text += StyleSheet(); },
                    single(std::string(kStyleSheetName))});
  FileGroup nodePages;
  for (int16_t node : nodes) nodePages.names.push_back(pages.PageName(node));
  nodePages.fill = [&](size_t file, HtmlSink& out) { pages.WriteNodePage(nodes[file], out); };
  nodePages.describe = [&](size_t count, bool rest) {
    const size_t total = nodes.size();
    if (rest) return "the pages of the other " + std::to_string(total - count) + " nodes";
    if (count == total)
      return total == 1 ? std::string("the node's page")
                        : "the pages of all " + std::to_string(total) + " nodes";
    std::string names = Quoted(document.nodes[nodes[0]].name);
    if (count > 1) names += " to " + Quoted(document.nodes[nodes[count - 1]].name);
    return "the pages of the first " + std::to_string(count) + " of " + std::to_string(total) +
           " nodes (" + names + ")";
  };
  groups.push_back(std::move(nodePages));
  FileGroup wordPages;
  wordPages.names = words.FileNames();
  wordPages.fill = [&](size_t file, HtmlSink& out) { words.WritePage(file, out); };
  wordPages.describe = [&](size_t count, bool rest) {
    const size_t total = words.FileNames().size();
    if (total == 1) return std::string("the word index");
    if (rest) return "the other " + std::to_string(total - count) + " pages of the word index";
    if (count == total) return "the word index's " + std::to_string(total) + " pages";
    return std::to_string(count) + " of the word index's " + std::to_string(total) + " pages";
  };
  groups.push_back(std::move(wordPages));
  groups.push_back({{std::string(kSinglePageName)},
                    [&](size_t, HtmlSink& out) { pages.WriteSinglePage(out); },
                    single(std::string(kSinglePageName))});
  groups.push_back({{std::string(kNodeListName)},
                    [&](size_t, HtmlSink& out) { pages.WriteNodeList(out); },
                    single(std::string(kNodeListName))});
  groups.push_back({{std::string(kIndexPageName)},
                    [&](size_t, HtmlSink& out) {
                      if (pages.Start() >= 0) {
                        pages.WriteNodePage(pages.Start(), out);
                      } else {
                        pages.WriteNodeList(out);
                      }
                    },
                    single(std::string(kIndexPageName))});

  for (size_t g = 0; g < groups.size(); ++g) {
    const FileGroup& group = groups[g];
    for (size_t file = 0; file < group.names.size(); ++file) {
      const std::string& name = group.names[file];
      int status = 0;
      try {
        if (!folder->Write(
                name, [&](HtmlSink& out) { group.fill(file, out); }, &why)) {
          std::fprintf(err, "drusel: %s\n", why.c_str());
          status = kExitCannotWrite;
        }
      } catch (const std::bad_alloc&) {
        std::fprintf(err, "drusel: out of memory while writing %s\n", folder->PathOf(name).c_str());
        status = OutOfMemoryStatus();
      }
      if (status != 0) {
        std::fprintf(err, "drusel: %s\n", WrittenSoFar(groups, g, file).c_str());
        return status;
      }
    }
  }
  return 0;
}

int RunHtml(const char* documentName, const char* folderPath, std::FILE* err,
            const char* language) {
  if (language != nullptr && !IsLanguageTag(language)) {
    std::fprintf(err,
                 "drusel: --lang %s: not a language tag (letters, digits and hyphens, as en or "
                 "pt-BR)\n",
                 PrintableFileName(language).c_str());
    return kExitCannotWrite;
  }
  const std::string name = PrintableFileName(documentName);
  AuthorDocument loaded;
  try {
    loaded.Load(documentName);
  } catch (const Failure& failure) {
    const bool tableFull =
        failure.message == kNodeTableMessage || failure.message == kLinkTableMessage;
    if (!tableFull) return ReportLoadFailure(failure, name, err);
    const std::string message =
        TableFullMessage(failure.message == kNodeTableMessage ? FindingKind::kNodeTableFull
                                                              : FindingKind::kLinkTableFull);
    // No line when the file changed between the two reads and the table no longer runs out.
    const int32_t line = TableFullLine(documentName);
    const std::string where = line > 0 ? ":" + std::to_string(line) : "";
    std::fprintf(err, "drusel: %s%s: %s; no page is written\n", name.c_str(), where.c_str(),
                 message.c_str());
    return failure.exitCode;
  }
  return ExportHtml(loaded.document, folderPath, err,
                    language != nullptr ? std::string_view(language) : kDefaultLanguage);
}

}  // namespace drusel
