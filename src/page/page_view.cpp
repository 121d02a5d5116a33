#include "page/page_view.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/node_lines.h"

namespace drusel {

namespace {

void DrawBlankRow(TextScreen& screen, int row) {
  PutStringPadded(screen, " ", attr::kText, 0, static_cast<uint16_t>(row), kScreenColumns);
}

void DrawTextRow(TextScreen& screen, const Document& document, const ViewState& view,
                 const TextLine* line, int row) {
  uint8_t attributes[kScreenColumns];
  char shown[kScreenColumns + 1];
  ShowLine(document, view, line, shown, attributes);
  PutStringAttrs(screen, shown, attributes, 0, static_cast<uint16_t>(row), attr::kText,
                 kScreenColumns);
}

}  // namespace

int ShowLine(const Document& document, const ViewState& view, const TextLine* line,
             char shown[kScreenColumns + 1], uint8_t attributes[kScreenColumns]) {
  // Entries that no run covers keep the plain text colour rather than stale bytes.
  std::memset(attributes, attr::kText, kScreenColumns);
  DecodeRuns(attributes, line->Runs());

  const int linkTotal = document.linkCount;
  if (view.selectedLink >= 0 && view.selectedLink < linkTotal) {
    const LinkEntry& link = document.links[view.selectedLink];
    if (link.line == line) {
      const int end = std::min<int>(link.endColumn, kScreenColumns);
      for (int c = std::max<int>(link.startColumn, 0); c < end; ++c) {
        if (attributes[c] == attr::kLink) attributes[c] = attr::kSelectedLink;
      }
    }
  }

  // A row shows at most 80 characters; the rest of a longer line is not drawn.
  const std::string_view text = line->Text().substr(0, kScreenColumns);
  if (!text.empty()) std::memcpy(shown, text.data(), text.size());
  shown[text.size()] = '\0';
  return static_cast<int>(text.size());
}

int DecodeRuns(uint8_t attributes[kScreenColumns], const AttributeRun* runs) {
  int filled = 0;
  if (runs == nullptr) return filled;
  for (const AttributeRun* run = runs; run->attribute != 0 && run->count != 0; ++run) {
    const int count = std::min<int>(run->count, kScreenColumns - filled);
    std::memset(attributes + filled, run->attribute, static_cast<size_t>(count));
    filled += count;
    if (filled == kScreenColumns) return filled;
  }
  return filled;
}

void DrawPage(TextScreen& screen, const Document& document, const ViewState& view,
              const TextLine* topLine, uint8_t topRow, uint8_t bottomRow) {
  PutStringAttrs(screen, kHeaderText, kHeaderAttributes, 0, topRow, attr::kText, kScreenColumns);
  PutStringPadded(screen, document.nodes[view.nodeIndex].title, attr::kTitle, 0,
                  static_cast<uint16_t>(TitleRow(topRow)), kScreenColumns);
  DrawBlankRow(screen, PositionRow(topRow));

  // Rows count in int so that a band ending on row 255 still ends.
  const TextLine* line = topLine;
  for (int row = FirstTextRow(topRow); row <= bottomRow; ++row) {
    // The tail and the end-marked line close what may be shown: every later row is blank.
    if (ClosesNode(line)) {
      DrawBlankRow(screen, row);
      continue;
    }
    DrawTextRow(screen, document, view, line, row);
    line = line->Next();
  }
}

}  // namespace drusel
