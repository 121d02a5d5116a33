#pragma once
// The browsing keys' commands, and Browse, the loop that runs them: it draws the page, reads
// a key, applies it to the browsing position and the history, and draws again, until ESC.

#include <cstdint>

#include "browser/browse_session.h"
#include "browser/command.h"
#include "browser/reader_options.h"
#include "document/document.h"
#include "page/position.h"
#include "page/window.h"
#include "terminal/console.h"

namespace drusel {

// Browses until ESC, told by its whole key code (q too with the reader's keys). The first page
// is drawn before the first key; ESC ends the loop without another draw; every other key
// redraws the page. Without options only the plain keymap is in force. With file, r (and the
// watch, when file has one) loads the document again in its place.
void Browse(const Document& document, ViewState& view, History& history, Window& window,
            Console& console, const ReaderOptions& options = {}, DocumentFile file = {});

// Runs one of the plain keymap's commands (Down to Contents) on the position and the
// history, without drawing; any other command changes nothing here.
void RunBrowseCommand(Command command, const Document& document, ViewState& view, History& history,
                      const Window& window);

// Applies one key code to the position as one pass of the plain loop does, without drawing:
// every plain command whose test the key meets, in the plain keymap's order.
void ApplyKey(const Document& document, ViewState& view, History& history, const Window& window,
              uint16_t keyCode);

// Whether the page may scroll down one more line: not once the node's last text line stands
// in the bottom row.
bool CanScrollDown(const ViewState& view, int textRows);

}  // namespace drusel
