#include "author/html_export.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "author/author_document.h"
#include "author/check_document.h"
#include "author/load_failure.h"
#include "author/output_folder.h"
#include "author/page_file_name.h"
#include "author/page_pipeline.h"
#include "author/stale_temporaries.h"
#include "author/web_pages.h"
#include "author/word_index.h"
#include "document/failure.h"
#include "document/findings.h"
#include "page/exit_status.h"
#include "page/failure_texts.h"
#include "page/printable_text.h"

namespace drusel {

namespace {

// Hears only of a table that runs out, to name its line as --check does.
class TableFullListener final : public FindingSink {
 public:
  void Report(const Finding& finding) override {
    if (finding.kind == FindingKind::kNodeTableFull ||
        finding.kind == FindingKind::kLinkTableFull) {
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
  try {
    loaded.Load(documentName, &listener);
  } catch (const Failure&) {
    return listener.line;
  }
  return 0;
}

// Files of one kind, written one after the other: their names, and how a message names all
// of them, the first `count` of them, or the ones after those (rest).
struct FileGroup {
  std::vector<std::string> names;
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

// The stack of each thread the export starts: its deepest calls make one row or sort the
// words, far below this, where the default would reserve 8 MiB of address space a thread.
constexpr size_t kThreadStack = size_t{512} << 10;

// Keeps the export's address space within a few times its memory: every thread it starts
// gets a small stack, and all of them allocate from the one heap, where each would reserve
// a heap of its own of 64 MiB the first time it allocates. The export is the process's
// only work, so the setting lasts to its end.
void BoundAddressSpace() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setstacksize(&attributes, kThreadStack);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
  }
#endif
}

std::string Quoted(const char* name) {
  std::string quoted(1, '"');
  quoted += PrintableText(name, CharsetFromLocale());
  quoted += '"';
  return quoted;
}

}  // namespace

// The word index, made in a thread of its own while the pages are written, since it needs
// only the document and the pages' names. The thread takes no signal: every signal reaches
// the thread that opened the folder, whose handlers remove the temporary files. Where no
// thread can be had, the index is made when it is first asked for.
std::shared_future<std::shared_ptr<const WordIndex>> WordIndexBeside(const Document& document,
                                                                     const WebPages& pages) {
  auto make = [&document, &pages] {
    return std::shared_ptr<const WordIndex>(std::make_shared<WordIndex>(document, pages));
  };
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::shared_future<std::shared_ptr<const WordIndex>> made;
  try {
    made = std::async(std::launch::async, make).share();
  } catch (const std::system_error&) {
    made = std::async(std::launch::deferred, make).share();
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return made;
}

int ExportHtml(const Document& document, const char* folderPath, std::FILE* err,
               std::string_view language, size_t pageWorkers) {
  BoundAddressSpace();
  std::string why;
  std::optional<OutputFolder> folder = OutputFolder::Open(folderPath, &why);
  if (!folder) return ReportFailure(Failure{FailureKind::kFolderWrite, {}, why}, err);
  RemoveStaleTemporaries(folderPath);
  std::optional<WebPages> made;
  try {
    made.emplace(document, language);
  } catch (const std::bad_alloc&) {
    return ReportFailure(Failure{FailureKind::kOutOfMemory, {}, "no page is written"}, err);
  }
  const WebPages& pages = *made;
  const std::vector<int16_t>& nodes = pages.Pages();
  const auto words = WordIndexBeside(document, pages);

  // The files in the order they are written: the style sheet first, so that every page
  // written finds it; the single page beside the node pages, from the same rows; the word
  // index and its word pages; the note to hosts; index.html last, so that it never leads to
  // pages that are not there.
  enum Group : size_t { kStyle, kNodes, kSingle, kWords, kList, kHosts, kIndex };
  auto named = [](std::string_view name) {
    return FileGroup{{std::string(name)}, [name](size_t, bool) { return std::string(name); }};
  };
  std::vector<FileGroup> groups = {named(kStyleSheetName), {},
                                   named(kSinglePageName), {},
                                   named(kNodeListName),   named(kNoJekyllName),
                                   named(kIndexPageName)};
  for (int16_t node : nodes) groups[kNodes].names.push_back(pages.PageName(node));
  groups[kNodes].describe = [&](size_t count, bool rest) {
    const size_t total = nodes.size();
    if (rest) return "the pages of the other " + std::to_string(total - count) + " nodes";
    if (count == total) {
      return total == 1 ? std::string("the node's page")
                        : "the pages of all " + std::to_string(total) + " nodes";
    }
    std::string names = Quoted(document.nodes[nodes[0]].name);
    if (count > 1) names += " to " + Quoted(document.nodes[nodes[count - 1]].name);
    return "the pages of the first " + std::to_string(count) + " of " + std::to_string(total) +
           " nodes (" + names + ")";
  };
  groups[kWords].describe = [&](size_t count, bool rest) {
    const size_t total = groups[kWords].names.size();
    if (total == 1) return std::string("the word index");
    if (rest) return "the other " + std::to_string(total - count) + " pages of the word index";
    if (count == total) return "the word index's " + std::to_string(total) + " pages";
    return std::to_string(count) + " of the word index's " + std::to_string(total) + " pages";
  };

  size_t group = kStyle;  // where the export is: the group and the file in it
  size_t file = 0;
  std::string_view writing = kStyleSheetName;
  // Says what stopped the export and what it wrote, and returns the status.
  auto stop = [&](const Failure& failure) {
    const int status = ReportFailure(failure, err);
    if (groups[kWords].names.empty()) {
      try {
        groups[kWords].names = words.get()->FileNames();
      } catch (const std::bad_alloc&) {
        groups[kWords].names = {std::string(kWordIndexName)};
      }
    }
    std::fprintf(err, "drusel: %s\n", WrittenSoFar(groups, group, file).c_str());
    return status;
  };
  auto write = [&](std::string_view name, const std::function<void(HtmlSink&)>& fill) {
    writing = name;
    return folder->Write(name, fill, &why);
  };
  auto cannotWrite = [&](std::string what) {
    return stop(Failure{FailureKind::kFolderWrite, {}, std::move(what)});
  };

  try {
    if (!write(kStyleSheetName, [](HtmlSink& out) { out.text += StyleSheet(); })) {
      return cannotWrite(why);
    }

    group = kNodes;
    writing = kSinglePageName;
    std::optional<OutputFolder::File> single = folder->Begin(kSinglePageName, &why);
    if (!single) return cannotWrite(why);
    pages.BeginSinglePage(single->Sink());
    // Each page as the workers make and write it, renamed into place here in document
    // order, or made here where there are none.
    PagePipeline pipeline(pages, *folder,
                          pageWorkers == kWorkersForThisMachine
                              ? PagePipeline::WorkersForThisMachine()
                              : pageWorkers);
    auto writePiped = [&](std::string_view name) {
      writing = name;
      for (;;) {
        PagePipeline::Piece piece = pipeline.Next(file);
        switch (piece.kind) {
          case PagePipeline::Piece::Kind::kSingle:
            single->Append(piece.bytes);
            break;
          case PagePipeline::Piece::Kind::kEnd:
            return piece.page->Commit(&why);
          case PagePipeline::Piece::Kind::kFailed:
            if (piece.failure) std::rethrow_exception(piece.failure);
            why = std::move(piece.why);
            return false;
        }
      }
    };
    try {
      for (; file < nodes.size(); ++file) {
        const std::string& name = pages.PageName(nodes[file]);
        if (pipeline.Started()) {
          if (!writePiped(name)) return cannotWrite(why);
          continue;
        }
        auto fill = [&](HtmlSink& out) { pages.WriteNodePage(nodes[file], out, &single->Sink()); };
        if (!write(name, fill)) return cannotWrite(why);
      }
      group = kSingle;
      file = 0;
      writing = kSinglePageName;
      pages.EndSinglePage(single->Sink());
    } catch (const OutputFolder::WriteFailed& failed) {
      return cannotWrite(single->Why(failed.error));
    }
    if (!single->Commit(&why)) return cannotWrite(why);
    single.reset();

    group = kWords;
    writing = kWordIndexName;
    const std::shared_ptr<const WordIndex> index = words.get();
    groups[kWords].names = index->FileNames();
    for (; file < groups[kWords].names.size(); ++file) {
      auto fill = [&](HtmlSink& out) { index->WritePage(file, out); };
      if (!write(groups[kWords].names[file], fill)) return cannotWrite(why);
    }

    group = kList;
    file = 0;
    if (!write(kNodeListName, [&](HtmlSink& out) { pages.WriteNodeList(out); })) {
      return cannotWrite(why);
    }
    group = kHosts;
    if (!write(kNoJekyllName, [](HtmlSink&) {})) return cannotWrite(why);
    group = kIndex;
    auto way = [&](HtmlSink& out) {
      if (pages.Start() >= 0) {
        pages.WriteNodePage(pages.Start(), out);
      } else {
        pages.WriteNodeList(out);
      }
    };
    if (!write(kIndexPageName, way)) return cannotWrite(why);
  } catch (const std::bad_alloc&) {
    return stop(Failure{FailureKind::kOutOfMemory, folder->PathOf(writing)});
  }
  return exit_status::kDone;
}

int RunHtml(const char* documentName, const char* folderPath, std::FILE* err,
            const char* language) {
  if (language != nullptr && !IsLanguageTag(language)) {
    return ReportFailure(Failure{FailureKind::kNoLanguageTag, language}, err);
  }
  const std::string name = PrintableFileName(documentName);
  AuthorDocument loaded;
  try {
    loaded.Load(documentName);
  } catch (const Failure& failure) {
    const bool nodesFull = failure.kind == FailureKind::kNodeTableFull;
    const bool tableFull = nodesFull || failure.kind == FailureKind::kLinkTableFull;
    if (!tableFull) return ReportLoadFailure(failure, name, err);
    const std::string message =
        TableFullMessage(nodesFull ? FindingKind::kNodeTableFull : FindingKind::kLinkTableFull);
    // No line when the file changed between the two reads and the table no longer runs out.
    const int32_t line = TableFullLine(documentName);
    const std::string where = line > 0 ? ":" + std::to_string(line) : "";
    std::fprintf(err, "drusel: %s%s: %s; no page is written\n", name.c_str(), where.c_str(),
                 message.c_str());
    return FailureTextOf(failure.kind).exitStatus;
  }
  return ExportHtml(loaded.document, folderPath, err,
                    language != nullptr ? std::string_view(language) : kDefaultLanguage);
}

}  // namespace drusel
