#pragma once
// Every action that a key, a click or the wheel can cause, as one value: one command per
// verb. A keymap (keymap.h) says which input means which command in a mode; the mode on top
// of the session's stack (mode.h) says what the command does there.

#include <cstdint>

namespace drusel {

enum class Command : uint8_t {
  kNone,  // no keymap holds the input: the page is drawn again
  // Not an input of the user's, or one the mode on top ignores: nothing changes.
  kRedraw,

  // The verbs every page interprets: the plain keys, each run as its test in the key loop
  // runs it on the node page; a list page chooses its entries with them, the key help page
  // scrolls.
  kDown,      // the next link of the node if it is on the page, else a line down
  kUp,        // the previous link of the node from the top line on, else a line up
  kFollow,    // follow the selected link; on a list page go to the chosen entry
  kBack,      // restore the newest history entry
  kHome,      // the node from its first line; the list's first entry
  kPageUp,    // up by the text rows
  kPageDown,  // down by the text rows
  kEnd,       // the node's last page; the list's last entry
  kIndex,     // the index node
  kContents,  // the contents node
  kQuit,
  kClose,  // back from the mode on top (a list, the key help page) to the one under it

  // The reader's meanings of the plain keys (DRUSEL_OPTIONS=keys).
  kReaderFollow,    // follow the selected link only when it is on the page
  kReaderBack,      // go back, or tell that there is nothing to go back to
  kReaderPageDown,  // a page down; from the node's last page the next node in the document
  kReaderPageUp,    // a page up; from the node's top the previous node's last page

  // The reader's keys.
  kSearch,          // ask for a pattern and find it, onwards; a list's entries
  kSearchBackward,  // ask for a pattern and find it, backwards
  kNextMatch,       // the last search again, onwards
  kPreviousMatch,   // the last search again, backwards
  kNextLink,        // the node's next link, scrolled into view
  kPreviousLink,    // the node's previous link, scrolled into view
  kLineDown,        // scroll one line, keeping the selection while it is on the page
  kLineUp,
  kForward,        // go again to where Back came from
  kGoToNode,       // ask for a node's name and go there
  kKeyHelp,        // the page that lists the keys
  kReload,         // load the document again from its file
  kEdit,           // open the document in the user's editor at the top line, then reload
  kNextNode,       // the node after this one in the document's order, from its top
  kPreviousNode,   // the node before it
  kFollowNumber,   // follow the n-th link the page shows (the digit of the key)
  kToggleNumbers,  // show or hide the numbers in front of the page's links
  kLinkedFrom,     // the list of the nodes that link to this one
  kAllNodes,       // the list of every node
  kHistoryList,    // the list of the places of the history and the forward list
  kMatchList,      // the list of the lines that hold the last search's match
  kToggleMatches,  // switch the lighting of the last search's matches off or on
  kWhere,          // the file, the node and the place in the document on the bottom row
  kMark,           // the next key is a letter that marks the place
  kGoToMark,       // the next key is the letter of the mark to go to (' the place before a jump)
  kMarkLetter,     // the letter that m or ' waited for

  // The mouse.
  kFollowClicked,        // follow the clicked link; on a list page go to the clicked entry
  kReaderFollowClicked,  // the same with the reader's keys: a missing node is told
  kWheelDown,            // scroll a notch down
  kWheelUp,

  // A prompt's: the key goes to the prompt's line editor.
  kEditPrompt,
};

}  // namespace drusel
