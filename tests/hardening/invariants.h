/*
 * Turns the rules for a loaded document, a position in it and its drawn page into checks that
 * answer with text. Constructing a DocumentChecker walks the line list and files each record under
 * its number; the node and link tables are tested next, provided the walk succeeded, since they
 * look records up by number. ViewProblem and PageProblem build on those results, so ask them after
 * Problem() came back empty, and ViewProblem before PageProblem, which uses view.nodeIndex and
 * view.topLine untested. The checker keeps a reference to the document and pointers to its
 * records: it must not outlive the document or be used after the lines change.
 */
#pragma once
// What a loaded document, a browsing position and a drawn page must hold whatever the
// document file contained. Shared by the bad-input suite and the fuzz targets: each check
// returns an empty string when everything holds, or a description of the first thing that
// does not, so a test can print it and a fuzz target can stop on it.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.h"
#include "page/page_view.h"
#include "page/position.h"
#include "page/text_screen.h"
#include "page/window.h"

namespace drusel::hardening {

// One below the table limit because CheckTables wants a capacity of at least count + 1 and at most
// the limit; a count equal to the limit could not meet both.
inline constexpr int kMaxNodes = kNodeTableLimit - 1;
inline constexpr int kMaxLinks = kLinkTableLimit - 1;
inline constexpr size_t kMaxStoredText = 129;
// Bounds link columns, while kMaxStoredText bounds the text kept. A link at columns 200 to 210
// therefore passes although its record stores at most 129 characters.
inline constexpr size_t kMaxPieceCharacters = 298;

// The attributes a page row of document text can show.
inline bool IsTextAttribute(uint8_t attribute) {
  return attribute == attr::kText || attribute == attr::kItalic || attribute == attr::kTitle ||
         attribute == attr::kLink || attribute == attr::kSelectedLink;
}

// The attributes the parser stores in run lists.
inline bool IsRunAttribute(uint8_t attribute) {
  return attribute == attr::kText || attribute == attr::kItalic || attribute == attr::kTitle ||
         attribute == attr::kLink;
}

// Every attribute the system ever writes into the grid.
inline bool IsSystemAttribute(uint8_t attribute) {
  return IsTextAttribute(attribute) || attribute == attr::kHeaderKey ||
         attribute == attr::kProgress || attribute == attr::kLineFailure ||
         attribute == attr::kOpenFailure;
}

// Searches no further than size bytes, so a field that lacks its terminator is not read past its
// end. PageProblem's strlen on a title depends on this test having passed.
inline bool Terminated(const char* field, size_t size) {
  return std::memchr(field, '\0', size) != nullptr;
}

// Prefixes can be chained: At("row", 5) + At("column", 2) gives "row 5: column 2: ".
inline std::string At(const char* what, long index) {
  return std::string(what) + " " + std::to_string(index) + ": ";
}

// Walks a loaded document once and checks it; afterwards it answers questions about
// positions by line record.
class DocumentChecker {
 public:
  explicit DocumentChecker(const Document& document) : document_(document) {
    problem_ = Walk();
    if (problem_.empty()) problem_ = CheckTables();
  }

  // Empty when the line list and both tables hold what loading promises.
  const std::string& Problem() const { return problem_; }

  // Empty when the position (and every saved one) is one the browser may be in.
  std::string ViewProblem(const ViewState& view, const History& history) const {
    std::string problem = PositionProblem(view, "view");
    if (!problem.empty()) return problem;
    // The depth is bounded before the loop uses it as an index. A full history, with depth equal
    // to kHistorySize, is valid; at depth 0 entries is not touched.
    if (history.historyDepth < 0 || history.historyDepth > kHistorySize) {
      return "history depth " + std::to_string(history.historyDepth);
    }
    for (int i = 0; i < history.historyDepth; ++i) {
      problem = PositionProblem(history.entries[i], "history entry");
      if (!problem.empty()) return At("history", i) + problem;
    }
    return {};
  }

