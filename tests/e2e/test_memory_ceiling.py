"""The ceiling on a document's memory, as the program has it: a document that would need more
than 1 GiB ends the load with the line memory failure and exit status 3, not by running the
machine out of memory."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import DRUSEL

LINE_MEMORY_FAILURE = b"Cannot allocate line memory, exiting.."


class MemoryCeilingTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="drusel-ceiling-")
        self.addCleanup(shutil.rmtree, self.folder)

    def dump(self, name, empty_lines):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(b"\n" * empty_lines)
        return subprocess.run([DRUSEL, "--dump", name], cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=240)

    def test_a_document_past_the_ceiling_fails_with_the_line_memory_failure(self):
        # Every empty line is a record of its own: 140 MB of them need more than 1 GiB,
        # though the file holds no node to show.
        done = self.dump("HUGE.DOC", 140_000_000)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertIn(LINE_MEMORY_FAILURE, done.stderr)
        self.assertEqual(done.stdout, b"")

    def test_a_document_below_the_ceiling_loads(self):
        done = self.dump("LARGE.DOC", 2_000_000)
        self.assertEqual((done.returncode, done.stderr), (0, b""))


if __name__ == "__main__":
    unittest.main()
