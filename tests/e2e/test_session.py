"""The reader's session (DRUSEL_OPTIONS=keys) in a real terminal, on a generated manual of 300
nodes and on the guide: Space and b on through the document, the history of 1000 places and
a run of searches as one of them, the history and the matches as list pages, marks and '',
=, the matches that stay lit and u, -n NODE and g's Tab as g finds names and titles, and the
mends (Enter at a match's link, Linked from's link back, the second ESC after a list, a search
that a key stops)."""

import os
import shutil
import time
import unittest

from harness import SOURCE_DIR, Terminal, require_tmux
from test_browse import selected, title

OTHER_MATCH = 0x60
CHAPTERS, SECTIONS, BODY = 30, 10, 30


def manual():
    """300 nodes Ch1-Sec1 ... Ch30-Sec10 titled "Section C.S", in chapter order, each of BODY
    lines (longer than a page), its line 2 "Next: SecS+1" with a link to the next section, its
    line 3 a link up to its chapter's first section."""
    out = []
    for c in range(1, CHAPTERS + 1):
        for s in range(1, SECTIONS + 1):
            name = "Ch%d-Sec%d" % (c, s)
            out.append('@node %s "Section %d.%d"' % (name, c, s))
            out.append("The text of section %d.%d begins here." % (c, s))
            if s < SECTIONS:
                out.append('Next: @{"Sec%d" link Ch%d-Sec%d}' % (s + 1, c, s + 1))
            else:
                out.append("Next: none")
            out.append('Up to @{"the chapter" link Ch%d-Sec1} of this section.' % c)
            for i in range(3, BODY):
                out.append("Section %d.%d line %d" % (c, s, i))
            out.append("@endnode")
    return "\n".join(out) + "\n"


class SessionTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def start(self, args=(), guide=False, options="keys"):
        t = Terminal(self)
        if guide:
            shutil.copy(os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC"),
                        os.path.join(t.dir, "DRUSEL.DOC"))
        else:
            t.write("MANUAL.DOC", manual())
            args = list(args) + ["MANUAL.DOC"]
        t.start(list(args), env={"DRUSEL_OPTIONS": options})
        t.wait_for_header()
        return t

    def press(self, t, key, until, what=None):
        t.send(key)
        t.wait_for(until, what=what or "the page after %s" % key)

    def bottom(self, t):
        return t.text(24).strip()

    def test_space_and_b_read_on_through_the_document(self):
        t = self.start(["-n", "ch12-sec3"])  # found as g finds it: case ignored
        t.wait_for(lambda: title(t) == "Section 12.3")
        self.press(t, "End", lambda: "9-30 of 30" in t.text(2))
        self.press(t, "Space", lambda: title(t) == "Section 12.4")
        self.assertIn("1-22 of 30", t.text(2))
        self.assertEqual(self.bottom(t), "Next node: Section 12.4")
        self.press(t, "b", lambda: title(t) == "Section 12.3")
        self.assertIn("9-30 of 30", t.text(2))
        self.assertEqual(self.bottom(t), "Previous node: Section 12.3")
        self.press(t, "PgDn", lambda: title(t) == "Section 12.4")
        self.press(t, "PgUp", lambda: title(t) == "Section 12.3")
        # Each is a jump that Left undoes.
        self.press(t, "Left", lambda: title(t) == "Section 12.4")
        self.press(t, "Left", lambda: title(t) == "Section 12.3" and "1-22" not in t.text(2))
        # At the document's end and top.
        t.send("g")
        t.send_bytes(b"Ch30-Sec10\r")
        t.wait_for(lambda: title(t) == "Section 30.10")
        t.send("End")
        self.press(t, "Space", lambda: self.bottom(t) == "End of the document (Left goes back)")
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)

    def test_a_search_run_is_one_place_and_the_history_keeps_1000(self):
        t = self.start(["-n", "Ch12-Sec3"])
        t.wait_for(lambda: title(t) == "Section 12.3")
        t.send("/")
        t.send_bytes(b"^Next: Sec\r")
        t.wait_for(lambda: self.bottom(t).startswith("match "), what="the first match")
        self.assertEqual(title(t), "Section 12.3")
        for _ in range(22):
            t.send("n")
        t.wait_for(lambda: title(t) == "Section 14.7", what="22 matches on")
        # The matches stay lit while the page scrolls; u switches them off and on.
        row = next(r for r in range(3, 24) if t.text(r).startswith("Next: Sec"))
        self.press(t, "k", lambda: t.text(row + 1).startswith("Next: Sec"))
        t.wait_for(lambda: t.cells()[row + 1][0].shows(OTHER_MATCH), what="the match lit")
        self.press(t, "u", lambda: not t.cells()[row + 1][0].shows(OTHER_MATCH))
        self.press(t, "u", lambda: t.cells()[row + 1][0].shows(OTHER_MATCH))
        self.press(t, "Left", lambda: title(t) == "Section 12.3", what="where the search began")
        self.press(t, "Left", lambda: self.bottom(t) == "Nothing to go back to")
        # H lists the places: the one ahead (the search's last match), the one shown marked.
        self.press(t, "H", lambda: title(t) == "History")
        self.assertTrue(t.text(3).startswith("    Section 14.7 (Ch14-Sec7)"), t.text(3))
        self.assertTrue(t.text(4).startswith("  * Section 12.3 (Ch12-Sec3)"), t.text(4))
        self.press(t, "Up", lambda: selected(t) and selected(t)[0][0] == 3)
        self.press(t, "Enter", lambda: title(t) == "Section 14.7")
        # 1050 jumps with ]: the last 1000 places come back with Left.
        t.send("g")
        t.send_bytes(b"Ch1-Sec1\r")
        t.wait_for(lambda: title(t) == "Section 1.1")
        t.send_bytes(b"]" * 290)
        t.wait_for(lambda: title(t) == "Section 30.1", timeout=30)
        t.send_bytes(b"[]" * 380)
        t.wait_for(lambda: title(t) == "Section 30.1" and t.settle() is None, timeout=60)
        # Back through the 760 places of [ and ], then the newest 240 of the ] run.
        t.send_bytes(b"\x1b[D" * 999)
        t.wait_for(lambda: title(t) == "Section 6.2", timeout=60, what="999 places back")
        self.press(t, "Left", lambda: title(t) == "Section 6.1")
        self.press(t, "Left", lambda: self.bottom(t) == "Nothing to go back to")
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)

    def test_the_matches_as_a_list_page(self):
        t = self.start(["-n", "Ch2-Sec1"])
        t.wait_for(lambda: title(t) == "Section 2.1")
        t.send("/")
        t.send_bytes(b"line 29\r")
        t.wait_for(lambda: title(t) == "Section 2.1" and "match" in self.bottom(t))
        self.assertIn("of 300", self.bottom(t))
        self.press(t, "&", lambda: title(t) == "Matches")
        self.assertIn("1-22 of 300", t.text(2))
        self.assertTrue(t.text(3).startswith("  Section 1.1 (Ch1-Se Section 1.1 line 29"),
                        t.text(3))
        lit = "".join(c.ch for c in t.cells()[4] if c.shows(OTHER_MATCH))
        self.assertEqual(lit, "line 29")
        self.press(t, "Down", lambda: selected(t) and selected(t)[0][0] == 4)
        self.press(t, "Enter", lambda: title(t) == "Section 1.2")
        self.assertIn("Section 1.2 line 29", "".join(t.screen_text()))
        self.press(t, "Left", lambda: title(t) == "Section 2.1")
        # ESC closes the list; a second ESC at once does not quit.
        self.press(t, "&", lambda: title(t) == "Matches")
        t.send("Escape")
        t.send("Escape")
        t.wait_for(lambda: title(t) == "Section 2.1")
        time.sleep(0.3)
        self.press(t, "=", lambda: self.bottom(t).startswith("MANUAL.DOC: Ch2-Sec1"))
        self.assertRegex(
            self.bottom(t),
            r'^MANUAL.DOC: Ch2-Sec1 "Section 2.1", lines 9-30 of 30, node 11 of 300, [34]%$')
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)

    def test_marks_and_the_place_before_the_last_jump(self):
        t = self.start(guide=True)
        t.send("g")
        t.send_bytes(b"Keys\r")
        t.wait_for(lambda: title(t) == "The keys")
        t.send("j")
        self.press(t, "j", lambda: "3-24 of" in t.text(2))
        t.send("m")
        self.press(t, "a", lambda: self.bottom(t) == "Marked a")
        self.press(t, "i", lambda: title(t) == "Index")
        t.send("'")
        self.press(t, "a", lambda: title(t) == "The keys" and "3-24 of" in t.text(2))
        t.send("'")
        self.press(t, "'", lambda: title(t) == "Index")
        t.send("'")
        self.press(t, "b", lambda: self.bottom(t) == "No mark b")
        # ESC after m gives up; it never quits.
        t.send("m")
        t.send("Escape")
        time.sleep(0.3)  # not read as Alt-=
        self.press(t, "=", lambda: self.bottom(t).startswith("DRUSEL.DOC: "))
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)

    def test_the_mends_on_the_guide(self):
        t = self.start(guide=True)
        # Enter after a search follows the link the match stands after on its line.
        t.send("/")
        t.send_bytes(b"band\r")
        t.wait_for(lambda: "match 1 of" in self.bottom(t))
        self.assertEqual(selected(t)[0][1], "Running drusel")
        self.press(t, "Enter", lambda: title(t) == "Running drusel")
        # L then Enter selects the link that leads back.
        self.press(t, "L", lambda: title(t) == "Linked from")
        self.press(t, "Enter", lambda: title(t) == "Welcome to drusel")
        self.assertEqual(selected(t)[0][1], "Running drusel")
        self.press(t, "Enter", lambda: title(t) == "Running drusel")
        # g's Tab completes a title.
        t.send("g")
        t.send_bytes(b"welcome t\t")
        t.wait_for(lambda: "Welcome to drusel" in self.bottom(t))
        self.press(t, "Enter", lambda: title(t) == "Welcome to drusel")
        # A list closed with ESC: the second ESC does nothing.
        self.press(t, "a", lambda: title(t) == "All nodes")
        t.send("Escape")
        t.send("Escape")
        t.wait_for(lambda: title(t) == "Welcome to drusel")
        time.sleep(0.3)
        self.press(t, "]", lambda: title(t) != "Welcome to drusel")
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)

    def test_a_missing_node_says_did_you_mean(self):
        t = Terminal(self)
        t.write("MANUAL.DOC", manual())
        t.start(["-n", "ch12-sec33", "MANUAL.DOC"], before="clear",
                env={"DRUSEL_OPTIONS": "keys"})
        t.assert_given_back(1)
        self.assertIn('drusel: MANUAL.DOC: no node is named "ch12-sec33" (did you mean '
                      'Ch12-Sec3?)', "".join(t.screen_text()))
        # Without the reader's keys -n takes the exact name, as always.
        t = Terminal(self)
        t.write("MANUAL.DOC", manual())
        t.start(["-n", "ch12-sec3", "MANUAL.DOC"], before="clear")
        t.assert_given_back(1)
        self.assertIn('no node is named "ch12-sec3"', "".join(t.screen_text()))
        self.assertNotIn("did you mean", "".join(t.screen_text()))

    def test_a_key_stops_a_slow_search(self):
        # Lines enough that a search through them for what none holds takes a while.
        t = Terminal(self)
        lines = ["@node Main", "Start."] + ["a" * 20 for _ in range(300000)] + ["@endnode"]
        t.write("SLOW.DOC", "\n".join(lines) + "\n")
        t.start(["SLOW.DOC"], env={"DRUSEL_OPTIONS": "keys"})
        t.wait_for_header()
        t.send("/")
        t.send_bytes(b"(a?){20}b")
        # The page cannot follow the pattern within its time: the prompt's row says so.
        t.wait_for(lambda: self.bottom(t).endswith("too slow to follow: Enter searches"))
        t.send_bytes(b"\r")
        time.sleep(0.1)
        began = time.monotonic()
        t.send("j")
        t.wait_for(lambda: self.bottom(t) == "Search stopped", timeout=5)
        self.assertLess(time.monotonic() - began, 0.3)
        # The key only stopped the search: the page stays where it was.
        self.assertTrue(t.text(3).startswith("Start."))
        # 20 n and a q typed ahead do not wait for 20 slow searches.
        began = time.monotonic()
        t.send_bytes(b"n" * 20 + b"q")
        self.assertEqual(t.wait_exit(), 0)
        self.assertLess(time.monotonic() - began, 3)
        return
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
