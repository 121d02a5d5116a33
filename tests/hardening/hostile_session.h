#pragma once
// A document loaded from hostile bytes and browsed a little: after the load, and after every
// key, the store, the position and the page are checked (invariants.h). The browser's own
// work is timed: whatever the bytes are, a load takes under two seconds and a key far less.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browse.h"
#include "browser/session.h"
#include "document/failure.h"
#include "hardening/invariants.h"
#include "page/navigation.h"
#include "page/page_view.h"
#include "program/screen_load.h"
#include "support/fake_console.h"

namespace drusel::hardening {

using namespace drusel::testing::keys;

inline constexpr std::chrono::duration<double> kLoadLimit{2.0};
// Far above what a key takes; only a key whose work grows with the document comes near it.
inline constexpr std::chrono::duration<double> kKeyLimit{0.25};

// Every command once or twice, in an order that scrolls, follows, goes back and jumps.
inline const std::vector<uint16_t> kTour = {kDown,  kDown,     kPgDn, kEnd,   kUp,    kPgUp,
                                            kHome,  kEnter,    kDown, kRight, kLeft,  kLeft,
                                            kIndex, kContents, kLeft, kEnd,   kEnter, kLeft};

class HostileSession {
 public:
  explicit HostileSession(int rows = 25) : console(rows) {
    window.SetRows(0, static_cast<uint8_t>(rows - 1));
  }
  ~HostileSession() { ReleaseDocument(document, history); }
  HostileSession(const HostileSession&) = delete;
  HostileSession& operator=(const HostileSession&) = delete;

  // Loads the bytes and checks the store; then opens Main (or the first node when there is
  // no Main) and applies the keys one by one, drawing and checking the page after each.
  // Returns the first problem found, or an empty string. A hard failure of the load is kept
  // in failure (and is no problem by itself). The load must take less than kLoadLimit and
  // no key (applied and drawn, without the checks) kKeyLimit or more.
  std::string LoadAndBrowse(std::string_view bytes, const std::vector<uint16_t>& keys = kTour) {
    std::string problem = Run(bytes, keys);
    if (loadSeconds >= kLoadLimit.count()) {
      ADD_FAILURE() << "the load took " << loadSeconds << " s";
    }
    if (slowestKeySeconds >= kKeyLimit.count()) {
      ADD_FAILURE() << "a key took " << slowestKeySeconds << " s";
    }
    return problem;
  }

  Document document;
  // The parser's colour state when the load ended.
  uint8_t endAttribute = 0;
  History history;
  testing::FakeConsole console;
  Window window;
  ViewState view;
  bool opened = false;
  std::optional<Failure> failure;
  double loadSeconds = 0;
  double slowestKeySeconds = 0;

 private:
  template <typename Work>
  static double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  std::string Run(std::string_view bytes, const std::vector<uint16_t>& keys) {
    try {
      loadSeconds = Seconds([&] {
        endAttribute = LoadDocumentBytes(bytes, document, history, console, window).endAttribute;
      });
    } catch (const Failure& thrown) {
      failure = thrown;
      return {};
    }
    DocumentChecker checker(document);
    if (!checker.Problem().empty()) return checker.Problem();
    opened = !GoToNode(document, view, "Main") ||
             (document.nodeCount > 0 && !GoToNode(document, view, document.nodes[0].name));
    if (!opened) return {};
    view.topLine = view.firstLine;
    view.selectedLink = FirstLinkFrom(document, view.firstLine);
    for (size_t i = 0; i <= keys.size(); ++i) {
      double keySeconds = 0;
      if (i > 0) {
        keySeconds += Seconds([&] { ApplyKey(document, view, history, window, keys[i - 1]); });
      }
      std::string problem = checker.ViewProblem(view, history);
      if (problem.empty()) {
        keySeconds += Seconds([&] {
          DrawPage(console.Screen(), document, view, view.topLine, window.topRow, window.bottomRow);
        });
        problem = checker.PageProblem(console.Screen(), view, window);
      }
      slowestKeySeconds = std::max(slowestKeySeconds, keySeconds);
      if (!problem.empty()) return "after key " + std::to_string(i) + ": " + problem;
    }
    return {};
  }
};

// What a loaded document holds, as text, so that two loads can be compared whole.
inline std::string Dump(const Document& document) {
  std::string out;
  for (const TextLine* line = document.head; line != nullptr; line = line->Next()) {
    out += std::to_string(line->Number()) + (line->EndMark() == kEndMark ? " end" : "");
    if (line->HasText()) {
      out += " [" + std::string(line->Text()) + "]";
      for (const AttributeRun* run = line->Runs(); run->count != 0; ++run) {
        out += " " + std::to_string(run->attribute) + "x" + std::to_string(run->count);
      }
    }
    out += "\n";
  }
  for (int i = 0; i < document.nodeCount; ++i) {
    const NodeEntry& node = document.nodes[i];
    out += "node " + std::string(node.name) + " [" + node.title + "] " +
           std::to_string(node.firstLine->Number()) + "\n";
  }
  for (int i = 0; i < document.linkCount; ++i) {
    const LinkEntry& link = document.links[i];
    out += "link " + std::string(link.target) + " " + std::to_string(link.lineNumber) + " " +
           std::to_string(link.startColumn) + "-" + std::to_string(link.endColumn) + " in " +
           std::to_string(link.nodeIndex) + "\n";
  }
  out += "toc " + std::string(document.contentsNodeName) + " index " + document.indexNodeName;
  return out;
}

}  // namespace drusel::hardening
