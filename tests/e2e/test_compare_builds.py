"""tools/compare_builds.py checked with the one build there is: its terminal interpreter draws
known byte streams as a terminal does, its runner reads the real program's pages back, the
same seed makes the same cases, and the tool agrees when both builds are this program and
finds the difference when the second one behaves differently."""

import os
import re
import stat
import subprocess
import sys
import tempfile
import termios
import unittest

from harness import DRUSEL, HEADER, SOURCE_DIR, WORKED_EXAMPLE

sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import compare_builds as cb  # noqa: E402

TOOL = os.path.join(SOURCE_DIR, "tools", "compare_builds.py")
WHITE, LIGHT_CYAN, LIGHT_GREEN, BLUE, RED = 15, 14, 10, 4, 1  # ANSI colour numbers


def cell(screen, row, column):
    return screen.cells[row][column]


class InterpreterTest(unittest.TestCase):
    def test_cursor_moves_colours_and_erasing(self):
        t = cb.Terminal(5, shell_lines=False)
        t.feed(b"\x1b[?1049h\x1b[?25l\x1b[0;97;44m\x1b[2J")  # the screen cleared to blue
        t.feed(b"\x1b[2;3Hab\x1b[96mc\x1b[1;5Hd\x1b[92;41m\x1b[4Ge")
        # Row 3 erased from column 1 on, in the default colours.
        t.feed(b"\x1b[97;44m\x1b[4;1Hxyz\x1b[0m\x1b[2G\x1b[K")
        s = t.screen()
        self.assertEqual(s.text(1)[:6], "  abc ")
        self.assertEqual(cell(s, 1, 2), ("a", WHITE, BLUE, 0))
        self.assertEqual(cell(s, 1, 4), ("c", LIGHT_CYAN, BLUE, 0))
        self.assertEqual(cell(s, 0, 4), ("d", LIGHT_CYAN, BLUE, 0))
        self.assertEqual(cell(s, 0, 3), ("e", LIGHT_GREEN, RED, 0))
        self.assertEqual(cell(s, 0, 0), (" ", None, BLUE, 0))  # a blank keeps its background
        self.assertEqual(s.text(3)[:3], "x  ")
        self.assertEqual([cell(s, 3, c)[2] for c in range(3)], [BLUE, None, None])
        self.assertFalse(s.cursor_visible)
        self.assertEqual(s.cursor, (3, 1))
        self.assertTrue(s.alternate)

    def test_scroll_region_lines_deleted_and_inserted(self):
        t = cb.Terminal(5, shell_lines=False)
        t.feed(b"\x1b[1Hr0\x1b[2Hr1\x1b[3Hr2\x1b[4Hr3\x1b[5Hr4")
        t.feed(b"\x1b[2;4r\x1b[2H\x1b[M\x1b[r")  # rows 1-3 move up one; row 3 comes in blank
        self.assertEqual([t.screen().text(r)[:2] for r in range(5)],
                         ["r0", "r2", "r3", "  ", "r4"])
        t.feed(b"\x1b[2;4r\x1b[2H\x1b[2L\x1b[r")  # two blank lines pushed in at row 1
        self.assertEqual([t.screen().text(r)[:2] for r in range(5)],
                         ["r0", "  ", "  ", "r2", "r4"])
        self.assertEqual(t.screen().modes, ())

    def test_autowrap_split_sequences_and_utf8(self):
        t = cb.Terminal(3, shell_lines=False)
        t.feed(b"\x1b[?7l\x1b[1;80HAB")  # autowrap off: B overwrites A in the last column
        t.feed(b"\x1b[3;1H\x1b")
        t.feed(b"[9")
        t.feed(b"4m\xe2\x86")  # a sequence and a character each split across writes
        t.feed(b"\x91\x0e")  # ... and a stray control character
        s = t.screen()
        self.assertEqual(cell(s, 0, 79)[0], "B")
        self.assertEqual(s.text(1), " " * 80)
        self.assertEqual(cell(s, 2, 0), ("\u2191", 12, None, 0))
        self.assertEqual((s.stray, s.modes), (1, ("autowrap off",)))

    def test_alternate_screen_gives_the_shell_lines_back(self):
        t = cb.Terminal(4)
        t.feed(b"\x1b[?1049h\x1b[2J\x1b[1;1Hpage\x1b[?1049l")
        s = t.screen()
        self.assertEqual([s.text(r).rstrip() for r in range(4)],
                         ["~ shell line 0", "~ shell line 1", "~ shell line 2", ""])
        self.assertEqual((s.alternate, s.cursor), (False, (3, 0)))

    def test_screen_diff_marks_the_changed_cells(self):
        a, b = cb.Terminal(2, shell_lines=False), cb.Terminal(2, shell_lines=False)
        a.feed(b"\x1b[1;1H\x1b[97;44mabc")
        b.feed(b"\x1b[1;1H\x1b[97;44mab\x1b[96mc")
        lines = cb.screen_diff(a.screen(), b.screen(), False)
        self.assertEqual(lines[0], "row 0:")
        self.assertEqual(lines[5].rstrip(), "         ^")
        self.assertIn("  c: light cyan on blue (attribute 0x1B)", lines)


