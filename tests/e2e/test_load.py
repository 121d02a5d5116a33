"""Loading as the terminal sees it: a document that loads at once shows its first page as the
first thing drawn, with no progress frame before it, while a slow load shows its progress
first; and a document truncated and rewritten over and over while it is shown and reloaded
(DRUSEL_OPTIONS=watch) never ends the program nor puts on the page a character that the file
never held at that place."""

import os
import pty
import random
import select
import shutil
import signal
import struct
import tempfile
import termios
import fcntl
import time
import unittest

from harness import DRUSEL, Terminal, require_tmux

LAST_ROW = "lastrowofthefirstpage"


def first_page_document(lines):
    """Main: 21 short lines, then the page's last text row, then lines up to `lines`."""
    text = ['@node Main "The first page"']
    text += ["Line %d of the first page." % i for i in range(1, 22)]
    text.append(LAST_ROW)
    text += ["more text on line %d" % i for i in range(lines)]
    text.append("@endnode")
    return "\n".join(text) + "\n"


def output_until(path, marker, timeout=20.0):
    """Every byte the program writes to an 80x25 pseudo-terminal until marker has come out."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update({"TERM": "xterm", "LC_ALL": "C.UTF-8"})
        os.environ.pop("DRUSEL_OPTIONS", None)
        os.execv(os.path.abspath(DRUSEL), [DRUSEL, path])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    deadline = time.monotonic() + timeout
    try:
        while marker not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    seen += os.read(fd, 65536)
                except OSError:
                    break
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
    return seen


class FirstFrameTest(unittest.TestCase):
    def test_progress_goes_out_only_for_a_load_that_takes_a_moment(self):
        folder = tempfile.mkdtemp(prefix="drusel-load-")
        self.addCleanup(shutil.rmtree, folder, True)
        # (name, lines, hole of NUL bytes behind them, progress shown)
        cases = [("quick.doc", 3000, 0, False),
                 ("slow.doc", 3000, 2 << 30, True)]
        for name, lines, hole, progress in cases:
            with self.subTest(name):
                path = os.path.join(folder, name)
                with open(path, "w") as f:
                    f.write(first_page_document(lines))
                if hole:
                    os.truncate(path, os.path.getsize(path) + hole)
                seen = output_until(path, LAST_ROW.encode())
                self.assertIn(LAST_ROW.encode(), seen, "no first page")
                page = seen.index(b"The first page")
                if progress:
                    self.assertIn(b"Lines read:", seen[:page])
                else:
                    self.assertNotIn(b"Lines read", seen)


# Two versions of one document with the same bytes in the same places, but for the word on
# every line, so that whatever a reload catches of either, every character of the page
# stands in one of them at that place.
WORDS = ("alpha", "bravo")
MAIN_LINES = 200000  # about 4 MB: a reload takes long enough to be caught by a change


def version(word):
    lines = ['@node Main "Two versions"']
    lines += ["%s row %06d of the page" % (word, i) for i in range(MAIN_LINES)]
    lines.append("@endnode")
    return "\n".join(lines) + "\n"


class TruncatedWhileShownTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def assert_page_from_the_file(self, t, versions):
        rows = t.screen_text()
        for row in range(3, 24):
            shown = rows[row]
            held = [v[row - 3] for v in versions]
            for column, character in enumerate(shown):
                if character == " ":
                    continue  # a line cut short, or the rows after a shortened node
                self.assertIn(character, [h[column] for h in held if column < len(h)],
                              "row %d: %r, the file held %r" % (row, shown, held))

    def test_truncated_and_rewritten_while_reloaded(self):
        texts = [version(w) for w in WORDS]
        page_lines = [[line for line in text.split("\n")[1:22]] for text in texts]
        t = Terminal(self)
        path = t.write("DRUSEL.DOC", texts[0])
        t.start(env={"DRUSEL_OPTIONS": "watch"})
        t.wait_for_header()
        t.wait_for_text(3, "alpha row 000000")
        pid = t.pid()
        rng = random.Random(30)
        for step in range(40):
            text = texts[step % 2].encode()
            kind = step % 4
            if kind == 0:  # cut anywhere, then written in place from the start
                os.truncate(path, rng.randrange(len(text)))
                with open(path, "r+b") as f:
                    f.write(text)
            elif kind == 1:  # emptied and written again
                with open(path, "wb") as f:
                    f.write(text[:len(text) // 2])
                    f.flush()
                    time.sleep(rng.random() * 0.02)
                    f.write(text[len(text) // 2:])
            elif kind == 2:  # cut to nothing, left so for a moment
                os.truncate(path, 0)
                time.sleep(rng.random() * 0.05)
                with open(path, "r+b") as f:
                    f.write(text)
            else:  # written over in place, then cut short and mended
                with open(path, "r+b") as f:
                    f.write(text)
                os.truncate(path, rng.randrange(len(text) // 2, len(text)))
                time.sleep(rng.random() * 0.02)
                with open(path, "r+b") as f:
                    f.write(text)
            time.sleep(rng.random() * 0.05)
            self.assertIsNotNone(t.pid(), "the program ended at step %d" % step)
            self.assert_page_from_the_file(t, page_lines)
        # The last version written is the one shown once the reloads settle.
        t.wait_for_text(3, "bravo row 000000", timeout=15)
        self.assert_page_from_the_file(t, page_lines)
        self.assertEqual(t.pid(), pid)
        t.send("Escape")
        t.assert_given_back(0)


if __name__ == "__main__":
    unittest.main()
