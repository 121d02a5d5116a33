#pragma once
// The places kept between runs (DRUSEL_OPTIONS=resume): one small text file, "places", in the
// state folder ($XDG_STATE_HOME/drusel, else ~/.local/state/drusel), with the place where the
// last run of each of the latest 100 documents ended. A document is known by its absolute
// path, and its place counts only while its size and modification time are those it had when
// the place was saved.
//
// The folder is made with mode 0700. The file is written whole to a temporary file made
// exclusively (mode 0600) beside it and renamed over it, so a reader never sees a torn file
// and a symlink in its place is replaced, never followed; runs that end together take turns
// through a lock file. A signal that ends the process waits until the temporary file is
// renamed or removed, so none is left behind. A file that cannot be read or holds garbage is
// ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/kept_place.h"
#include "document/failure.h"

namespace drusel {

inline constexpr const char* kPlacesFileName = "places";
inline constexpr size_t kKeptDocuments = 100;
// A file larger than this is no file of ours.
inline constexpr size_t kPlacesFileLimit = 4 << 20;

// The document as it was opened: its absolute path (links resolved), size and modification
// time.
struct DocumentKey {
  std::string path;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;

  bool operator==(const DocumentKey&) const = default;
};

struct PlaceRecord {
  DocumentKey document;
  KeptPlace place;
};

// The key of the file name names now; nothing when it cannot be resolved or stat'ed.
std::optional<DocumentKey> KeyOfDocument(const char* name);

// The state folder from XDG_STATE_HOME (used only when it is an absolute path) or else HOME;
// nothing when neither gives one.
std::optional<std::string> StateFolder(const char* stateHome, const char* home);

// The file's text from its records, newest first, and back. Parsing drops every line that is
// not a whole, well-formed record (and everything after a first line that is not the file's
// heading), a second record of the same path, and the records past the 100th.
std::string FormatPlaces(const std::vector<PlaceRecord>& records);
std::vector<PlaceRecord> ParsePlaces(std::string_view text);

// The records of the folder's file; none when it cannot be read, is no regular file, or is
// larger than kPlacesFileLimit.
std::vector<PlaceRecord> ReadPlaces(const std::string& folder);

// Makes the folder when it is missing and writes the file with record first, in place of
// that document's earlier record, the oldest past 100 dropped. Nothing on success, else
// what failed (FailureKind::kPlaceNotKept), for one line on standard error; a place written
// without the lock (which cannot be had) says that, in one line too.
MaybeFailure SavePlace(const std::string& folder, const PlaceRecord& record);

// A run's keeping of its place: what the start looks up, what the end writes.
class PlaceKeeper {
 public:
  // folder is the state folder, or nothing when there is none to use.
  explicit PlaceKeeper(std::optional<std::string> folder) : folder_(std::move(folder)) {}

  // The document is about to be loaded: the place kept for it as it is now is looked up when
  // look is true (the run was started without a node).
  void Opening(const char* documentName, bool look);
  // The place kept for the document as it is, when there is one.
  const KeptPlace* Found() const { return found_ ? &*found_ : nullptr; }
  // Where the run ended.
  void Ended(KeptPlace place) { ended_ = std::move(place); }
  // Writes the place where the run ended, when it ended in one, under the document's key as
  // it is now (a reload may have read a newer file); nothing on success or when there is
  // nothing to write, else the line for standard error.
  MaybeFailure Save() const;

 private:
  std::optional<std::string> folder_;
  std::string documentName_;
  std::optional<KeptPlace> found_;
  std::optional<KeptPlace> ended_;
};

}  // namespace drusel