class RunnerTest(unittest.TestCase):
    def test_the_real_program_read_back_key_by_key(self):
        keys = [cb.Key("Enter", b"\r"), cb.Key("Left", b"\x1b[D"),
                cb.Key("ESC", b"\x1b", kind="end")]
        case = cb.Case.given(WORKED_EXAMPLE.encode(), ["DRUSEL.DOC"], keys)
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "DRUSEL.DOC"), "wb") as f:
                f.write(case.document)
            run = cb.run_browse(DRUSEL, case, work)
        self.assertEqual([label for label, _, _ in run.steps],
                         ["first page", "Enter", "Left", "ESC", "after the end"])
        first, help_page, back, _, end = [screen for _, _, screen in run.steps]
        self.assertEqual(first.text(0), HEADER)
        self.assertEqual(first.text(1).strip(), "Welcome")
        self.assertEqual(cell(first, 1, 36), ("W", LIGHT_GREEN, BLUE, 0))
        self.assertEqual(first.text(3)[:25], "Press Enter on the help. ")
        self.assertEqual(cell(first, 3, 15), ("t", WHITE, RED, 0))  # the selected link
        self.assertTrue(first.alternate)
        self.assertEqual(help_page.text(1).strip(), "Help")
        self.assertEqual(back.cells, first.cells)
        self.assertEqual(run.status, "exit 0")
        # The shell's screen and settings come back whole.
        self.assertFalse(end.alternate)
        self.assertEqual(end.text(0).rstrip(), "~ shell line 0")
        self.assertTrue(end.cursor_visible)
        self.assertEqual(end.modes, ())
        self.assertTrue(run.termios[3] & termios.ICANON and run.termios[3] & termios.ECHO)

    def test_same_seed_same_cases(self):
        for index in range(6):
            a, b = cb.Case("9", index, "keys mouse"), cb.Case("9", index, "keys mouse")
            self.assertEqual((a.document, a.args, a.rows, a.locale, a.dump_node),
                             (b.document, b.args, b.rows, b.locale, b.dump_node))
            self.assertEqual([(k.name, k.data, k.pick) for k in a.keys],
                             [(k.name, k.data, k.pick) for k in b.keys])
        self.assertNotEqual(cb.Case("9", 0, "").document, cb.Case("10", 0, "").document)


class ToolTest(unittest.TestCase):
    def compare(self, old, new, *options):
        done = subprocess.run([sys.executable, TOOL, old, new, *options], capture_output=True,
                              text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    def test_the_same_build_agrees_with_itself(self):
        status, output = self.compare(DRUSEL, DRUSEL, "--seed", "2", "--runs", "5", "--jobs", "5")
        self.assertEqual(status, 0, output)
        self.assertIn("all 5 cases agree", output)

    def test_a_build_that_draws_differently_is_found(self):
        # The same program with the reader's keys switched on shows a line count under the
        # title: a build whose pages differ from the first one on.
        with tempfile.TemporaryDirectory() as folder:
            changed = os.path.join(folder, "drusel-changed")
            with open(changed, "w") as f:
                f.write("#!/bin/sh\nDRUSEL_OPTIONS=keys exec '%s' \"$@\"\n" % DRUSEL)
            os.chmod(changed, stat.S_IRWXU)
            out = os.path.join(folder, "out")
            status, output = self.compare(DRUSEL, changed, "--seed", "4", "--runs", "2",
                                          "--out", out)
            self.assertEqual(status, 1, output)
            self.assertIn("FIRST DIFFERENCE", output)
            self.assertRegex(output, r"the screens differ at step 0, after first page:\n"
                                     r"keys up to there: \nrow 2:\n")
            self.assertRegex(output, r"  new \| h: keys +\d+-\d+ of \d+ \|")
            first = re.search(r"--seed 4 --case (\d+)", output).group(1)
            self.assertTrue(os.path.exists(os.path.join(out, "seed-4-case-" + first,
                                                        "DRUSEL.DOC")))


if __name__ == "__main__":
    unittest.main()