  // Empty when the page drawn for view fills the window's rows as a page must and no row
  // outside the window was ever written.
  std::string PageProblem(const TextScreen& screen, const ViewState& view,
                          const Window& window) const {
    // The window has bottomRow - topRow + 1 rows, and three of them go to the header, the title
    // and the row below. Rows 2 to 10 are nine rows, which leaves six for text: 10 - 2 - 2.
    if (window.textRows != window.bottomRow - window.topRow - 2) return "textRows out of step";
    for (int row = 0; row < screen.Rows(); ++row) {
      const bool inBand = row >= window.topRow && row <= window.bottomRow;
      for (int column = 0; column < kScreenColumns; ++column) {
        if (!inBand && screen.Written(column, row)) {
          return At("row", row) + "written outside the window";
        }
      }
    }
    const int lastRow = std::min<int>(window.bottomRow, screen.Rows() - 1);
    const NodeEntry& node = document_.nodes[view.nodeIndex];
    const size_t titleLength = std::strlen(node.title);
    for (int row = window.topRow; row <= lastRow; ++row) {
      const Cell* cells = screen.RowCells(row);
      for (int column = 0; column < kScreenColumns; ++column) {
        const Cell cell = cells[column];
        const int offset = row - window.topRow;
        bool good;
        if (offset == 0) {
          good = cell.character == static_cast<uint8_t>(kHeaderText[column]) &&
                 cell.attribute == kHeaderAttributes[column];
        } else if (offset == 1) {
          // Behind the title the row holds character 0, not a space, still in the title attribute.
          // A title wider than the screen is compared up to the last column.
          const uint8_t expected = static_cast<size_t>(column) < titleLength
                                       ? static_cast<uint8_t>(node.title[column])
                                       : 0;
          good = cell.character == expected && cell.attribute == attr::kTitle;
        } else if (offset == 2) {
          good = cell.character == (column == 0 ? ' ' : 0) && cell.attribute == attr::kText;
        } else {
          // Text rows are judged by attribute alone; their characters are not compared with the
          // document. The highlight needs more than a valid attribute: the cell must lie on the
          // selected link.
          good = IsTextAttribute(cell.attribute);
          if (cell.attribute == attr::kSelectedLink) good = SelectedAt(view, column, row, window);
        }
        if (!good) {
          return At("row", row) + At("column", column) + "character " +
                 std::to_string(cell.character) + " attribute " + std::to_string(cell.attribute);
        }
      }
    }
    return {};
  }

  // The record numbered number, or null.
  const TextLine* Record(int32_t number) const {
    // The sign is tested before the cast, which would turn -1 into a huge index. Callers compare
    // the result with the pointer they hold, which shows in one step whether that record is in the
    // list.
    if (number < 0 || static_cast<size_t>(number) >= records_.size()) return nullptr;
    return records_[static_cast<size_t>(number)];
  }

 private:
  std::string Walk() {
    const TextLine* line = document_.head;
    if (line == nullptr) return "no head";
    if (line->Prev() != nullptr) return "head has a predecessor";
    for (;;) {
      // Numbers must run 0, 1, 2 and so on, so that records_[n] is the record numbered n. This
      // also ends the walk on a circular list: a record met again has a number below the current
      // count.
      if (line->Number() != static_cast<int32_t>(records_.size())) {
        return At("record", static_cast<long>(records_.size())) + "numbered " +
               std::to_string(line->Number());
      }
      records_.push_back(line);
      std::string problem = LineProblem(*line);
      if (!problem.empty()) return At("record", line->Number()) + problem;
      if (line->Next() == nullptr) break;
      if (line->Next()->Prev() != line)
        return At("record", line->Number()) + "next's prev is not it";
      line = line->Next();
    }
    if (line != document_.tail) return "the last record is not the tail";
    if (line != document_.current) return "the tail is not the current record";
    if (line->HasText() || line->EndMark() != 0) return "the tail holds text or a mark";
    return {};
  }

