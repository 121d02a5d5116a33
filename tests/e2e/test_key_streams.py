"""Key streams that try the decoder on a real terminal: a lone ESC, cursor keys whole, split
and delayed, ESC ESC, 8-bit CSI, unknown and endless sequences, paste markers nobody asked
for, invalid UTF-8, and 10,000 keys in one write against the same keys one per write."""

import os
import random
import signal
import threading
import time
import unittest

from harness import DRUSEL, Terminal, require_tmux
from hardening_support import OwnPty

# Main: forty lines with links on lines 0, 2 and 4, so that Down and Up move the highlight
# and then scroll; Help and Index to follow links to and come back from.
DOCUMENT = (
    "@toc Main\n@index Index\n"
    "@node Main \"Main\"\n"
    "first @{\"help\" link Help}\n"
    "line 1\n"
    "second @{\"index\" link Index}\n"
    "line 3\n"
    "third @{\"main\" link Main}\n"
    + "".join("line %d\n" % i for i in range(5, 40)) +
    "@endnode\n"
    "@node Help \"Help\"\n"
    + "".join("help line %d @{\"back\" link Main}\n" % i for i in range(30)) +
    "@endnode\n"
    "@node Index \"Index\"\n@{\"Main\" link Main} @{\"Help\" link Help}\n@endnode\n")

ESCAPE_WAIT = 0.025
ESCAPE_MARGIN = 0.050


def selection(t):
    """The top text row and the highlighted text: what the keys of these tests change."""
    rows = t.cells()
    selected = "".join(c.ch for row in rows[3:] for c in row if c.shows(0x4F)).strip()
    return "".join(c.ch for c in rows[3]).rstrip(), selected


class KeyStreamTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.t = Terminal(self)
        self.t.write("DRUSEL.DOC", DOCUMENT)
        self.t.start()
        self.t.wait_for_header()

    def settle(self):
        """The state once the screen has stopped changing."""
        last, since = None, time.monotonic()
        while time.monotonic() - since < 0.15:
            now = selection(self.t)
            if now != last:
                last, since = now, time.monotonic()
            time.sleep(0.02)
        return last

    def assert_running(self):
        self.assertFalse(os.path.exists(self.t.exit_file), "the program ended")
        self.assertTrue(self.t.cursor()["alternate"])

    def assert_next_key_works(self):
        """Down after the stream still moves the highlight: nothing was left half read."""
        before = self.settle()
        self.t.send("Down")
        self.t.wait_for(lambda: selection(self.t) != before, what="Down to act")

    def test_cursor_up_whole_byte_by_byte_and_with_a_gap(self):
        t = self.t
        t.send("Down")
        down = self.settle()
        t.send("Up")
        up = self.settle()
        self.assertNotEqual(down, up)
        deliveries = {
            "whole": [b"\x1b[A"],
            "a byte each 5 ms": [b"\x1b", b"[", b"A"],
            "a 300 ms gap": [b"\x1b[", b"A"],
        }
        for name, pieces in deliveries.items():
            with self.subTest(name):
                t.send("Down")
                self.assertEqual(self.settle(), down)
                t.send_bytes_paced(pieces, 0.3 if name == "a 300 ms gap" else 0.005)
                self.assertEqual(self.settle(), up)
                self.assert_running()

    def test_streams_that_are_no_command(self):
        streams = {
            "ESC ESC [ A (Alt-Up)": b"\x1b\x1b[A",
            "8-bit CSI": b"\x9bA",
            "CSI 9999 ~": b"\x1b[9999~",
            "paste markers": b"\x1b[200~\x1b[201~",
            "invalid UTF-8": b"\xc3\x28\xff\xfe\xa0\xe2\x82",
            "an unfinished CSI": b"\x1b[1;5",
        }
        t = self.t
        for name, data in streams.items():
            with self.subTest(name):
                before = self.settle()
                t.send_bytes(data)
                self.assertEqual(self.settle(), before)
                self.assert_running()
                self.assert_next_key_works()

    def test_keypad_digits_act_as_the_cursor_keys(self):
        # tmux sends the keypad's own keys (ESC O r for 2) only when the program asked for them.
        t = self.t
        first = self.settle()
        t.send("Down")
        down = self.settle()
        t.send("Up")
        self.assertEqual(self.settle(), first)
        t.send("KP2")
        self.assertEqual(self.settle(), down)
        t.send("KP8")
        self.assertEqual(self.settle(), first)
        self.assert_running()

    def test_two_escapes_in_one_write_quit(self):
        self.t.send_bytes(b"\x1b\x1b")
        self.t.assert_given_back(0)

    def test_a_csi_of_ten_thousand_parameter_bytes(self):
        t = self.t
        before = self.settle()
        path = t.write(".long-csi", b"\x1b[" + b"1;" * 5000 + b"A")
        t.tmux("load-buffer", path)
        t.tmux("paste-buffer", "-d", "-r", "-t", "0")
        self.assertEqual(self.settle(), before)
        self.assert_running()
        self.assert_next_key_works()


