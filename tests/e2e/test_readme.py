"""The README shows what the program does now: its sample document checks clean, its picture
of the page is the guide's first page as --dump prints it under the header row, and it names
every package that .ci/run installs for make test."""

import os
import re
import subprocess
import tempfile
import unittest

from harness import DRUSEL, HEADER, SOURCE_DIR


def read(*parts):
    with open(os.path.join(SOURCE_DIR, *parts), encoding="utf-8") as f:
        return f.read()


def run_drusel(*args):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run([DRUSEL, *args], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)


def code_block(text, after):
    """The first ``` block after the line that starts with `after`."""
    start = text.index("```\n", text.index(after)) + 4
    return text[start:text.index("```\n", start)]


class ReadmeTest(unittest.TestCase):
    def setUp(self):
        self.readme = read("README.md")

    def test_the_sample_document_checks_clean(self):
        sample = code_block(self.readme, "## Writing documents")
        self.assertIn("@node Main", sample)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "SAMPLE.DOC")
            with open(path, "w", encoding="ascii") as f:
                f.write(sample)
            done = run_drusel("--check", path)
        self.assertEqual((done.stdout.decode(), done.stderr.decode(), done.returncode),
                         ("", "", 0))

    def test_the_picture_is_the_guides_first_page(self):
        picture = code_block(self.readme, "# drusel").splitlines()
        done = run_drusel("--dump", os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC"), "Main")
        self.assertEqual(done.returncode, 0)
        page = done.stdout.decode("utf-8").splitlines()
        # The header row, the title row, the blank separator, then the node's lines.
        drawn = [HEADER, page[0], ""] + page[1:]
        self.assertEqual(picture, [row.rstrip() for row in drawn])

    def test_it_names_every_package_that_ci_installs(self):
        packages = re.findall(r"need\+=\(([^)]*)\)", read(".ci", "run"))
        names = [name for group in packages for name in group.split()]
        self.assertGreater(len(names), 5, names)
        for name in names:
            self.assertIn(name, self.readme, name)


if __name__ == "__main__":
    unittest.main()
