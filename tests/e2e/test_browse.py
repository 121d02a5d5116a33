"""Browsing with real keys in a real terminal: follow, back, index, contents, End, PgUp."""

import unittest

from harness import Terminal, require_tmux

LONG = 40  # lines in Main, so that it scrolls on a 22-row page


def document():
    lines = ["@toc Contents", "@index Index", '@node Main "Main page"',
             'Go to the @{"first" link First} node.']
    for i in range(1, LONG):
        if i == 30:
            lines.append('Row 30 leads to the @{"second" link Second} node.')
        else:
            lines.append("Main row %d" % i)
    lines += ["@endnode",
              '@node First "First node"', "The first node.", "@endnode",
              '@node Second "Second node"', "The second node.", "@endnode",
              '@node Contents "Table of contents"', '@{"Main" link Main}', "@endnode",
              '@node Index "Index of words"', '@{"First" link First}', "@endnode"]
    return "\n".join(lines) + "\n"


def title(term):
    return term.text(1).strip()


def selected(term):
    """The characters shown in the selected-link colour (white on red), row by row."""
    found = []
    for r, row in enumerate(term.cells()):
        text = "".join(c.ch for c in row if c.shows(0x4F))
        if text:
            found.append((r, text))
    return found


class BrowseTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.t = Terminal(self)
        self.t.write("DRUSEL.DOC", document())
        self.t.start()
        self.t.wait_for_header()

    def press(self, key, until):
        self.t.send(key)
        self.t.wait_for(until, what="the page after %s" % key)

    def test_follow_and_back_restore_scroll_and_selection(self):
        t = self.t
        self.assertEqual(title(t), "Main page")
        self.assertEqual(selected(t), [(3, "first")])
        self.press("Enter", lambda: title(t) == "First node")
        self.press("Left", lambda: title(t) == "Main page")
        self.assertEqual(selected(t), [(3, "first")])

        # Down scrolls until the second link comes on to the page, then selects it.
        for _ in range(9):
            t.send("Down")
        t.wait_for(lambda: selected(t) == [(24, "second")], what="the second link selected")
        self.assertTrue(t.text(3).startswith("Main row 9"), t.text(3))
        self.press("Right", lambda: title(t) == "Second node")
        self.press("Left", lambda: title(t) == "Main page")
        self.assertTrue(t.text(3).startswith("Main row 9"))
        self.assertEqual(selected(t), [(24, "second")])

    def test_index_contents_end_and_page_up(self):
        t = self.t
        self.press("i", lambda: title(t) == "Index of words")
        self.press("c", lambda: title(t) == "Table of contents")
        self.press("Left", lambda: title(t) == "Index of words")
        self.press("Left", lambda: title(t) == "Main page")

        # End puts the node's last text line in the bottom row.
        self.press("End", lambda: t.text(24).startswith("Main row %d" % (LONG - 1)))
        self.assertTrue(t.text(3).startswith("Main row %d" % (LONG - 22)))
        self.press("PPage", lambda: t.text(3).startswith("Go to the first"))
        self.press("NPage", lambda: t.text(3).startswith("Main row 18"))
        self.press("Home", lambda: t.text(3).startswith("Go to the first"))
        self.assertEqual(selected(t), [(3, "first")])

        t.send("Escape")
        t.assert_given_back(0)


if __name__ == "__main__":
    unittest.main()
