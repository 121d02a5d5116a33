"""The reader's page in a terminal narrower than 80 columns: read from top to end with PgDn,
every word of a node shows, in order, none cut (paragraphs reflowed, block lines wrapped
with a mark); the commands work on the new rows; a resize keeps the top line in sight; at
100 columns the page is the wide one."""

import os
import subprocess
import unittest

from harness import DRUSEL, SOURCE_DIR, Terminal, require_tmux

GUIDE = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")
UTF8 = os.path.join(SOURCE_DIR, "examples", "UTF8.DOC")
MARK = "\u2192"  # the wrap mark, code page 437's arrow
SELECTED = 0x4F


def position(text):
    """(first, last, total) of the position row's "12-33 of 71"."""
    words = text.split()
    first, last = words[-3].split("-")
    return int(first), int(last), int(words[-1])


class NarrowTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def start(self, width, height, document=GUIDE, node="Main", options="keys mouse"):
        t = Terminal(self, width=width, height=height)
        with open(document, "rb") as f:
            t.write("DOC", f.read())
        t.start(["-n", node, "DOC"], env={"DRUSEL_OPTIONS": options, "LANG": "C.UTF-8"})
        t.wait_for(lambda: " of " in t.text(2), what="the position row")
        return t

    def dump_words(self, document, node):
        done = subprocess.run([DRUSEL, "--dump", document, node], capture_output=True,
                              check=True, env=dict(os.environ, LANG="C.UTF-8"))
        return done.stdout.decode("utf-8").split("\n", 1)[1].split()

    def read_with_pgdn(self, t):
        """The node's rows in order, each once, read page after page with PgDn."""
        rows, seen = [], 0
        while True:
            screen = t.screen_text()
            first, last, total = position(screen[2])
            for number in range(max(first, seen + 1), last + 1):
                rows.append(screen[3 + number - first])
            seen = max(seen, last)
            if last >= total:
                return rows
            before = screen[2]
            t.send("PgDn")
            t.wait_for(lambda: t.text(2) != before, what="the next page")

    def test_pgdn_shows_every_word_in_order_at_every_width(self):
        names = subprocess.run([DRUSEL, "--nodes", GUIDE], capture_output=True, check=True,
                               text=True).stdout.split()
        nodes = [(GUIDE, name) for name in names] + [(UTF8, "Main"), (UTF8, "Boxes")]
        for width, height in ((60, 20), (50, 16), (100, 30)):
            for document, node in nodes:
                with self.subTest(width=width, node=node):
                    t = self.start(width, height, document, node)
                    rows = self.read_with_pgdn(t)
                    for row in rows:
                        self.assertLessEqual(len(row.rstrip()), width, row)
                    text = ""
                    for row in rows:
                        row = row.rstrip()
                        # A row that ends in the mark goes on in the next one.
                        text += row[:-1] if row.endswith(MARK) else row + "\n"
                    self.assertEqual(text.split(), self.dump_words(document, node))
                    if width < 80 and node == "Page":
                        # The table's rows, wider than the terminal, go on after the mark.
                        self.assertTrue(any(row.rstrip().endswith(MARK) for row in rows))
                    t.send("q")
                    t.assert_given_back(0)

    def test_the_commands_work_on_the_new_rows(self):
        t = self.start(60, 20)
        screen = t.screen_text()
        self.assertTrue(screen[0].startswith(" < >  \u2191 \u2193  Index  Contents  ESC to quit"))
        self.assertEqual(screen[2].rstrip()[-10:], "1-17 of 25")
        self.assertEqual(len(screen[2].rstrip()), 59)
        # Down selects the links one by one, on their rows.
        t.send("Down")
        row = next(i for i, text in enumerate(t.screen_text()) if "What the page shows" in text)
        t.wait_for(lambda: t.cells()[row][3].attr == SELECTED, what="the second link selected")
        # A click on a link of a reflowed paragraph's row follows it.
        t.send("End")
        t.wait_for(lambda: "of 25" in t.text(2) and "9-25" in t.text(2), what="the end")
        row = next(i for i, text in enumerate(t.screen_text()) if "contents" in text)
        column = t.text(row).index("contents")
        t.send_bytes(b"\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (column + 1, row + 1, column + 1, row + 1))
        t.wait_for(lambda: t.text(1).strip() == "Contents", what="the contents")
        t.send("BSpace")
        t.wait_for(lambda: t.text(1).strip() == "Welcome to drusel", what="back")
        # The digits follow the links counted from the page's top row; # shows their numbers
        # in front of the links, on the rows where the links stand.
        t.send("Home")
        t.send("#")
        row = next(i for i, text in enumerate(t.screen_text()) if "The keys" in text)
        t.wait_for(lambda: t.cells()[row][2].ch == "1" and t.cells()[row][2].attr == 0x2E,
                   what="the first link's number")
        t.send("#")
        t.send("1")
        t.wait_for(lambda: t.text(1).strip() == "The keys", what="the first link followed")
        # The search paints its match on the reflowed rows and counts the matches.
        t.send("/")
        t.send("-l", "highlight")
        t.send("Enter")
        t.wait_for(lambda: t.text(19).startswith("match "), what="the match's count")
        painted = [(r, c) for r, cells in enumerate(t.cells()[3:19])
                   for c, cell in enumerate(cells) if cell.attr == 0x30]
        self.assertEqual(len(painted), len("highlight"))
        # A list page shows the header's short form and centres its title in the width.
        t.send("a")
        t.wait_for(lambda: t.text(1).strip() == "All nodes", what="the list of nodes")
        self.assertTrue(t.text(0).startswith(" < >  \u2191 \u2193  Index"))
        self.assertEqual(t.text(1).index("All"), (60 - len("All nodes")) // 2)
        t.send("q")
        t.wait_for(lambda: t.text(1).strip() == "The keys", what="the list closed")
        # A match in the title is painted where the narrow page centres the title.
        t.send("/")
        t.send("-l", "keys")
        t.send("Enter")
        t.wait_for(lambda: t.text(19).startswith("match "), what="the second search")
        column = t.text(1).index("keys")
        self.assertEqual([cell.attr in (0x30, 0x60) for cell in t.cells()[1][column - 1:column + 5]],
                         [False, True, True, True, True, False])
        t.send("q")
        t.assert_given_back(0)

    def test_a_resize_keeps_the_top_line_in_sight(self):
        t = self.start(60, 20, node="Keys")
        t.send("PgDn")
        t.wait_for(lambda: t.text(2).split()[-3].startswith("18-"), what="the second page")
        top = t.text(3).split()
        t.resize(45, 16)
        t.wait_for(lambda: " of " in t.text(2) and len(t.text(2).rstrip()) <= 45,
                   what="the page at the new width")
        t.settle()
        shown = " ".join(t.screen_text()[3:15]).split()
        self.assertIn(top[0], shown)
        t.resize(80, 25)
        t.wait_for(lambda: t.text(0).startswith(" Drusel Software"), what="the wide page")
        t.send("q")
        t.assert_given_back(0)

    def test_a_reload_keeps_the_place(self):
        t = self.start(60, 20, node="Keys")
        t.send("PgDn")
        t.wait_for(lambda: t.text(2).split()[-3].startswith("18-"), what="the second page")
        before = t.screen_text()[2:19]
        t.send("r")
        t.wait_for(lambda: t.text(19).startswith("Reloaded"), what="the reload")
        self.assertEqual(t.screen_text()[2:19], before)
        t.send("q")
        t.assert_given_back(0)

    def test_resume_opens_the_narrow_page_where_it_was(self):
        t = Terminal(self, width=60, height=20)
        with open(GUIDE, "rb") as f:
            t.write("DOC", f.read())
        env = {"DRUSEL_OPTIONS": "keys resume", "LANG": "C.UTF-8",
               "XDG_STATE_HOME": os.path.join(t.dir, "state")}
        t.start(["DOC"], env=env)
        t.wait_for(lambda: " of " in t.text(2), what="the position row")
        t.send("1")
        t.wait_for(lambda: t.text(1).strip() == "The keys", what="the keys")
        t.send("PgDn")
        t.wait_for(lambda: t.text(2).split()[-3].startswith("18-"), what="the second page")
        before = t.screen_text()[1:19]  # the title, the position and the text rows
        t.send("q")
        t.assert_given_back(0)
        again = Terminal(self, width=60, height=20)
        again.dir, again.exit_file = t.dir, t.exit_file
        os.remove(t.exit_file)
        again.start(["DOC"], env=env)
        again.wait_for(lambda: again.text(1).strip() == "The keys", what="the kept place")
        # The kept place is the top line: the page opens at its first row, so that the row
        # that was on top is on the page again, with every row after it that fits.
        shown = again.screen_text()[3:19]
        self.assertIn(before[2], shown)
        self.assertEqual(shown[shown.index(before[2]):], before[2:2 + 16 - shown.index(before[2])])
        again.send("q")
        again.assert_given_back(0)


if __name__ == "__main__":
    unittest.main()
