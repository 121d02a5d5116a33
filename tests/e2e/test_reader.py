"""The reader's keys and the mouse, switched on by DRUSEL_OPTIONS, in a real terminal: each
key of the reader's set, search across nodes, the mouse's click and wheel, the mouse reports
turned off on the way out (Ctrl-Z and fg included), and an unknown word refused."""

import os
import subprocess
import time
import unittest

from harness import DRUSEL, SOURCE_DIR, Terminal, require_tmux
from hardening_support import InteractiveTerminal
from test_browse import selected, title

LONG = 40
# The colours of the match that n and N go on from, and of the page's other matches.
CURRENT_MATCH = 0x30
OTHER_MATCH = 0x60


def document():
    lines = ['@node Main "Main page"', 'Go to the @{"first" link One} node.']
    for i in range(1, LONG):
        if i == 30:
            lines.append('Row 30 leads to the @{"three" link Three} node.')
        else:
            lines.append("Main row %d" % i)
    lines += ["@endnode",
              '@node One "Node one"', "The first node.", "@endnode",
              '@node Two "Node two"', "The second node.", "@endnode",
              '@node Three "Node three"', "Here stands the zebra.", "@endnode"]
    return "\n".join(lines) + "\n"


def sgr_mouse(button, column, row, press=True):
    """The bytes of an SGR mouse report for the cell (column, row), counted from 0."""
    return b"\x1b[<%d;%d;%d%s" % (button, column + 1, row + 1, b"M" if press else b"m")


def mouse_flags(term):
    out = term.tmux("display", "-p", "-t", "0",
                    "#{mouse_standard_flag} #{mouse_sgr_flag}").stdout.split()
    return out == ["1", "1"], out == ["0", "0"]


class ReaderTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def start(self, options="keys mouse"):
        t = Terminal(self)
        t.write("DRUSEL.DOC", document())
        t.start(env={"DRUSEL_OPTIONS": options})
        t.wait_for_header()
        return t

    def press(self, t, key, until, what=None):
        t.send(key)
        t.wait_for(until, what=what or "the page after %s" % key)

    def test_each_key_of_the_readers_set(self):
        t = self.start("keys")
        t.wait_for_text(2, "1-22 of 40")
        self.assertTrue(t.text(2).rstrip().endswith("1-22 of 40"))
        # The hidden cursor rests on the selected link.
        self.assertEqual(selected(t), [(3, "first")])
        cursor = t.cursor()
        self.assertEqual((cursor["x"], cursor["y"], cursor["visible"]), (10, 3, False))

        self.press(t, "Tab", lambda: selected(t) == [(24, "three")])
        self.assertIn("10-31 of 40", t.text(2))
        self.assertEqual((t.cursor()["x"], t.cursor()["y"]), (20, 24))
        self.press(t, "BTab", lambda: selected(t) == [(3, "first")])
        self.press(t, "j", lambda: t.text(3).startswith("Main row 1 "))
        self.press(t, "k", lambda: t.text(3).startswith("Go to the first"))
        self.press(t, "Space", lambda: t.text(3).startswith("Main row 18"))
        self.press(t, "b", lambda: t.text(3).startswith("Go to the first"))

        self.press(t, "Enter", lambda: title(t) == "Node one")
        self.press(t, "BSpace", lambda: title(t) == "Main page")
        self.press(t, "M-Right", lambda: title(t) == "Node one")
        self.press(t, "M-Left", lambda: title(t) == "Main page")

        t.send("g")
        t.wait_for_text(24, "Go to node: ")
        self.assertTrue(t.cursor()["visible"])
        t.send("-l", "Tw")
        t.send("Tab")
        t.wait_for_text(24, "Go to node: Two")
        self.assertEqual(t.cursor()["x"], len("Go to node: Two"))
        self.press(t, "Enter", lambda: title(t) == "Node two")
        self.assertFalse(t.cursor()["visible"])
        self.press(t, "Left", lambda: title(t) == "Main page")

        for key in ("h", "F1"):
            self.press(t, key, lambda: title(t) == "Keys", "the key help page after %s" % key)
            self.assertIn("Alt-Right", "\n".join(t.screen_text()))
            self.press(t, "q", lambda: title(t) == "Main page")

        t.send("/")
        t.wait_for_text(24, "/")
        t.send("-l", "row 1")
        t.send("Enter")
        t.wait_for(lambda: t.text(3).startswith("Main row 1 "), what="the first match")
        matched = "".join(c.ch for c in t.cells()[3] if c.shows(CURRENT_MATCH))
        self.assertEqual(matched, "row 1")
        self.press(t, "n", lambda: t.text(3).startswith("Main row 10"))
        self.press(t, "N", lambda: t.text(3).startswith("Main row 1 "))

        t.send("q")
        t.assert_given_back(0)

    def test_search_goes_three_nodes_on_and_left_comes_back(self):
        t = self.start("keys")
        t.send("/")
        t.send("-l", "zebra")
        t.send("Enter")
        t.wait_for(lambda: title(t) == "Node three", what="the match in the third node on")
        self.assertEqual("".join(c.ch for c in t.cells()[3] if c.shows(CURRENT_MATCH)), "zebra")
        self.press(t, "Left", lambda: title(t) == "Main page")

        # No match: the page stays, the bottom row says so until the next key.
        t.send("/")
        t.send("-l", "gnu")
        t.send("Enter")
        t.wait_for_text(24, "Not found: gnu")
        self.assertEqual(title(t), "Main page")
        self.press(t, "Down", lambda: "Not found" not in t.text(24))

        # ESC leaves the prompt, not the program.
        t.send("/")
        t.wait_for(lambda: t.cursor()["visible"], what="the prompt's cursor")
        t.send("Escape")
        t.wait_for(lambda: not t.cursor()["visible"] and t.text(24).startswith("Main row 22"),
                   what="the page after ESC in the prompt")
        t.send("Q")
        t.assert_given_back(0)

    def test_mouse_click_follows_a_link_and_the_wheel_scrolls(self):
        t = self.start("mouse")
        t.wait_for(lambda: mouse_flags(t)[0], what="the mouse reports on")
        # A click elsewhere, split over two writes, moves nothing and quits nothing.
        report = sgr_mouse(0, 2, 5)
        t.send_bytes(report[:4])
        t.send_bytes(report[4:])
        t.send_bytes(sgr_mouse(0, 2, 5, press=False))
        t.send_bytes(sgr_mouse(65, 10, 10))
        t.wait_for(lambda: t.text(3).startswith("Main row 3 "), what="three lines down")
        self.assertEqual(title(t), "Main page")
        t.send_bytes(sgr_mouse(64, 10, 10))
        t.wait_for(lambda: t.text(3).startswith("Go to the first"), what="three lines up")
        # A click on "first" (columns 10-14 of row 3) follows it.
        t.send_bytes(sgr_mouse(0, 12, 3) + sgr_mouse(0, 12, 3, press=False))
        t.wait_for(lambda: title(t) == "Node one", what="the link followed")
        self.press(t, "Left", lambda: title(t) == "Main page")
        t.send("Escape")
        t.assert_given_back(0)
        self.assertTrue(mouse_flags(t)[1], "the mouse reports stayed on")

    def test_mouse_reports_end_off_on_ctrl_z_and_come_back_with_fg(self):
        t = InteractiveTerminal(self)
        t.write("DRUSEL.DOC", document())
        t.start_shell()
        t.type_line("DRUSEL_OPTIONS=mouse %s" % os.path.abspath(DRUSEL))
        t.wait_for_header()
        t.wait_for(lambda: mouse_flags(t)[0], what="the mouse reports on")
        t.send("C-z")
        t.wait_for(lambda: not t.cursor()["alternate"], what="the shell's screen")
        self.assertTrue(mouse_flags(t)[1], "a stopped program left the mouse reports on")
        t.type_line("fg")
        t.wait_for_header()
        t.wait_for(lambda: mouse_flags(t)[0], what="the mouse reports on again")
        t.send("Escape")
        t.wait_for(lambda: not t.cursor()["alternate"], what="the shell's screen")
        self.assertTrue(mouse_flags(t)[1])

    def test_an_unknown_word_is_refused_before_the_terminal_is_touched(self):
        t = Terminal(self)
        t.write("DRUSEL.DOC", document())
        t.start(env={"DRUSEL_OPTIONS": "keys colour"})
        self.assertEqual(t.wait_exit(), 2)
        self.assertTrue(t.stty_restored())
        # The line is longer than the terminal is wide: read it joined.
        joined = t.tmux("capture-pane", "-p", "-J", "-t", "0").stdout.split("\n")
        self.assertIn('drusel: DRUSEL_OPTIONS: unknown word "colour" '
                      '(known words: keys, mouse, watch, resume)', joined)
        self.assertFalse(t.cursor()["alternate"])

    def test_mouse_reports_end_off_when_a_signal_ends_the_run(self):
        t = self.start("keys mouse")
        t.wait_for(lambda: mouse_flags(t)[0], what="the mouse reports on")
        t.send("C-c")
        t.assert_given_back(130)
        self.assertTrue(mouse_flags(t)[1], "the mouse reports stayed on")

    def test_the_authors_modes_ignore_the_variable(self):
        guide = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")
        env = dict(os.environ, DRUSEL_OPTIONS="no such word")
        done = subprocess.run([DRUSEL, "--check", guide], env=env, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))

    def test_an_empty_variable_is_the_plain_browser(self):
        t = self.start("  ")
        t.send("q")
        t.send("Tab")
        self.press(t, "Down", lambda: t.text(3).startswith("Main row 1 "))
        self.assertEqual(t.text(2).strip(), "")
        self.assertFalse(mouse_flags(t)[0])
        t.send("Escape")
        t.assert_given_back(0)


