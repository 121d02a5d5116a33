"""The author's modes as a user runs them: drusel --check, --dump, --help and --version, as
plain subprocesses with pipes for their output and no terminal at all."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from harness import DRUSEL, SOURCE_DIR, WORKED_EXAMPLE
from hardening_support import plain_program

WELCOME_PAGE = " " * 36 + "Welcome\nPress Enter on the help.\n"
HELP_PAGE = " " * 38 + "Help\nHelp text.\n"


class AuthorModesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="drusel-modes-")
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(content.encode("latin-1") if isinstance(content, str) else content)
        return path

    def environment(self, locale):
        env = dict(os.environ)
        for name in ("LC_ALL", "LC_CTYPE", "LANG"):
            env.pop(name, None)
        env["LC_ALL"] = locale
        return env

    def run_drusel(self, *args, locale="C.UTF-8"):
        # No terminal: standard input is empty, the outputs are pipes.
        return subprocess.run([DRUSEL, *args], cwd=self.folder, env=self.environment(locale),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    def test_check_clean_document(self):
        self.write("CLEAN.DOC", WORKED_EXAMPLE)
        done = self.run_drusel("--check", "CLEAN.DOC")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))

    def test_check_prints_each_finding_in_file_order(self):
        self.write("BAD.DOC",
                   "Intro\n"
                   "@node Main\n"
                   "See @{\"it\" link Hlep} and @{b}@{u}here.\n"
                   "@Node Other\n"
                   "@node Lost\n"
                   "x\n")
        done = self.run_drusel("--check", "BAD.DOC")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"")
        self.assertEqual(done.stdout.decode().splitlines(), [
            "BAD.DOC:1: text outside every node: it is never shown",
            "BAD.DOC:2: node \"Main\" has no \"@endnode\" before the next \"@node\" (line 5)",
            "BAD.DOC:3: markup \"@{u}\" directly follows another markup and is shown as text: "
            "put a character between them",
            "BAD.DOC:3: link \"it\" leads to \"Hlep\", but no node is named \"Hlep\"",
            "BAD.DOC:4: \"@Node\" is shown as text: a directive is written in lower case "
            "(\"@node\") at the very start of the line",
            "BAD.DOC:5: node \"Lost\" has no \"@endnode\" before the end of the file",
            "BAD.DOC:5: node \"Lost\" is not reached from \"Main\": no link, \"@toc\" or "
            "\"@index\" leads to it",
        ])

    def test_check_and_dump_of_a_file_that_cannot_be_opened(self):
        for mode in ("--check", "--dump"):
            with self.subTest(mode=mode):
                done = self.run_drusel(mode, "NONE.DOC")
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr,
                                 b"drusel: cannot open NONE.DOC: No such file or directory\n")
        # A folder given as the document says so, in each mode.
        os.mkdir(os.path.join(self.folder, "FOLDER.DOC"))
        for args in (["--check", "FOLDER.DOC"], ["--dump", "FOLDER.DOC"],
                     ["--html", "FOLDER.DOC", "out"]):
            with self.subTest(args=args):
                done = self.run_drusel(*args)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (2, b"", b"drusel: cannot open FOLDER.DOC: Is a directory\n"))

    def test_the_guide_checks_clean(self):
        guide = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")
        done = self.run_drusel("--check", guide)
        self.assertEqual(done.stdout.decode(), "")
        self.assertEqual(done.returncode, 0)

    def test_dump_worked_example(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE)
        done = self.run_drusel("--dump", "DRUSEL.DOC")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout.decode(), WELCOME_PAGE + "\n" + HELP_PAGE)

        done = self.run_drusel("--dump", "DRUSEL.DOC", "Help")
        self.assertEqual((done.returncode, done.stdout.decode()), (0, HELP_PAGE))

    def test_dump_of_a_node_that_no_node_bears(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE)
        done = self.run_drusel("--dump", "DRUSEL.DOC", "main")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr, b"drusel: DRUSEL.DOC: no node is named \"main\"\n")

    def test_dump_shows_code_page_437_by_the_locale(self):
        # An up arrow, e acute, a box corner, an escape byte and a bell.
        self.write("CP.DOC", b"@node Main\nA\x18\x82\xc9\x1b\x07\n@endnode\n")
        utf8 = self.run_drusel("--dump", "CP.DOC", locale="C.UTF-8")
        self.assertEqual(utf8.returncode, 0)
        self.assertEqual(utf8.stdout.decode("utf-8").splitlines()[1],
                         "A\u2191\u00e9\u2554\u2190\u2022")
        ascii_ = self.run_drusel("--dump", "CP.DOC", locale="C")
        self.assertEqual(ascii_.returncode, 0)
        line = ascii_.stdout.splitlines()[1]
        self.assertEqual(len(line), 6)
        self.assertTrue(all(0x20 <= b <= 0x7E for b in ascii_.stdout if b != 0x0A),
                        ascii_.stdout)

    def test_help(self):
        done = self.run_drusel("--help")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        text = done.stdout.decode()
        for part in ("drusel --check DOCUMENT", "drusel --dump DOCUMENT [NODE]", "Keys:",
                     "Exit codes:"):
            self.assertIn(part, text)

    def test_h_is_help(self):
        self.assertEqual(self.run_drusel("-h").stdout, self.run_drusel("--help").stdout)
        self.assertEqual(self.run_drusel("-h").returncode, 0)

    def test_usage_errors_name_the_form_of_their_mode(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE)
        help_text = self.run_drusel("--help").stdout.decode()
        for args, form in ((["--check"], "--check DOCUMENT"),
                           (["--check", "DRUSEL.DOC", "Main"], "--check DOCUMENT"),
                           (["--dump"], "--dump DOCUMENT [NODE]"),
                           (["--dump", "DRUSEL.DOC", "Main", "x"], "--dump DOCUMENT [NODE]"),
                           # The option without the document and the folder is no document.
                           (["--html", "--lang", "de"], "--html [--lang CODE] DOCUMENT DIR"),
                           (["--html", "--lang=de", "DRUSEL.DOC"],
                            "--html [--lang CODE] DOCUMENT DIR"),
                           (["--nodes"], "--nodes DOCUMENT"),
                           (["--nodes", "DRUSEL.DOC", "Main"], "--nodes DOCUMENT")):
            with self.subTest(args=args):
                done = self.run_drusel(*args)
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertEqual(done.stderr.decode(),
                                 "drusel: usage: drusel %s (drusel --help tells more)\n" % form)
                self.assertIn("drusel %s\n" % form, help_text)

    def test_nodes_lists_every_name_once(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE + "@node Main\n@endnode\n@node Caf\x82\n@endnode\n")
        cases = [("C.UTF-8", "Main\nHelp\nCaf\u00e9\n"), ("C", "Main\nHelp\nCafe\n")]
        for locale, listed in cases:
            with self.subTest(locale=locale):
                done = self.run_drusel("--nodes", "DRUSEL.DOC", locale=locale)
                self.assertEqual((done.returncode, done.stdout.decode(), done.stderr),
                                 (0, listed, b""))
        done = self.run_drusel("--nodes", "MISSING.DOC")
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (2, b"", b"drusel: cannot open MISSING.DOC: No such file or directory\n"))

    def test_a_long_language_or_node_name_is_echoed_by_its_first_forty_characters(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE)
        cases = [
            (["--html", "--lang", "x" * 10240, "DRUSEL.DOC", "out"], 2,
             "drusel: --lang %s...: not a language tag" % ("x" * 40)),
            (["--dump", "DRUSEL.DOC", "n" * 5000], 1,
             "drusel: DRUSEL.DOC: no node is named \"%s...\"" % ("n" * 40)),
        ]
        for args, code, message in cases:
            with self.subTest(args=args[:2]):
                done = self.run_drusel(*args)
                self.assertEqual(done.returncode, code)
                self.assertTrue(done.stderr.decode().startswith(message), done.stderr[:200])
                self.assertLess(len(done.stderr), 200)

    def test_version(self):
        done = self.run_drusel("--version")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertRegex(done.stdout.decode(), r"\Adrusel [0-9]+\.[0-9]+\.[0-9]+\n\Z")

    def test_output_that_cannot_be_written(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE)
        self.write("BAD.DOC", "Intro\n@node Main\n@endnode\n")
        for args in (["--dump", "DRUSEL.DOC"], ["--check", "BAD.DOC"], ["--help"], ["--version"]):
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    done = subprocess.run([DRUSEL, *args], cwd=self.folder,
                                          env=self.environment("C.UTF-8"),
                                          stdin=subprocess.DEVNULL, stdout=full,
                                          stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr,
                                 b"drusel: cannot write the output: No space left on device\n")

    def test_output_errors_always_name_their_reason(self):
        # Output long enough that a write fails before the last flush, and output past a
        # file-size limit, which would otherwise end the program by SIGXFSZ.
        self.write("LONG.DOC", "".join("@node N%d\n%s@endnode\n" % (i, "text line\n" * 100)
                                       for i in range(400)))
        self.write("OUTSIDE.DOC", "x\n" * 20000)
        for args in (["--dump", "LONG.DOC"], ["--check", "OUTSIDE.DOC"]):
            with self.subTest(args=args, output="/dev/full"):
                with open("/dev/full", "wb") as full:
                    done = subprocess.run([DRUSEL, *args], cwd=self.folder,
                                          env=self.environment("C.UTF-8"),
                                          stdin=subprocess.DEVNULL, stdout=full,
                                          stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((done.returncode, done.stderr),
                                 (2, b"drusel: cannot write the output: No space left on device\n"))
            with self.subTest(args=args, output="a file under a size limit"):
                done = subprocess.run(["/bin/sh", "-c", 'ulimit -f 8 && exec "$0" "$@" > out.txt',
                                       DRUSEL, *args], cwd=self.folder,
                                      env=self.environment("C.UTF-8"), stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr),
                                 (2, b"drusel: cannot write the output: File too large\n"))

    def test_a_document_declared_utf8_reads_as_the_browser_shows_it(self):
        self.write("UTF8.DOC",
                   "@remark -*- coding: utf-8 -*-\n"
                   "@node Main \u201cCaf\u00e9\u201d\n"
                   "Caf\u00e9 \u2014 \u03b1\u2192\u03c9\u2026 \U0001F600\n"
                   "@endnode\n".encode("utf-8"))
        done = self.run_drusel("--dump", "UTF8.DOC")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout.decode("utf-8"),
                         # The curly quotes became the title's quotes.
                         " " * 38 + "Caf\u00e9\nCaf\u00e9 - \u03b1\u2192?... ?\n")
        done = self.run_drusel("--check", "UTF8.DOC")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout.decode("utf-8").splitlines(), [
            "UTF8.DOC:2: \u201c (U+201C) is not in code page 437: it is read as '\"' "
            "(and 1 more on this line)",
            "UTF8.DOC:3: \u2014 (U+2014) is not in code page 437: it is read as \"-\" "
            "(and 3 more on this line)",
        ])
        # The web page shows the same text.
        done = self.run_drusel("--html", "UTF8.DOC", "pages")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        with open(os.path.join(self.folder, "pages", "n_~~Main.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn("Caf\u00e9 - \u03b1\u2192?... ?", page)
        # Outside a UTF-8 locale the character itself is a "?"; its number says which it is.
        done = self.run_drusel("--check", "UTF8.DOC", locale="C")
        self.assertTrue(done.stdout.startswith(b"UTF8.DOC:2: ? (U+201C) is not"), done.stdout)

    def test_an_unknown_option_is_a_usage_error(self):
        self.write("-n", WORKED_EXAMPLE)
        for args in (["-x"], ["--chek", "DRUSEL.DOC"], ["-", "Main", "0", "10"]):
            with self.subTest(args=args):
                done = self.run_drusel(*args)
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertEqual(done.stderr.decode(),
                                 "drusel: usage: drusel [DOCUMENT] (\"%s\" is no option and names "
                                 "no file; drusel --help tells more)\n" % args[0])
        # A file that bears the name is a document to browse: here no terminal is there.
        done = self.run_drusel("-n")
        self.assertEqual(done.returncode, 1)
        self.assertNotIn(b"usage", done.stderr)

    def test_a_reader_that_stops_reading_ends_the_output_quietly(self):
        # More than a pipe holds, so that writes are still to come when the reader goes.
        self.write("LONG.DOC", "".join("@node N%d\n%s@endnode\n" % (i, "text line\n" * 100)
                                       for i in range(400)))
        for ignored in (False, True):
            with self.subTest(broken_pipe_signal="ignored" if ignored else "default"):
                process = subprocess.Popen(
                    [DRUSEL, "--dump", "LONG.DOC"], cwd=self.folder,
                    env=self.environment("C.UTF-8"), stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                    if ignored else None)
                self.assertEqual(process.stdout.readline().strip(), b"N0")
                process.stdout.close()
                error = process.stderr.read()
                process.stderr.close()
                code = process.wait(timeout=60)
                self.assertEqual(error, b"")
                self.assertEqual(code, 128 + signal.SIGPIPE if ignored else -signal.SIGPIPE)

    def test_memory_that_runs_out_reaching_the_program_entry(self):
        # A finding on each of two million lines: the list of findings cannot be held.
        self.write("OUTSIDE.DOC", "x\n" * 2000000)
        done = subprocess.run(["/bin/sh", "-c", 'ulimit -v 60000 && exec "$0" --check OUTSIDE.DOC',
                               plain_program()], cwd=self.folder,
                              env=self.environment("C.UTF-8"), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 3)
        self.assertTrue(done.stderr.endswith(b"drusel: out of memory\n"), done.stderr[-200:])

    def test_names_are_echoed_without_controls(self):
        self.write("DRUSEL.DOC", WORKED_EXAMPLE)
        cases = [
            # (locale, arguments, what standard error says)
            ("C.UTF-8", ["--dump", b"NONE\x9b2J.DOC"],
             b"drusel: cannot open NONE?2J.DOC: No such file or directory\n"),
            ("C.UTF-8", ["--check", b"\xc2\x9b2J\xc3\xa9.DOC"],
             b"drusel: cannot open ?2J\xc3\xa9.DOC: No such file or directory\n"),
            ("C", ["--check", b"\xc3\xa9.DOC"],
             b"drusel: cannot open ??.DOC: No such file or directory\n"),
            ("C.UTF-8", ["--dump", "DRUSEL.DOC", b"\xc2\x85\xff"],
             b"drusel: DRUSEL.DOC: no node is named \"??\"\n"),
        ]
        for locale, args, message in cases:
            with self.subTest(locale=locale, args=args):
                done = self.run_drusel(*args, locale=locale)
                self.assertEqual(done.stderr, message)

    def test_modes_only_by_an_exact_first_argument(self):
        # A document may be named like a mode; written as a path it is a document to browse,
        # which needs a terminal, so here the browser refuses and no mode runs.
        self.write("--check", WORKED_EXAMPLE)
        done = self.run_drusel("./--check")
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(done.stdout, b"")
        self.assertTrue(done.stderr.startswith(b"drusel: "), done.stderr)
        self.assertNotIn(b"cannot open", done.stderr)


if __name__ == "__main__":
    unittest.main()
