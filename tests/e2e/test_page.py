"""The start node's page on a real terminal: layout, colours, the band, exits and signals."""

import os
import signal
import time
import unittest

from harness import HEADER, WORKED_EXAMPLE, Terminal, require_tmux

HEADER_KEY_COLUMNS = {40, 42, 45, 47, 50, 57, 67, 68, 69}


class PageTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.term = Terminal(self)

    def test_worked_example_page_cell_by_cell(self):
        t = self.term
        t.write("DRUSEL.DOC", WORKED_EXAMPLE)
        t.start()
        t.wait_for_header()
        rows = t.cells()

        self.assertEqual("".join(c.ch for c in rows[0]), HEADER)
        for col, cell in enumerate(rows[0]):
            self.assertTrue(cell.shows(0x13 if col in HEADER_KEY_COLUMNS else 0x1F), (col, cell))

        title = "".join(c.ch for c in rows[1])
        self.assertEqual(title, " " * 36 + "Welcome" + " " * 37)
        self.assertTrue(all(c.shows(0x1A) for c in rows[1]))
        self.assertTrue(all(c.ch == " " and c.shows(0x1F) for c in rows[2]))

        line = "Press Enter on the help. "
        self.assertEqual("".join(c.ch for c in rows[3]), line.ljust(80))
        expected = [0x1F] * 6 + [0x1A] * 5 + [0x1F] * 4 + [0x4F] * 8 + [0x1F] * 2
        expected += [0x1F] * (80 - len(expected))
        for col, (cell, attr) in enumerate(zip(rows[3], expected)):
            self.assertTrue(cell.shows(attr), (col, cell, attr))
        # The end-marked line and everything after it are blank rows.
        for r in range(4, 25):
            self.assertTrue(all(c.ch == " " and c.shows(0x1F) for c in rows[r]), r)

        cursor = t.cursor()
        self.assertFalse(cursor["visible"])
        self.assertTrue(cursor["alternate"])

        t.send("Escape")
        t.assert_given_back(0)

    def test_band_leaves_the_rest_of_the_screen_alone(self):
        t = self.term
        t.write("guide.doc", WORKED_EXAMPLE)
        before = "clear; i=0; while [ $i -lt 25 ]; do printf 'line %02d of the shell' $i; " \
                 "[ $i -lt 24 ] && echo; i=$((i+1)); done"
        t.start(["guide.doc", "Help", "5", "20"], before=before)
        t.wait_for_header(row=5)
        text = t.screen_text()
        for r in list(range(0, 5)) + list(range(21, 25)):
            self.assertTrue(text[r].startswith("line %02d of the shell" % r), (r, text[r]))
        self.assertIn("Help", text[6])
        self.assertTrue(text[8].startswith("Help text."))
        self.assertFalse(t.cursor()["alternate"])

        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)
        text = t.screen_text()
        for r in range(0, 5):
            self.assertTrue(text[r].startswith("line %02d of the shell" % r), (r, text[r]))
        self.assertTrue(text[5].startswith(HEADER[:30]))  # the last page stays
        cursor = t.cursor()
        self.assertEqual((cursor["x"], cursor["y"]), (0, 24))
        self.assertTrue(cursor["visible"])
        self.assertTrue(t.stty_restored())

    def test_a_utf8_document_shows_as_the_same_text_in_code_page_437(self):
        # Accents, box drawing and Greek in colour, a link past a long run of them, a title and
        # a line longer than a row: the limits count the characters, not the bytes.
        text = ("@node Main \"Caf\u00e9 \u2554\u2550\u2557\"\n"
                "@{b}\u00e9t\u00e9@{u} \u03b1\u03c0 " + "\u2500" * 90
                + " @{\"\u00fcber\" link Main} end\n"
                + "\u00e9" * 140 + "\n"
                "@endnode\n")
        screens = []
        for name, data in (("UTF8.DOC", ("@remark coding: utf-8\n" + text).encode("utf-8")),
                           ("CP437.DOC", text.encode("cp437"))):
            t = Terminal(self)
            t.write(name, data)
            t.start([name])
            t.wait_for_header()
            screens.append([[(c.ch, c.attr) for c in row] for row in t.cells()])
            self.assertIn("\u00e9t\u00e9 \u03b1\u03c0 \u2500", "".join(c.ch for c in t.cells()[3]))
            t.send("Escape")
            self.assertEqual(t.wait_exit(), 0)
        self.assertEqual(screens[0], screens[1])

    def test_exit_codes_without_a_page(self):
        cases = [
            # (files, args, expected exit code, text expected on the normal screen)
            ({}, ["missing.doc"], 2, "Unable to open missing.doc"),
            ({"empty.doc": ""}, ["empty.doc"], 1, None),
            ({"d.doc": WORKED_EXAMPLE}, ["d.doc", "Nowhere", "0", "24"], 1, None),
        ]
        for files, args, code, message in cases:
            with self.subTest(args=args):
                t = Terminal(self)
                for name, content in files.items():
                    t.write(name, content)
                t.start(args)
                t.assert_given_back(code)
                if message:
                    self.assertTrue(any(message in row for row in t.screen_text()),
                                    t.screen_text())

    def test_progress_stays_on_the_band_top_row(self):
        t = self.term
        t.write("long.doc", "".join("line %d\n" % i for i in range(66)))
        t.start(["long.doc", "Main", "3", "10"], before="clear")
        self.assertEqual(t.wait_exit(), 1)
        self.assertTrue(t.text(3).startswith("Lines read: 66"), t.text(3))
        self.assertTrue(all(c.shows(0x07) for c in t.cells()[3][:14]), t.cells()[3][:14])

    def test_resize_follows_the_terminal(self):
        t = self.term
        t.write("DRUSEL.DOC", "@node Main\n" + "".join("text line %d\n" % i for i in range(60))
                + "@endnode\n")
        t.start()
        t.wait_for_header()
        t.wait_for_text(24, "text line 21")
        t.resize(80, 30)
        t.wait_for_text(29, "text line 26")
        self.assertTrue(t.text(0).startswith(HEADER[:30]))
        self.assertTrue(t.text(3).startswith("text line 0"))
        t.resize(60, 20)
        t.wait_for_text(19, "text line 16")
        self.assertEqual(t.text(0), HEADER[:60])
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)

    def test_signals_end_the_program_and_give_the_terminal_back(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig):
                t = Terminal(self)
                t.write("DRUSEL.DOC", WORKED_EXAMPLE)
                t.start()
                t.wait_for_header()
                if sig == signal.SIGINT:
                    t.send("C-c")
                else:
                    os.kill(t.pid(), sig)
                t.assert_given_back(128 + sig)

    def test_escape_laden_document_shows_glyphs_only(self):
        t = self.term
        nasty = ("@node Main \"T\x1b]0;pwned\x07itle\"\n"
                 "esc \x1b[31mred\x1b[0m osc \x1b]2;title\x07 c1 \x9b2J \x90dcs\x9c end\n"
                 "@endnode\n")
        t.write("DRUSEL.DOC", nasty.encode("latin-1"))
        t.start()
        t.wait_for_header()
        title = t.tmux("display", "-p", "-t", "0", "#{pane_title}").stdout.strip()
        self.assertNotIn("pwned", title)
        self.assertNotIn("title", title)
        row = t.text(3)
        # ESC shows as the left arrow of code page 437; the text after it stays on the row.
        self.assertIn("\u2190[31mred\u2190[0m osc \u2190]2;title", row)
        self.assertTrue(all(c.shows(0x1F) for c in t.cells()[3][:60]))
        # Nothing was cleared or recoloured: the header is intact.
        self.assertTrue(t.text(0).startswith(HEADER[:30]))
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