class ReaderModeTest(unittest.TestCase):
    """The reader's mode as readers use it: the search typed and counted, ESC at a prompt,
    characters beyond ASCII, slow mouse reports, a narrow terminal."""

    def setUp(self):
        require_tmux(self)

    def start(self, options="keys", width=80, text=None):
        t = Terminal(self, width=width)
        t.write("DRUSEL.DOC", text if text is not None else document())
        t.start(env={"DRUSEL_OPTIONS": options, "LANG": "C.UTF-8"})
        if width < 80 and "keys" in options.split():
            # A narrower page shows the header's short form.
            t.wait_for(lambda: t.text(0).startswith(" < >  \u2191 \u2193  Index"),
                       what="the header's short form")
        else:
            t.wait_for_header()
        return t

    def test_the_search_moves_while_typed_and_counts_its_matches(self):
        t = self.start()
        t.send("/")
        t.send("-l", "row 3")
        # Before Enter the page already shows the first match.
        t.wait_for(lambda: t.text(3).startswith("Main row 3 "), what="the match while typed")
        t.send("-l", "0")
        # Row 30 is on the node's last page, which is shown.
        t.wait_for(lambda: t.text(15).startswith("Row 30"), what="the match of row 30")
        t.send("Enter")
        t.wait_for_text(24, "match 1 of 1")
        # Row 30's link is at the match: Enter follows it.
        t.send("Enter")
        t.wait_for(lambda: title(t) == "Node three", what="the link at the match followed")
        t.send("Left")
        t.wait_for(lambda: title(t) == "Main page", what="back")
        # The other matches on the page in the match colour, the current one in its own.
        t.send("Home", "/")
        t.send("-l", "row 1")
        t.send("Enter")
        t.wait_for_text(24, "match 1 of 11")
        self.assertTrue(t.text(12).startswith("Main row 10"))
        self.assertTrue(all(c.shows(OTHER_MATCH) for c in t.cells()[12][5:10]))
        # ESC while typing goes back to where the search began.
        t.send("End", "/")
        t.send("-l", "Go to")
        t.wait_for(lambda: t.text(3).startswith("Go to the first"), what="the match while typed")
        t.send("Escape")
        t.wait_for(lambda: "Main row 39" in t.text(24) and not t.cursor()["visible"],
                   what="the page where the search began")
        t.send("q")
        t.assert_given_back(0)

    def test_esc_twice_at_a_prompt_only_cancels_it_and_ctrl_c_still_ends(self):
        t = self.start()
        t.send("/")
        t.send("-l", "zz")
        t.wait_for_text(24, "/zz")
        t.send_bytes(b"\x1b\x1b")
        t.wait_for(lambda: not t.cursor()["visible"], what="the prompt cancelled")
        time.sleep(0.3)
        self.assertEqual(title(t), "Main page", "a second ESC ended the program")
        t.send("g")
        t.wait_for_text(24, "Go to node: ")
        t.send("C-c")
        t.assert_given_back(130)

    def test_letters_beyond_ascii_are_searched_as_code_page_437(self):
        text = '@node Main "Main"\nnothing\n@endnode\n@node Cafe\nun caf\x82 cr\x8Fme\n@endnode\n'
        t = Terminal(self)
        with open(os.path.join(t.dir, "DRUSEL.DOC"), "wb") as out:
            out.write(text.encode("latin-1"))
        t.start(env={"DRUSEL_OPTIONS": "keys", "LANG": "C.UTF-8"})
        t.wait_for_header()
        t.send("/")
        t.send("-l", "caf\u00e9 cr\u00e5")  # small letters: the capital Å matches too
        t.wait_for(lambda: title(t) == "Cafe", what="the match of the typed é")
        t.send("-l", "\u20ac")  # the euro sign: code page 437 lacks it
        t.wait_for(lambda: "lacks" in t.text(24), what="the note on the untypable character")
        self.assertTrue(t.text(24).startswith("/caf\u00e9 cr\u00e5 "))
        t.send("Enter")
        t.wait_for_text(24, "match 1 of 1")
        t.send("q")
        t.assert_given_back(0)

    def test_a_mouse_report_with_a_late_tail_is_never_typed(self):
        t = self.start("keys mouse")
        t.wait_for(lambda: mouse_flags(t)[0], what="the mouse reports on")
        t.send("/")
        t.wait_for_text(24, "/")
        t.send_bytes_paced([b"\x1b[<0;5", b";6M"], 0.7)
        t.send_bytes_paced([b"\x1b[M", b" qq"], 0.7)
        t.send("-l", "x")
        t.wait_for_text(24, "/x")
        self.assertTrue(t.text(24).startswith("/x "), t.text(24))
        t.send("Escape")
        t.wait_for(lambda: not t.cursor()["visible"], what="the prompt cancelled")
        # A release and a wheel outside the page keep the message.
        t.send("j")
        t.send("Left")
        t.wait_for_text(24, "Nothing to go back to")
        t.send_bytes(sgr_mouse(0, 2, 5, press=False))
        time.sleep(0.3)
        self.assertIn("Nothing to go back to", t.text(24))
        t.send("q")
        t.assert_given_back(0)

    def test_a_narrow_terminal_keeps_the_position_in_sight(self):
        t = self.start(width=50)
        t.wait_for(lambda: "1-22 of 40" in t.text(2), what="the position")
        self.assertTrue(t.text(2).startswith(" h: keys"))
        t.send("q")
        t.assert_given_back(0)


if __name__ == "__main__":
    unittest.main()
