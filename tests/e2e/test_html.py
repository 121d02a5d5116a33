"""drusel --html DOC DIR as an author runs it: the guide and a document of hostile names are
exported, every page is read back (its text against --dump, every href against the files
in DIR), and a few pages are loaded by a real browser, headless chromium, whose DOM must
show the same. The browser part is skipped, with a message, when chromium is missing;
CI installs it. Set CHROMIUM to use another binary."""

import html.parser
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import DRUSEL, SOURCE_DIR

GUIDE = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return shutil.which(named)
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


CHROMIUM = find_chromium()


class Page(html.parser.HTMLParser):
    """What a reader sees of one page: its <title>, the title row (h1) and the text (pre)
    as text, every href, and the marked broken links with their titles."""

    def __init__(self, source, serialized_dom=False):
        super().__init__(convert_charrefs=True)
        self.title = self.h1 = self.pre = ""
        self.hrefs, self.broken, self.scripts = [], [], 0
        self._in = None
        self.feed(source)
        self.close()
        # A line break right after <pre> is not part of its text; a browser's DOM, written
        # out, no longer has it.
        if not serialized_dom and self.pre.startswith("\n"):
            self.pre = self.pre[1:]

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("title", "h1", "pre"):
            self._in = tag
        if tag == "script":
            self.scripts += 1
        if "href" in attrs:
            self.hrefs.append(attrs["href"])
        if "broken" in (attrs.get("class") or "").split():
            self.broken.append(attrs.get("title"))

    def handle_endtag(self, tag):
        if tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in:
            setattr(self, self._in, getattr(self, self._in) + data)

    def shown(self):
        return self.h1 + "\n" + self.pre


def node_names(document):
    """Node names in document order, each once (a later node of the same name has no page):
    the first word after "@node", cut to the 49 characters a name holds."""
    names = []
    for line in document.split(b"\n"):
        if line.startswith(b"@node"):
            words = line[5:].split()
            name = words[0][:49] if words else b""
            if name not in names:
                names.append(name)
    return names


LONG_NODE = b"".join(b"line %d of a node longer than one page\n" % i for i in range(300))

HOSTILE = (
    b"@toc Contents\n"
    b"@node Main \"Hostile <names> & 'quotes'\"\n"
    b"Out: @{\"up\" link ..} @{\"slash\" link /etc/passwd} @{\"ctl\" link a\x01b}\n"
    b"Tildes: @{\"49\" link " + b"~" * 49 + b"} @{\"lost\" link Nowhere<&>}\n"
    b"Case: @{\"main\" link main} @{\"MAIN\" link MAIN} @{\"index\" link index} "
    b"@{\"con\" link con} @{\"long\" link Long}\n"
    b"Text <b>&amp;</b> \"q\" 'a' \x01\x1b\x07\x7f \x82\xc9\xcd\xbb @{b}green@{u}\n"
    b"@endnode\n"
    b"@node ..\nup\n@endnode\n"
    b"@node /etc/passwd\nslash\n@endnode\n"
    b"@node a\x01b\ncontrol\n@endnode\n"
    b"@node " + b"~" * 49 + b"\ntildes\n@endnode\n"
    b"@node main\nlower\n@endnode\n"
    b"@node MAIN\nupper\n@endnode\n"
    b"@node index\nnot the way in\n@endnode\n"
    b"@node con\na device name elsewhere\n@endnode\n"
    b"@node Main \"A second Main\"\nnever shown\n@endnode\n"
    b"@node Contents\n\nthe first line is empty, and no @endnode follows\n"
    b"@node Long\n" + LONG_NODE + b"@endnode\n")


class HtmlExportTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="drusel-html-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.env = dict(os.environ)
        for name in ("LC_ALL", "LC_CTYPE", "LANG"):
            self.env.pop(name, None)
        self.env["LC_ALL"] = "C.UTF-8"

    def drusel(self, *args):
        return subprocess.run([DRUSEL, *args], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)

    def export(self, document_path, name):
        out = os.path.join(self.root, name)
        done = self.drusel("--html", document_path, out)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        return out

    def check_export(self, document_path, out):
        """Every node's page shows what --dump prints for it, every href names a file of
        the export, and the export holds nothing else. Returns the pages by node name."""
        with open(document_path, "rb") as f:
            names = node_names(f.read())
        with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
            index = Page(f.read())
        files = set(os.listdir(out))
        # The way in: Main first when there is one, then every page in document order.
        page_of = dict(zip(names, index.hrefs[-len(names):]))
        self.assertEqual(files, {"index.html", "drusel.css", *page_of.values()})
        pages = {}
        for name, file in page_of.items():
            with self.subTest(node=name):
                with open(os.path.join(out, file), encoding="utf-8") as f:
                    page = Page(f.read())
                dump = self.drusel("--dump", document_path, name)
                self.assertEqual(dump.returncode, 0, dump.stderr)
                self.assertEqual(page.shown(), dump.stdout.decode("utf-8"))
                self.assertEqual(page.scripts, 0)
                for href in page.hrefs:
                    self.assertIn(href, files)
                pages[name] = (file, page)
        for href in index.hrefs:
            self.assertIn(href, files)
        if b"Main" in page_of:
            self.assertEqual(index.hrefs[-len(names) - 1], page_of[b"Main"])
        return pages

    def browser_dom(self, path):
        profile = tempfile.mkdtemp(prefix="chromium-", dir=self.root)
        command = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # chromium refuses to run its sandbox as root
        command += ["--dump-dom", "file://" + os.path.abspath(path)]
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        return Page(done.stdout.decode("utf-8"), serialized_dom=True)

    def test_guide(self):
        out = self.export(GUIDE, "guide")
        pages = self.check_export(GUIDE, out)
        main_file, main = pages[b"Main"]
        self.assertEqual(main.title, "Welcome to drusel")
        self.assertEqual(main.broken, [])
        if CHROMIUM is None:
            self.skipTest("chromium is not installed: the pages were not loaded in a browser")
        for path, page in ((os.path.join(out, main_file), main),
                           (os.path.join(out, "index.html"), None)):
            with self.subTest(page=path):
                seen = self.browser_dom(path)
                if page is None:
                    with open(path, encoding="utf-8") as f:
                        page = Page(f.read())
                self.assertEqual((seen.title, seen.shown(), seen.hrefs),
                                 (page.title, page.shown(), page.hrefs))

    def test_hostile_names(self):
        document = os.path.join(self.root, "HOSTILE.DOC")
        with open(document, "wb") as f:
            f.write(HOSTILE)
        out = self.export(document, "out")
        # Nothing is written beside the folder, whatever a name holds.
        self.assertEqual(sorted(os.listdir(self.root)), ["HOSTILE.DOC", "out"])
        pages = self.check_export(document, out)
        self.assertEqual(len(pages), 11)  # the second Main has no page of its own

        main_file, main = pages[b"Main"]
        self.assertEqual(main.title, "Hostile <names> & 'quotes'")
        self.assertEqual(main.broken, ['No node is named "Nowhere<&>"'])
        # Links reach the page of the node they name, case and all.
        for name in (b"..", b"/etc/passwd", b"a\x01b", b"~" * 49, b"main", b"MAIN", b"index",
                     b"con", b"Long"):
            self.assertIn(pages[name][0], main.hrefs)
        self.assertIn("Text <b>&amp;</b> \"q\" 'a' \u263a\u2190\u2022\u2302 \u00e9\u2554\u2550\u2557 green",
                      main.pre)
        self.assertEqual(len(pages[b"Long"][1].pre.splitlines()), 300)

        if CHROMIUM is None:
            self.skipTest("chromium is not installed: the pages were not loaded in a browser")
        for name in (b"Main", b"Contents"):
            with self.subTest(node=name):
                file, page = pages[name]
                seen = self.browser_dom(os.path.join(out, file))
                self.assertEqual((seen.title, seen.shown(), seen.hrefs, seen.broken),
                                 (page.title, page.shown(), page.hrefs, page.broken))

    def test_an_interrupted_export_leaves_only_whole_pages(self):
        document = os.path.join(self.root, "BIG.DOC")
        with open(document, "wb") as f:
            for node in range(417):
                f.write(b"@node N%d\n" % node)
                f.write(b"".join(b"line %d of node %d, @{b}in colour@{u} and plain\n" % (i, node)
                                 for i in range(70)))
                f.write(b"@endnode\n")
        out = os.path.join(self.root, "out")
        program = subprocess.Popen([DRUSEL, "--html", document, out], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # As soon as the first page stands, the export is stopped.
        deadline = time.monotonic() + 60
        while program.poll() is None and time.monotonic() < deadline:
            if os.path.isdir(out) and any(name.endswith(".html") for name in os.listdir(out)):
                program.send_signal(signal.SIGTERM)
                break
            time.sleep(0.001)
        status = program.wait(timeout=60)
        files = os.listdir(out)
        self.assertIn(status, (-signal.SIGTERM, 0))
        if status != 0:
            self.assertNotIn("index.html", files)  # the way in is written last
        self.assertEqual([name for name in files if name.startswith(".")], [])
        for name in files:
            with open(os.path.join(out, name), "rb") as f:
                content = f.read()
            self.assertTrue(content.endswith(b"</html>\n") or name == "drusel.css", name)

    def test_usage_and_failures(self):
        for args in (("--html",), ("--html", GUIDE), ("--html", GUIDE, "a", "b")):
            with self.subTest(args=args):
                done = self.drusel(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr, b"drusel: usage: drusel --html DOCUMENT DIR "
                                              b"(drusel --help tells more)\n")
        self.assertIn(b"\n       drusel --html DOCUMENT DIR\n", self.drusel("--help").stdout)
        missing = os.path.join(self.root, "NONE.DOC")
        done = self.drusel("--html", missing, os.path.join(self.root, "out"))
        self.assertEqual((done.returncode, done.stderr),
                         (2, b"drusel: cannot open " + missing.encode() + b"\n"))
        self.assertEqual(os.listdir(self.root), [])


if __name__ == "__main__":
    unittest.main()
