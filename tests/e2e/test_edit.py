"""The reader's v in a real terminal: the editor of VISUAL gets the terminal as the user's shell
had it, +LINE for the page's top line and the document's path; once it ends the page comes
back, loaded again at the same node. An editor that cannot be run is a message, not an end."""

import os
import unittest

from harness import SOURCE_DIR, Terminal, require_tmux

BOTTOM = 24

# Records its arguments and the terminal's settings, then edits the document's Links node.
EDITOR = """#!/bin/sh
printf '%s\\n' "$@" > "$(dirname "$0")/editor.args"
stty -g > "$(dirname "$0")/editor.stty"
sed -i 's/^A link is written in a text line as/EDITED: a link is written as/' "$2"
"""


class EditTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def start(self, visual, editor_script=None):
        t = Terminal(self)
        if editor_script:
            visual = t.write(visual, editor_script)
            os.chmod(visual, 0o755)
        with open(os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC"), encoding="latin-1") as f:
            self.guide = f.read()
        self.path = t.write("DRUSEL.DOC", self.guide)
        t.start(env={"DRUSEL_OPTIONS": "keys", "VISUAL": visual, "EDITOR": "false"})
        t.wait_for_header()
        t.send("g")
        t.send("-l", "Links")
        t.send("Enter")
        t.wait_for(lambda: "A link is written in a text line as" in "\n".join(t.screen_text()),
                   what="the Links node")
        return t

    def test_v_opens_the_editor_at_the_top_line_and_reloads(self):
        t = self.start("editor.sh", EDITOR)
        editor = os.path.join(t.dir, "editor.sh")
        lines = self.guide.split("\n")
        node_line = next(i for i, line in enumerate(lines) if line.startswith("@node Links"))
        t.send("v")
        t.wait_for(lambda: "EDITED: a link is written as" in "\n".join(t.screen_text()),
                   what="the edited node, loaded again")
        t.wait_for_text(BOTTOM, "Reloaded")
        with open(os.path.join(os.path.dirname(editor), "editor.args")) as f:
            # The node's first line is the one under its @node line (numbered from 1).
            self.assertEqual(f.read().split("\n")[:2], ["+%d" % (node_line + 2), "DRUSEL.DOC"])
        # The editor had the terminal as it was before drusel took it.
        with open(os.path.join(os.path.dirname(editor), "editor.stty")) as f:
            editor_stty = f.read().strip()
        with open(os.path.join(t.dir, ".stty-before")) as f:
            self.assertEqual(editor_stty, f.read().strip())
        t.send("q")
        t.assert_given_back(0)

    def test_an_editor_that_cannot_run_is_a_message(self):
        t = self.start("/nonexistent/editor --wait")
        t.send("v")
        t.wait_for_text(BOTTOM, 'No editor started: "/nonexistent/editor --wait" cannot be run')
        self.assertIn("A link is written in a text line as", "\n".join(t.screen_text()))
        t.send("q")
        t.assert_given_back(0)


if __name__ == "__main__":
    unittest.main()
