#pragma once
// The key-command loop: draws the page, reads a key, applies it to the browsing position and
// the history, and draws again, until ESC.

#include <cstdint>

#include "document/document.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

// Runs until ReadKey returns ESC (the whole value 0x011B). The first page is drawn before the
// first key; ESC ends the loop without another draw; every other key redraws the page.
void Browse(const Document& document, ViewState& view, History& history, Window& window,
            Console& console);

// Applies one key code to the position, as one pass of the loop does, without drawing.
void ApplyKey(const Document& document, ViewState& view, History& history, const Window& window,
              uint16_t keyCode);

// Whether the page may scroll down one more line: not once the node's last text line stands
// in the bottom row.
bool CanScrollDown(const ViewState& view, int textRows);

}  // namespace drusel