  static std::string LineProblem(const TextLine& line) {
    if (line.EndMark() != 0 && line.EndMark() != kEndMark)
      return "end mark " + std::to_string(line.EndMark());
    if (!line.HasText() != (line.Runs() == nullptr))
      return "text without runs or runs without text";
    if (!line.HasText()) return {};
    if (line.EndMark() == kEndMark) return "an end-marked record holds text";
    const size_t length = line.Text().size();
    if (length > kMaxStoredText) return "text of " + std::to_string(length) + " characters";
    size_t covered = 0;
    uint8_t previous = 0;
    const AttributeRun* run = line.Runs();
    for (; run->attribute != 0 || run->count != 0; ++run) {
      if (!IsRunAttribute(run->attribute)) return "run attribute " + std::to_string(run->attribute);
      if (run->count == 0) return "run of count 0";
      if (run->attribute == previous) return "two neighbouring runs of one attribute";
      previous = run->attribute;
      covered += run->count;
      // Checked inside the loop to bound it: each accepted run covers at least one character, so a
      // list without its end entry is left after at most length + 1 runs.
      if (covered > length) return "runs cover more than the text";
    }
    if (covered != length)
      return "runs cover " + std::to_string(covered) + " of " + std::to_string(length);
    return {};
  }

  std::string CheckTables() {
    const Document& d = document_;
    if (d.nodeCount < 0 || d.nodeCount > kMaxNodes)
      return "nodeCount " + std::to_string(d.nodeCount);
    if (d.linkCount < 0 || d.linkCount > kMaxLinks)
      return "linkCount " + std::to_string(d.linkCount);
    // Capacities start at kFirstTableCapacity and grow by kTableGrowth, so the distance from the
    // start must divide evenly. One slot beyond the count has to remain.
    if (d.nodeCapacity < d.nodeCount + 1 || d.nodeCapacity > kNodeTableLimit ||
        (d.nodeCapacity - kFirstTableCapacity) % kTableGrowth != 0) {
      return "nodeCapacity " + std::to_string(d.nodeCapacity);
    }
    if (d.linkCapacity < d.linkCount + 1 || d.linkCapacity > kLinkTableLimit ||
        (d.linkCapacity - kFirstTableCapacity) % kTableGrowth != 0) {
      return "linkCapacity " + std::to_string(d.linkCapacity);
    }
    if (!Terminated(d.contentsNodeName, kTargetSize) || !Terminated(d.indexNodeName, kTargetSize)) {
      return "contents or index name not terminated";
    }
    for (int i = 0; i < d.nodeCount; ++i) {
      const NodeEntry& node = d.nodes[i];
      if (!Terminated(node.name, kNodeNameSize)) return At("node", i) + "name not terminated";
      if (!Terminated(node.title, kTitleSize)) return At("node", i) + "title not terminated";
      const TextLine* first = node.firstLine;
      if (first == nullptr || Record(first->Number()) != first)
        return At("node", i) + "first line not in the list";
      // Every node directive leaves the waiting record, empty, in front of its first line.
      if (first->Prev() == nullptr || first->Prev()->HasText()) {
        return At("node", i) + "no empty record before the first line";
      }
    }
    for (int i = 0; i < d.linkCount; ++i) {
      const LinkEntry& link = d.links[i];
      if (!Terminated(link.target, kTargetSize)) return At("link", i) + "target not terminated";
      if (link.nodeIndex < -1 || link.nodeIndex >= d.nodeCount) {
        return At("link", i) + "nodeIndex " + std::to_string(link.nodeIndex);
      }
      if (link.line == nullptr || Record(link.lineNumber) != link.line)
        return At("link", i) + "line not in the list";
      if (!link.line->HasText()) return At("link", i) + "on a record without text";
      // Columns count every character the line shows, also those cut off behind the stored
      // text, so links further on keep their columns; a line never shows more than a piece.
      if (link.startColumn < 0 || link.startColumn > link.endColumn ||
          link.endColumn > static_cast<int>(kMaxPieceCharacters)) {
        return At("link", i) + "columns " + std::to_string(link.startColumn) + "-" +
               std::to_string(link.endColumn);
      }
      if (!ShownAsLink(*link.line, link.startColumn, link.endColumn)) {
        return At("link", i) + "shown text not in the link attribute";
      }
      // Links are sorted by line, then by column, and may touch but not overlap. After a link with
      // startColumn 5 and endColumn 9, one starting at 9 on the same line passes and one at 8 is
      // reported.
      if (i > 0) {
        const LinkEntry& before = d.links[i - 1];
        if (before.lineNumber > link.lineNumber ||
            (before.lineNumber == link.lineNumber && before.endColumn > link.startColumn)) {
          return At("link", i) + "out of document order";
        }
      }
    }
    return {};
  }

