#pragma once
// Every action that a key, a click or the wheel can cause, as one value. A keymap
// (keymap.h) says which input means which command; the session (session.h) runs them.

#include <cstdint>

namespace drusel {

enum class Command : uint8_t {
  kNone,  // no keymap holds the input: the page is drawn again
  // Not an input of the user's: the screen changed, or a mode wants its page drawn again.
  kRedraw,

  // The plain keys, each run as its test in the key loop runs it.
  kDown,      // the next link of the node if it is on the page, else a line down
  kUp,        // the previous link of the node from the top line on, else a line up
  kFollow,    // follow the selected link
  kBack,      // restore the newest history entry
  kHome,      // the node from its first line
  kPageUp,    // up by the text rows
  kPageDown,  // down by the text rows
  kEnd,       // the node's last page
  kIndex,     // the index node
  kContents,  // the contents node
  kQuit,

  // The reader's keys.
  kSearch,          // ask for a pattern and find it, onwards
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
  kNextNode,       // the node after this one in the document's order, from its top
  kPreviousNode,   // the node before it
  kFollowNumber,   // follow the n-th link the page shows (the digit of the key)
  kToggleNumbers,  // show or hide the numbers in front of the page's links
  kLinkedFrom,     // the list of the nodes that link to this one
  kAllNodes,       // the list of every node

  // The mouse.
  kFollowClicked,  // act on what was clicked: a link, a header label, "h: keys"
  kWheelDown,      // scroll a notch down
  kWheelUp,

  // The modes' commands.
  kEditPrompt,    // the key goes to the prompt's line editor
  kCloseKeyHelp,  // back from the key help page to the page
  kKeyHelpDown,   // the key help page's scrolling
  kKeyHelpUp,
  kKeyHelpPageDown,
  kKeyHelpPageUp,
  kKeyHelpHome,
  kKeyHelpEnd,
  // A list page's: choose an entry, go there, close the list, search it.
  kListDown,
  kListUp,
  kListPageDown,
  kListPageUp,
  kListFirst,
  kListLast,
  kListChoose,
  kListClose,
  kListSearch,
  kListSearchAgain,
  kListClicked,
  kListWheelDown,
  kListWheelUp,
};

}  // namespace drusel
