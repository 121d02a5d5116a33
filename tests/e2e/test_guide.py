"""The guide that `make run` opens: every link of its Main, contents and index nodes leads to
a node of the guide, and Left comes back to the same place."""

import os
import re
import subprocess
import unittest

from harness import DRUSEL, SOURCE_DIR, Terminal, require_tmux

GUIDE = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")
LINK = re.compile(r'@\{"([^"]*)"[^}]*?link ([^\s}]+)')


def read_guide():
    """Node titles by name, and each node's links (shown text, target) in order."""
    titles, links, current = {}, {}, None
    with open(GUIDE, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r'@node (\S+)(?: "([^"]*)")?', line)
            if m:
                current = m.group(1)
                titles[current] = m.group(2) if m.group(2) is not None else current
                links[current] = []
            elif line.startswith("@endnode"):
                current = None
            elif current and not line.startswith("@"):
                links[current].extend(LINK.findall(line))
    return titles, links


def highlight(term):
    """Where the selected link stands on the page (its cells), and its text."""
    cells = [(r, k) for r, row in enumerate(term.cells()[3:]) for k, c in enumerate(row)
             if c.shows(0x4F)]
    rows = term.cells()[3:]
    return cells, "".join(rows[r][k].ch for r, k in cells).strip()


def page(term):
    """The text rows and the highlight: what a key that moves the selection or scrolls changes."""
    return term.screen_text()[3:], highlight(term)[0]


def selected(term):
    return highlight(term)[1]


class GuideTest(unittest.TestCase):
    def test_the_guide_checks_clean(self):
        result = subprocess.run([DRUSEL, "--check", GUIDE], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_every_link_of_main_contents_and_index_leads_there_and_back(self):
        require_tmux(self)
        titles, links = read_guide()
        t = Terminal(self)
        with open(GUIDE, "rb") as f:
            t.write("DRUSEL.DOC", f.read())
        t.start()  # no argument: DRUSEL.DOC at Main, as make run does
        t.wait_for_header()

        def title():
            return t.text(1).strip()

        for node, key in (("Main", None), ("Contents", "c"), ("Index", "i")):
            with self.subTest(node=node):
                if key:
                    t.send(key)
                t.wait_for(lambda: title() == titles[node], what="the %s node" % node)
                self.assertTrue(links[node], node)
                for k, (text, target) in enumerate(links[node]):
                    if k > 0:
                        for _ in range(40):
                            before = page(t)
                            t.send("Down")
                            # Down either moves the highlight or scrolls a line.
                            t.wait_for(lambda: page(t) != before, what="Down to take effect")
                            if selected(t) == text:
                                break
                    self.assertEqual(selected(t), text, (node, k))
                    t.send("Enter")
                    t.wait_for(lambda: title() == titles[target],
                               what="%s -> %s" % (text, target))
                    t.send("Left")
                    t.wait_for(lambda: title() == titles[node] and selected(t) == text,
                               what="back to %s with %s selected" % (node, text))

        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