  // Counts columns through the runs and tests those from start up to, but not including, end.
  // Columns past the stored text are not reached, so a link that was cut off there raises no
  // problem.
  static bool ShownAsLink(const TextLine& line, int start, int end) {
    int column = 0;
    for (const AttributeRun* run = line.Runs(); run->count != 0; ++run) {
      for (int k = 0; k < run->count; ++k, ++column) {
        if (column >= start && column < end && run->attribute != attr::kLink) return false;
      }
    }
    return true;
  }

  const TextLine* LastLineOf(const TextLine* first) const {
    // The answer is cached per first line, as PositionProblem asks again for the view and the
    // history entries at each check; walking a long node each time would be slow. A node without
    // an end mark runs on to the tail.
    auto found = lastLines_.find(first);
    if (found != lastLines_.end()) return found->second;
    const TextLine* line = first;
    while (line->EndMark() != kEndMark && line->Next() != nullptr) line = line->Next();
    lastLines_.emplace(first, line);
    return line;
  }

  std::string PositionProblem(const ViewState& view, const char* what) const {
    const Document& d = document_;
    // Comes first because the index is used on the node table below. A document without nodes has
    // no valid position.
    if (view.nodeIndex < 0 || view.nodeIndex >= d.nodeCount) {
      return std::string(what) + " nodeIndex " + std::to_string(view.nodeIndex);
    }
    if (view.selectedLink < 0 || view.selectedLink > NoLinkSelected(d)) {
      return std::string(what) + " selectedLink " + std::to_string(view.selectedLink);
    }
    if (view.firstLine != d.nodes[view.nodeIndex].firstLine)
      return std::string(what) + " firstLine of another node";
    if (view.lastLine != LastLineOf(view.firstLine))
      return std::string(what) + " lastLine not the node's last";
    const TextLine* top = view.topLine;
    if (top == nullptr || Record(top->Number()) != top)
      return std::string(what) + " topLine not in the list";
    if (top->Number() < view.firstLine->Number() || top->Number() > view.lastLine->Number()) {
      return std::string(what) + " topLine " + std::to_string(top->Number()) + " outside " +
             std::to_string(view.firstLine->Number()) + "-" +
             std::to_string(view.lastLine->Number());
    }
    return {};
  }

  // Whether the selected link is drawn at this cell of the page.
  bool SelectedAt(const ViewState& view, int column, int row, const Window& window) const {
    if (view.selectedLink >= document_.linkCount) return false;
    const LinkEntry& link = document_.links[view.selectedLink];
    if (column < link.startColumn || column >= link.endColumn) return false;
    // Text starts three rows below the window's top. With topRow 2, row 5 shows topLine itself and
    // row 7 the record two further on; past the end of the list Record returns null, which matches
    // no link.
    const int32_t shownNumber = view.topLine->Number() + (row - window.topRow - 3);
    return Record(shownNumber) == link.line;
  }

  const Document& document_;
  std::vector<const TextLine*> records_;
  mutable std::unordered_map<const TextLine*, const TextLine*> lastLines_;
  std::string problem_;
};

}  // namespace drusel::hardening