# A piece of the header that no colour change interrupts.
FIRST_PAGE = b"Drusel Software Hypertext"
# What the program sends when it gives the whole screen back.
LEAVE_ALTERNATE = b"\x1b[?1049l"

# The keys of the long run, as the terminal sends them.
KEYS = [b"\x1b[B", b"\x1b[A", b"\x1b[6~", b"\x1b[5~", b"\x1b[H", b"\x1b[F", b"\r", b"\x1b[C",
        b"\x1b[D", b"i", b"c", b"x", b"\x1bOB", b"\x1b[1;5A"]


class OwnTerminalTest(unittest.TestCase):
    """Streams timed or compared byte for byte, on a terminal of the test's own: the program's
    output is read as it comes, with no multiplexer in between."""

    def start(self):
        """Starts the program on the document; returns its pty and the output read so far,
        which grows as a reader thread takes more, once the first page is there."""
        folder = Terminal(self).dir
        with open(os.path.join(folder, "DRUSEL.DOC"), "w") as f:
            f.write(DOCUMENT)
        pty = OwnPty(self, os.path.abspath(DRUSEL), [], folder)
        output = bytearray()
        done = threading.Event()

        def read():
            while not done.is_set():
                chunk = pty.read_some(timeout=0.01)
                if chunk is None:
                    break
                output.extend(chunk)

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        self.addCleanup(reader.join)
        self.addCleanup(done.set)
        deadline = time.monotonic() + 10
        while FIRST_PAGE not in bytes(output) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertIn(FIRST_PAGE, bytes(output), "no first page")
        return pty, output

    def test_a_lone_escape_ends_within_the_wait(self):
        pty, output = self.start()
        self.wait_idle(pty, output)
        start = time.monotonic()
        pty.write(b"\x1b")
        while LEAVE_ALTERNATE not in bytes(output) and time.monotonic() - start < 2:
            time.sleep(0.001)
        took = time.monotonic() - start
        self.assertLess(took, ESCAPE_WAIT + ESCAPE_MARGIN, "%.0f ms" % (took * 1000))
        self.assertEqual(pty.process.wait(timeout=5), 0)

    def run_keys(self, keys, one_write):
        pty, output = self.start()
        if one_write:
            pty.write(b"".join(keys))
        else:
            for k in keys:
                pty.write(k)
                time.sleep(0.0005)
        self.wait_idle(pty, output)
        os.kill(pty.pid, signal.SIGWINCH)
        self.wait_idle(pty, output)
        # The whole redraw starts by clearing the screen.
        frame = bytes(output[output.rfind(b"\x1b[2J"):])
        self.assertIsNone(pty.process.poll(), "the program ended")
        pty.write(b"\x1b")
        self.assertEqual(pty.process.wait(timeout=5), 0)
        return frame

    @staticmethod
    def wait_idle(pty, output, quiet=0.3):
        """Waits until every key has been read and acted on and the frame has gone out: the
        program waits for input with nothing unread, and nothing more arrives for a while."""
        size, since = -1, time.monotonic()
        while time.monotonic() - since < quiet:
            if len(output) != size or not pty.waiting_for_input():
                size, since = len(output), time.monotonic()
            time.sleep(0.02)

    def test_ten_thousand_keys_in_one_write_give_the_page_of_one_key_per_write(self):
        """The same keys, once in one write and once one key per write. The final pages are
        compared as the bytes of a whole redraw (asked for with SIGWINCH), which depend only
        on what the grid holds."""
        rng = random.Random(7)
        keys = [rng.choice(KEYS) for _ in range(10000)]
        together = self.run_keys(keys, one_write=True)
        apart = self.run_keys(keys, one_write=False)
        self.assertIn(b"Drusel Software Hypertext", together)
        self.assertEqual(together, apart)


if __name__ == "__main__":
    unittest.main()
