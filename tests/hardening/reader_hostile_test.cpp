// The reader's keys and the mouse on documents written to break them: nodes that nothing
// closes, empty nodes, text and links outside nodes, names used twice, lines longer than a
// row. After every step the position and the history are sound, nothing is drawn outside
// the window, and the cursor rests inside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browse_session.h"
#include "hardening/hostile_session.h"

namespace drusel::hardening {
namespace {

constexpr uint16_t kTab = key::kTab;
constexpr uint16_t kShiftTab = key::kShiftTab;
constexpr uint16_t kJ = key::Typed('j');
constexpr uint16_t kK = key::Typed('k');
constexpr uint16_t kSpace = key::Typed(' ');
constexpr uint16_t kB = key::Typed('b');
constexpr uint16_t kSearch = key::Typed('/');
constexpr uint16_t kNext = key::Typed('n');
constexpr uint16_t kPrevious = key::Typed('N');
constexpr uint16_t kGoTo = key::Typed('g');
constexpr uint16_t kBackspace = key::kBackspace;
constexpr uint16_t kAltLeft = key::kAltLeft;
constexpr uint16_t kAltRight = key::kAltRight;
constexpr uint16_t kHelp = key::Typed('h');

// Builds the keys in the order before, text, after: Typed("e", {kSearch}, {kEnter}) gives the
// slash, the e and Enter. before is taken by value, so it can be extended and returned.
std::vector<uint16_t> Typed(const std::string& text, std::vector<uint16_t> before,
                            std::vector<uint16_t> after) {
  for (char c : text) before.push_back(key::Typed(c));
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

Input Click(int column, int row) {
  return Input::Mouse(
      {MouseEvent::Kind::kLeftPress, static_cast<uint16_t>(column), static_cast<uint16_t>(row)});
}

// One step: keys, or a mouse report, read by one run of the reader.
struct Step {
  // A step fills one of the two lists; the test queues the keys first, then the mouse reports.
  std::vector<uint16_t> keys;
  std::vector<Input> mouse;
};

// The steps run in sequence on one reader, so each begins where the one before left the position.
// The search for "e" comes ahead of kNext and kPrevious for that reason.
std::vector<Step> Tour(const Window& window) {
  std::vector<Step> steps = {
      {{kTab}, {}},
      {{kTab, kTab}, {}},
      {{kShiftTab}, {}},
      {{kJ, kJ}, {}},
      {{kK}, {}},
      {{kSpace}, {}},
      {{kB}, {}},
      {Typed("e", {kSearch}, {kEnter}), {}},
      {{kNext, kNext, kNext}, {}},
      {{kPrevious, kPrevious}, {}},
      {Typed("N", {kSearch}, {kEnter}), {}},
      {{kEnd, kNext}, {}},
      {Typed("M", {kGoTo}, {kTab, kEnter}), {}},
      {Typed("nowhere", {kGoTo}, {kEnter}), {}},
      {{kEnter}, {}},
      {{kBackspace, kAltRight, kAltLeft, kAltRight}, {}},
      {{kHelp, kHelp}, {}},
  };
  // Clicks reach every row of the window, its header and title included, at the left edge, near it
  // and at column 79. A band of rows 10 to 14 adds five steps of three clicks.
  for (int row = window.topRow; row <= window.bottomRow; ++row) {
    steps.push_back({{}, {Click(0, row), Click(2, row), Click(79, row)}});
  }
  // Row 255 lies below every screen used here, the largest of which has 25 rows.
  steps.push_back({{},
                   {Input::Mouse({MouseEvent::Kind::kWheelDown, 0, window.bottomRow}),
                    Input::Mouse({MouseEvent::Kind::kWheelUp, 0, window.topRow}), Click(3, 255)}});
  steps.push_back({{kLeft, kLeft, kLeft, kAltRight, kTab}, {}});
  return steps;
}

// Tests less than DocumentChecker::PageProblem: what the rows inside the window show is not
// compared, just the position, writes outside the window and the cursor.
std::string Problem(const HostileSession& session, const DocumentChecker& checker) {
  std::string problem = checker.ViewProblem(session.view, session.history);
  if (!problem.empty()) return problem;
  const TextScreen& screen = session.console.Screen();
  for (int row = 0; row < screen.Rows(); ++row) {
    if (row >= session.window.topRow && row <= session.window.bottomRow) continue;
    for (int column = 0; column < kScreenColumns; ++column) {
      if (screen.Written(column, row)) return "row " + std::to_string(row) + " written";
    }
  }
  // A cursor that was not parked has no position to test.
  if (session.console.parked) {
    const auto [column, row] = *session.console.parked;
    if (row < session.window.topRow || row > session.window.bottomRow || column < 0 ||
        column >= kScreenColumns) {
      return "cursor parked outside the window";
    }
  }
  return {};
}

TEST(ReaderOnHostileDocuments, EveryStepLeavesASoundPosition) {
  // The link "far" starts at column 100, beyond the end of a row, but ends at column 102, within
  // the 129 characters a record may store.
  std::string longLine = "@node Main\n" + std::string(100, 'e') + "@{\"far\" link Main}\n";
  const std::vector<std::pair<const char*, std::string>> documents = {
      {"nodes that nothing closes",
       "@node Main\n@{\"a\" link B}\nx e\n@node B\n@{\"b\" link Main}\nNeedle\n"},
      {"empty nodes", "@node Main\n@endnode\n@node E\n@endnode\n@node M2\n@endnode\n"},
      {"text and links outside nodes",
       "@{\"out\" link Main}\nee\n@node Main\ne\n@endnode\nee after\n@{\"x\" link Main}\n"},
      {"names used twice", "@node Main\none e\n@endnode\n@node Main\n@{\"l\" link Main}\n"},
      {"a line longer than a row", longLine + "@endnode\n"},
      {"a node longer than many pages",
       "@node Main\n" + std::string(500, '\n') + "e @{\"end\" link Main}\n@endnode\n"},
      {"links only, on one line",
       "@node Main\n@{\"a\" link Main} @{\"b\" link Nowhere} @{\"c\" link Main}\n@endnode\n"},
  };
  struct Band {
    int rows;
    uint8_t top;
    uint8_t bottom;
  };
  for (const auto& [name, bytes] : documents) {
    // The whole 25-row screen, a five-row band inside it with two text rows (14 - 10 - 2), and an
    // 8-row screen with five text rows.
    for (Band band : {Band{25, 0, 24}, Band{25, 10, 14}, Band{8, 0, 7}}) {
      SCOPED_TRACE(std::string(name) + ", rows " + std::to_string(band.top) + "-" +
                   std::to_string(band.bottom));
      HostileSession session(band.rows);
      session.window.SetRows(band.top, band.bottom);
      // No keys are pressed here, yet Main is opened and its page drawn and checked once, so the
      // reader starts from a position that has passed the checks.
      ASSERT_EQ(session.LoadAndBrowse(bytes, {}), "");
      ASSERT_TRUE(session.opened);
      // Built once per session, after the load, because it keeps pointers to the loaded records.
      DocumentChecker checker(session.document);
      BrowseSession reader(session.document, session.view, session.history, session.window,
                           session.console, {true, true});
      const std::vector<Step> steps = Tour(session.window);
      for (size_t i = 0; i < steps.size(); ++i) {
        session.console.AddKeys(steps[i].keys);
        for (const Input& input : steps[i].mouse) session.console.AddInput(input);
        reader.Run();
        // Stops at the first bad step, as the following ones would start from a broken position.
        ASSERT_EQ(Problem(session, checker), "") << "step " << i;
      }
    }
  }
}

}  // namespace
}  // namespace drusel::hardening
