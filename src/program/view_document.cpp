#include "program/view_document.h"

#include <memory>

#include "browser/browse_session.h"
#include "browser/file_watch.h"
#include "browser/kept_place.h"
#include "browser/name_completion.h"
#include "page/navigation.h"
#include "page/position.h"
#include "program/screen_load.h"

namespace drusel {

MaybeFailure ViewDocument(Console& console, Window& window, const char* documentName,
                          const char* startNodeName, const ReaderOptions& options,
                          PlaceKeeper* places, bool resumeKept) {
  if (places != nullptr) places->Opening(documentName, resumeKept);
  Document document;
  History history;
  // The watch begins before the first load, so that a change while it reads is not missed.
  std::unique_ptr<FileWatch> watch;
  if (options.watch) {
    watch = std::make_unique<FileWatch>(documentName);
    watch->Loading();
  }
  // The document gives its memory back however browsing ends (ESC, or a console that closes
  // under it) when it goes out of scope.
  LoadDocument(documentName, document, history, console, window);

  ViewState view;
  BrowseSession session(document, view, history, window, console, options,
                        DocumentFile{&document, documentName, startNodeName, watch.get()});
  const KeptPlace* kept = places != nullptr ? places->Found() : nullptr;
  if (kept == nullptr ||
      !RestorePlace(document, *kept, view, history, session.Forward(), &session.MarksOf())) {
    // With the reader's keys the start node is found as g finds a node.
    MaybeFailure missing = options.keys ? OpenNodeAsGoToFinds(document, view, startNodeName)
                                        : GoToNamedNode(document, view, startNodeName);
    if (missing) {
      missing->name = documentName;
      return missing;
    }
    view.topLine = view.firstLine;
    view.selectedLink = FirstLinkFrom(document, view.firstLine);
  }

  // The place is taken however browsing ends; a console that closed still ends the run.
  try {
    session.Run();
  } catch (const ConsoleClosed&) {
    if (places != nullptr)
      places->Ended(CapturePlace(document, view, history, session.Forward(), &session.MarksOf()));
    throw;
  }
  if (places != nullptr)
    places->Ended(CapturePlace(document, view, history, session.Forward(), &session.MarksOf()));
  return std::nullopt;
}

}  // namespace drusel
