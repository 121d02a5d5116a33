"""drusel --html DOC DIR as an author runs it: the guide and a document of hostile names are
exported, every file is read back (each page's text against --dump, every href and its
#fragment against the files and ids in DIR, every file through html5lib's strict parser),
and pages are loaded by a real browser, headless chromium, at a phone's width and a
desktop's: no sideways scroll, every line there, links underlined, the rows of links in
reading order, the line anchors and the word index's links working, screenshots taken. An
export interrupted by any ending signal or stopped by a file-size limit leaves no temporary
file. The browser part is skipped, with a message, when chromium is missing, and the strict
parse when html5lib is; CI installs both. Set CHROMIUM to use another binary."""

import html
import html.parser
import json
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from harness import DRUSEL, SOURCE_DIR

GUIDE = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")
OWN_PAGES = ("index.html", "drusel.css", "all_nodes.html", "single_page.html", ".nojekyll")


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
    as text, every href, the ids, the <link rel> of the head, the text of the first row of
    links and of "Linked from:", and the marked broken links with their titles."""

    def __init__(self, source):
        super().__init__(convert_charrefs=True)
        self.title = self.h1 = self.pre = self.nav = self.linked_from = ""
        self.hrefs, self.broken, self.ids, self.scripts = [], [], set(), 0
        self.start, self.listed = None, []  # the list of every node: Start, then the list
        self.rel = {}
        self._in = []
        self._navs = 0
        self.feed(source)
        self.close()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "nav":
            self._navs += 1
        if tag in ("title", "h1", "pre", "p", "li") or (tag == "nav" and self._navs == 1):
            self._in.append(tag)
        if tag == "script":
            self.scripts += 1
        if tag == "link" and attrs.get("rel") != "stylesheet":
            self.rel[attrs["rel"]] = attrs["href"]
        elif "href" in attrs:
            self.hrefs.append(attrs["href"])
            if self._in and self._in[-1] == "li":
                self.listed.append(attrs["href"])
            if self._in and self._in[-1] == "p" and self.start is None:
                self.start = attrs["href"]
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if "broken" in (attrs.get("class") or "").split():
            self.broken.append(attrs.get("title"))

    def handle_endtag(self, tag):
        if self._in and self._in[-1] == tag:
            self._in.pop()

    def handle_data(self, data):
        if not self._in:
            return
        where = self._in[-1]
        if where == "li":
            return
        if where == "p":
            if data.startswith("Linked from:") or self.linked_from:
                self.linked_from += data
        else:
            setattr(self, where, getattr(self, where) + data)

    def shown(self):
        return self.h1 + "\n" + self.pre


def read_page(out, name):
    with open(os.path.join(out, name), encoding="utf-8") as f:
        return Page(f.read())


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


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


LONG_NODE = b"".join(b"line %d of a node longer than one page\n" % i for i in range(300))

HOSTILE = (
    b"@toc Contents\n"
    b"@node Main \"Hostile <names> & 'quotes'\"\n"
    b"Out: @{\"up\" link ..} @{\"slash\" link /etc/passwd} @{\"ctl\" link a\x01b}\n"
    b"Tildes: @{\"49\" link " + b"~" * 49 + b"} @{\"lost\" link Nowhere<&>}\n"
    b"Case: @{\"main\" link main} @{\"MAIN\" link MAIN} @{\"index\" link index} "
    b"@{\"con\" link con} @{\"long\" link Long}\n"
    b"Text <b>&amp;</b> \"q\" 'a' \x01\x1b\x07\x7f \x82\xc9\xcd\xbb @{b}green@{u}\n"
    b"A row of eighty: " + b"\xcd" * 63 + b"\n"
    b"      indented by six, and long enough to wrap on a phone's narrow screen of text\n"
    b"@endnode\n"
    b"@node ..\nup\n@endnode\n"
    b"@node /etc/passwd\nslash\n@endnode\n"
    b"@node a\x01b\ncontrol\n@endnode\n"
    b"@node " + b"~" * 49 + b"\ntildes\n@endnode\n"
    b"@node main\nlower\n@endnode\n"
    b"@node MAIN\nupper\n@endnode\n"
    b"@node index\nnot the way in\n@endnode\n"
    b"@node con\na device name elsewhere\n@endnode\n"
    b"@node nodes\nthe name of the list of nodes, without its mark\n@endnode\n"
    b"@node all\nthe name of the single page, without its mark\n@endnode\n"
    b"@node Main \"A second Main\"\nnever shown\n@endnode\n"
    b"@node Contents\n\nthe first line is empty, and no @endnode follows\n"
    b"@node Long\n" + LONG_NODE + b"@endnode\n")

# Measures a page shown in a frame of the given size (the frame lets the width go below
# the browser window's least) once it has loaded and gone to its #fragment, and writes what
# it found into its own page, which --dump-dom prints.
HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>harness</title>
<style>body { margin: 0; } iframe { border: 0; display: block; }</style></head>
<body><iframe id="page" src="%(src)s" style="width: %(width)dpx; height: %(height)dpx"></iframe>
<script>
addEventListener('load', () => setTimeout(() => {
  const w = document.getElementById('page').contentWindow, d = w.document;
  const box = e => e.getBoundingClientRect();
  const unfilledRows = p => {
    const words = [], walk = d.createTreeWalker(p, NodeFilter.SHOW_TEXT);
    for (let n; (n = walk.nextNode());) {
      for (const m of n.data.matchAll(/\S+/g)) {
        const range = d.createRange();
        range.setStart(n, m.index);
        range.setEnd(n, m.index + m[0].length);
        const r = range.getClientRects();
        // A word that the browser broke (at a hyphen, or one longer than a row) fills its
        // rows: the words on either side of it are not compared.
        words.push(r.length === 1 ? [r[0].left, r[0].right, Math.round(r[0].top), m[0]] : null);
      }
    }
    const whole = words.find(word => word);
    const cell = whole ? (whole[1] - whole[0]) / whole[3].length : 0;
    const right = box(p).right - parseFloat(w.getComputedStyle(p).paddingRight);
    const unfilled = [];
    for (let i = 1; i < words.length; ++i) {
      if (!words[i - 1] || !words[i]) continue;
      const [, end, top, word] = words[i - 1], next = words[i];
      if (next[2] > top && end + cell + (next[1] - next[0]) <= right + 0.5) {
        unfilled.push([word, next[3]]);
      }
    }
    return unfilled;
  };
  const pre = d.querySelector('main pre');
  const target = w.location.hash ? d.getElementById(decodeURIComponent(w.location.hash.slice(1))) : null;
  const r = {
    scrollWidth: d.documentElement.scrollWidth, innerWidth: w.innerWidth,
    lineHeight: pre ? parseFloat(w.getComputedStyle(pre).lineHeight) : 0,
    text: pre ? pre.innerText : '',
    lines: Array.from(d.querySelectorAll('pre > span > span'), e =>
        [e.id, box(e).height, box(e).right, e.textContent, e.parentNode.className]),
    // Each paragraph's rows that left room for the next row's first word.
    unfilled: Array.from(d.querySelectorAll('pre > .p'), unfilledRows).flat(),
    // Each block: its right edge, and how far from its left each of its lines begins and
    // below the line before it.
    blocks: Array.from(d.querySelectorAll('pre > .b'), b => [box(b).right,
        Array.from(b.children, e => e.getClientRects()[0]).filter(r => r).map(
            r => [Math.round(r.left - box(b.parentNode).left + b.scrollLeft), Math.round(r.top)])]),
    notUnderlined: Array.from(d.querySelectorAll('a'), a => a).filter(
        a => !w.getComputedStyle(a).textDecorationLine.includes('underline')).map(a => a.outerHTML),
    nav: Array.from(d.querySelectorAll('nav'), n => [n.innerText, box(n).right]),
    scrollY: w.scrollY,
    target: target ? [box(target).top, target.textContent] : null,
  };
  const measured = document.createElement('pre');
  measured.id = 'measured';
  measured.textContent = JSON.stringify(r);
  document.body.append(measured);
}, 100));
</script></body></html>
"""

PHONE = (390, 844)
DESKTOP = (1280, 800)


def temporary_file_size(out):
    """The size of the largest temporary page in OUT, 0 when there is none. The export
    renames its temporary files while this looks, so one can go between listing and stat."""
    largest = 0
    try:
        for entry in os.scandir(out):
            if entry.name.startswith(".drusel-"):
                try:
                    largest = max(largest, entry.stat().st_size)
                except FileNotFoundError:
                    pass
    except FileNotFoundError:
        pass
    return largest


class HtmlExportTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="drusel-html-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.env = dict(os.environ)
        for name in ("LC_ALL", "LC_CTYPE", "LANG"):
            self.env.pop(name, None)
        self.env["LC_ALL"] = "C.UTF-8"

    def drusel(self, *args, **kwargs):
        return subprocess.run([DRUSEL, *args], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120, **kwargs)

    def export(self, document_path, name, *options):
        out = os.path.join(self.root, name)
        done = self.drusel("--html", *options, document_path, out)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        return out

    def write_document(self, name, content):
        path = os.path.join(self.root, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def check_export(self, document_path, out):
        """Every node's page shows what --dump prints for it (the title without the blanks
        that centre it), every href names a file of the export and every #fragment an id
        of that file, index.html is the start node's page, and the export holds nothing
        else. Returns the pages by node name."""
        with open(document_path, "rb") as f:
            names = node_names(f.read())
        listed = read_page(out, "all_nodes.html")
        files = set(os.listdir(out))
        # The list of every node: Main first when there is one, then every page in order.
        self.assertEqual(len(listed.listed), len(names))
        page_of = dict(zip(names, listed.listed))
        words = {name for name in files if name.startswith(("word_", "places_of_"))}
        self.assertIn("word_index.html", words)
        self.assertEqual(files, {*OWN_PAGES, *words, *page_of.values()})
        pages, ids = {}, {}
        for name in files - {"drusel.css", ".nojekyll"}:
            ids[name] = read_page(out, name).ids
        for name, file in page_of.items():
            with self.subTest(node=name):
                page = read_page(out, file)
                dump = self.drusel("--dump", document_path, name)
                self.assertEqual(dump.returncode, 0, dump.stderr)
                self.assertEqual(page.shown(), dump.stdout.decode("utf-8").lstrip(" "))
                self.assertEqual(page.scripts, 0)
                lines = dump.stdout.count(b"\n")
                self.assertEqual({i for i in page.ids if i.startswith("L")},
                                 {"L%d" % n for n in range(1, lines + 1)})
                pages[name] = (file, page)
        for name in files - {"drusel.css", ".nojekyll"}:
            for href in read_page(out, name).hrefs:
                file, _, fragment = href.partition("#")
                file = file or name
                self.assertIn(file, files, (name, href))
                if fragment:
                    self.assertIn(urllib.parse.unquote(fragment), ids[file], (name, href))
        if b"Main" in page_of:
            self.assertEqual(listed.start, page_of[b"Main"])
            with open(os.path.join(out, "index.html"), "rb") as a, \
                    open(os.path.join(out, page_of[b"Main"]), "rb") as b:
                self.assertEqual(a.read(), b.read())
        self.check_html5(out)
        return pages

    def check_html5(self, out):
        """Every page parses without a single error in html5lib's strict mode: here, or in
        the system's python3 when the one running the tests lacks html5lib (Debian's
        python3-html5lib installs it for /usr/bin/python3)."""
        files = sorted(os.path.join(out, name) for name in os.listdir(out)
                       if name.endswith(".html"))
        script = ("import html5lib, sys\n"
                  "for path in sys.argv[1:]:\n"
                  "    try:\n"
                  "        html5lib.HTMLParser(strict=True).parse(open(path, 'rb').read())\n"
                  "    except Exception as error:\n"
                  "        print(path, repr(error))\n")
        for python in (sys.executable, "/usr/bin/python3"):
            if python and os.path.exists(python) and subprocess.run(
                    [python, "-c", "import html5lib"], capture_output=True).returncode == 0:
                done = subprocess.run([python, "-c", script, *files], capture_output=True,
                                      timeout=300)
                self.assertEqual((done.returncode, done.stdout.decode(), done.stderr.decode()),
                                 (0, "", ""))
                return
        print("html5lib is not installed: the pages were not parsed strictly")

    def chromium(self, *args):
        profile = tempfile.mkdtemp(prefix="chromium-", dir=self.root)
        command = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--hide-scrollbars", "--allow-file-access-from-files",
                   "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # chromium refuses to run its sandbox as root
        done = subprocess.run(command + list(args), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        return done.stdout

    def harness(self, out, page, size, fragment=""):
        path = os.path.join(self.root, "harness-%d.html" % size[0])
        src = "file://" + urllib.parse.quote(os.path.join(os.path.abspath(out), page))
        with open(path, "w", encoding="utf-8") as f:
            f.write(HARNESS % {"src": src + fragment, "width": size[0], "height": size[1]})
        return path

    def measure(self, out, page, size, fragment=""):
        """What the browser shows of a page in a frame of size (width, height)."""
        harness = self.harness(out, page, size, fragment)
        dom = self.chromium("--window-size=%d,%d" % (size[0] + 20, size[1] + 20),
                            "--virtual-time-budget=3000", "--dump-dom", "file://" + harness)
        dom = dom.decode("utf-8")
        start = dom.rindex('<pre id="measured">') + len('<pre id="measured">')
        return json.loads(html.unescape(dom[start:dom.index("</pre>", start)]))

    def screenshot(self, out, page, size, path):
        harness = self.harness(out, page, size)
        self.chromium("--window-size=%d,%d" % size, "--virtual-time-budget=3000",
                      "--screenshot=" + path, "file://" + harness)
        return png_size(path)

    def check_in_browser(self, out, pages, names):
        """At a phone's width and a desktop's: no sideways scroll, every line's text there
        (all of it, on the screen), each link underlined, the first row of links inside
        the screen; at the desktop's width no line of 80 columns or fewer wraps."""
        for size in (PHONE, DESKTOP):
            for name in names:
                file, page = pages[name]
                with self.subTest(page=file, width=size[0]):
                    seen = self.measure(out, file, size)
                    self.assertLessEqual(seen["scrollWidth"], seen["innerWidth"])
                    if size == DESKTOP:
                        self.assertEqual(seen["text"], page.pre)
                    else:
                        self.assertEqual(seen["text"].split(), page.pre.split())
                    self.assertEqual([line[3] for line in seen["lines"]],
                                     page.pre.split("\n")[:-1])
                    for line in seen["lines"]:
                        if line[4] != "b":
                            self.assertLessEqual(line[2], seen["innerWidth"], line)
                        if size == DESKTOP and line[3]:
                            self.assertAlmostEqual(line[1], seen["lineHeight"], delta=1,
                                                   msg=line)
                    self.check_flow(seen, size)
                    self.assertEqual(seen["notUnderlined"], [])
                    self.assertLessEqual(seen["nav"][0][1], seen["innerWidth"])
                    self.assertEqual(seen["nav"][0][0].split(), page.nav.split())

    def check_flow(self, seen, size):
        """On a phone no paragraph leaves room on a row for the next row's first word; at
        every width each line of a block begins a row of its own at the block's left, and a
        block ends inside the screen (what is wider scrolls inside it)."""
        if size == PHONE:
            self.assertEqual(seen["unfilled"], [])
        for right, starts in seen["blocks"]:
            self.assertLessEqual(right, seen["innerWidth"] + 0.5)
            self.assertEqual([left for left, _ in starts], [0] * len(starts))
            tops = [top for _, top in starts]
            self.assertEqual(tops, sorted(set(tops)))

    def test_a_phone_reads_paragraphs_flowing_and_blocks_as_written(self):
        if CHROMIUM is None:
            self.skipTest("chromium is not installed: the pages were not loaded in a browser")
        document = os.path.join(SOURCE_DIR, "examples", "UTF8.DOC")
        out = self.export(document, "utf8")
        pages = self.check_export(document, out)
        self.check_in_browser(out, pages, [b"Main", b"Boxes"])
        _, boxes = pages[b"Boxes"]
        seen = self.measure(out, pages[b"Boxes"][0], PHONE)
        # The box's five lines and the empty line under them are one block, wider than the
        # phone: it scrolls, the page does not.
        self.assertEqual(len(seen["blocks"][0][1]), 6)
        self.assertTrue(all(line[4] == "b" for line in seen["lines"][:6]))
        # The three lines under it are one paragraph, which flows (check_flow above).
        self.assertEqual([line[4] for line in seen["lines"][6:9]], ["p"] * 3)
        seen = self.measure(out, "single_page.html", PHONE)
        self.assertLessEqual(seen["scrollWidth"], seen["innerWidth"])
        self.check_flow(seen, PHONE)

    def test_guide(self):
        out = self.export(GUIDE, "guide")
        pages = self.check_export(GUIDE, out)
        main_file, main = pages[b"Main"]
        self.assertEqual(main.title, "Welcome to drusel")
        self.assertEqual(main.broken, [])
        keys_file, keys = pages[b"Keys"]
        self.assertEqual(keys.title, "The keys - Welcome to drusel")
        self.assertEqual(keys.rel["start"], main_file)
        self.assertIn("prev", keys.rel)
        self.assertIn("next", keys.rel)
        self.assertTrue(keys.linked_from.startswith("Linked from: Welcome to drusel"))
        self.assertEqual(main.nav.split(), (
            "Previous: none, this is the first node Next: Contents Start Contents Index All "
            "nodes Words Single page").split())
        if CHROMIUM is None:
            self.skipTest("chromium is not installed: the pages were not loaded in a browser")
        self.check_in_browser(out, pages, [b"Main", b"Keys"])
        # On a phone every node of the guide: no row of a paragraph left with room for the
        # next word, every block's lines each on their own rows, no sideways scroll.
        for name, (file, page) in pages.items():
            with self.subTest(page=file):
                seen = self.measure(out, file, PHONE)
                self.assertLessEqual(seen["scrollWidth"], seen["innerWidth"])
                self.assertEqual(seen["text"].split(), page.pre.split())
                self.check_flow(seen, PHONE)

        # A line's anchor brings it to the top of the page.
        seen = self.measure(out, keys_file, PHONE, "#L40")
        self.assertGreater(seen["scrollY"], 0)
        self.assertAlmostEqual(seen["target"][0], 0, delta=2)
        # A word of the index leads to a line that holds it.
        words = read_page(out, "word_index.html")
        link = next(href for href in words.hrefs if href.startswith(keys_file + "#L"))
        file, _, fragment = link.partition("#")
        seen = self.measure(out, file, DESKTOP, "#" + fragment)
        self.assertIsNotNone(seen["target"])
        on_phone = self.measure(out, file, PHONE, "#" + fragment)
        self.assertEqual(on_phone["target"][1], seen["target"][1])
        self.assertTrue(0 <= on_phone["target"][0] < PHONE[1] / 2, on_phone["target"])
        self.assertIn(fragment, keys.ids)
        with open(os.path.join(out, "word_index.html"), encoding="utf-8") as f:
            source = f.read()
        word = source[source.rindex("<dt>", 0, source.index('"%s"' % link)) + 4:]
        word = word[:word.index("</dt>")]
        self.assertIn(word, seen["target"][1].lower())
        # The word index and the single page show without sideways scroll as well.
        for special in ("word_index.html", "single_page.html"):
            with self.subTest(page=special):
                seen = self.measure(out, special, PHONE)
                self.assertLessEqual(seen["scrollWidth"], seen["innerWidth"])
                self.assertEqual(seen["notUnderlined"], [])
        for size in (PHONE, DESKTOP):
            shot = os.path.join(self.root, "main-%d.png" % size[0])
            self.assertEqual(self.screenshot(out, main_file, size, shot), size)

    def test_hostile_names(self):
        document = self.write_document("HOSTILE.DOC", HOSTILE)
        out = self.export(document, "out", "--lang", "de-CH")
        # Nothing is written beside the folder, whatever a name holds.
        self.assertEqual(sorted(os.listdir(self.root)), ["HOSTILE.DOC", "out"])
        pages = self.check_export(document, out)
        self.assertEqual(len(pages), 13)  # the second Main has no page of its own
        self.assertEqual(pages[b"nodes"][0], "nodes.html")
        self.assertEqual(pages[b"all"][0], "all.html")

        main_file, main = pages[b"Main"]
        self.assertEqual(main.title, "Hostile <names> & 'quotes'")
        self.assertEqual(main.broken, ['No node is named "Nowhere<&>"'])
        with open(os.path.join(out, main_file), encoding="utf-8") as f:
            self.assertIn('<html lang="de-CH">', f.read())
        # Links reach the page of the node they name, case and all.
        for name in (b"..", b"/etc/passwd", b"a\x01b", b"~" * 49, b"main", b"MAIN", b"index",
                     b"con", b"Long"):
            self.assertIn(pages[name][0], main.hrefs)
        self.assertIn("Text <b>&amp;</b> \"q\" 'a' \u263a\u2190\u2022\u2302 \u00e9\u2554\u2550\u2557 green",
                      main.pre)
        self.assertEqual(len(pages[b"Long"][1].pre.splitlines()), 300)
        self.assertEqual(pages[b"Contents"][1].linked_from, "")

        if CHROMIUM is None:
            self.skipTest("chromium is not installed: the pages were not loaded in a browser")
        self.check_in_browser(out, pages, [b"Main", b"Contents"])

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
            if os.path.isdir(out) and any(name.startswith("n_") for name in os.listdir(out)):
                program.send_signal(signal.SIGTERM)
                break
            time.sleep(0.001)
        status = program.wait(timeout=60)
        files = os.listdir(out)
        self.assertIn(status, (-signal.SIGTERM, 0))
        if status != 0:
            self.assertNotIn("index.html", files)  # the way in is written last
        self.assertEqual([name for name in files if name.startswith(".drusel")], [])
        for name in files:
            with open(os.path.join(out, name), "rb") as f:
                content = f.read()
            self.assertTrue(content.endswith(b"</html>\n") or name in ("drusel.css", ".nojekyll"),
                            name)

    def one_long_node(self):
        """A document of one node of 60,000 lines: its page takes a while to write."""
        return self.write_document("LONG.DOC", b"@node Main\n" + b"".join(
            b"line %d with @{b}a word in colour@{u} and a @{\"link\" link Main} on it\n" % i
            if i % 100 == 0 else b"line %d of a long node, with plain words on it\n" % i
            for i in range(60000)) + b"@endnode\n")

    def test_every_ending_signal_leaves_no_temporary_file(self):
        document = self.one_long_node()
        for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                       signal.SIGPROF, signal.SIGPIPE, signal.SIGINT, signal.SIGTERM,
                       signal.SIGHUP, signal.SIGQUIT, signal.SIGXCPU, signal.SIGRTMIN):
            with self.subTest(signal=signal.Signals(number).name):
                out = os.path.join(self.root, "out-%d" % number)
                program = subprocess.Popen([DRUSEL, "--html", document, out], env=self.env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                # Once the page's temporary file has grown, the signal arrives in mid-write.
                deadline = time.monotonic() + 60
                while program.poll() is None and time.monotonic() < deadline:
                    if temporary_file_size(out) > 100000:
                        program.send_signal(number)
                        break
                    time.sleep(0.001)
                status = program.wait(timeout=60)
                self.assertEqual(status, -number)
                self.assertEqual(sorted(os.listdir(out)), ["drusel.css"])

    def test_a_file_size_limit_is_a_write_error(self):
        document = self.one_long_node()
        out = os.path.join(self.root, "out")

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, resource.RLIM_INFINITY))

        done = self.drusel("--html", document, out, preexec_fn=limit)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.decode(), (
            "drusel: cannot write %s/n_~~Main.html: File too large\n"
            "drusel: the export stopped part-way; written: drusel.css; not written: the "
            "node's page, single_page.html, the word index's 365 pages, all_nodes.html, "
            ".nojekyll and index.html\n") % out)
        self.assertEqual(os.listdir(out), ["drusel.css"])

    def test_usage_and_failures(self):
        for args in (("--html",), ("--html", GUIDE), ("--html", GUIDE, "a", "b"),
                     ("--html", GUIDE, "a", "--lang", "de"), ("--html", "--lang", GUIDE, "a")):
            with self.subTest(args=args):
                done = self.drusel(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr, b"drusel: usage: drusel --html [--lang CODE] "
                                              b"DOCUMENT DIR (drusel --help tells more)\n")
        self.assertIn(b"\n       drusel --html [--lang CODE] DOCUMENT DIR\n",
                      self.drusel("--help").stdout)
        missing = os.path.join(self.root, "NONE.DOC")
        done = self.drusel("--html", missing, os.path.join(self.root, "out"))
        self.assertEqual((done.returncode, done.stderr),
                         (2, b"drusel: cannot open " + missing.encode()
                          + b": No such file or directory\n"))
        done = self.drusel("--html", "--lang=en_GB", GUIDE, os.path.join(self.root, "out"))
        self.assertEqual((done.returncode, done.stderr),
                         (2, b"drusel: --lang en_GB: not a language tag (letters, digits and "
                             b"hyphens, as en or pt-BR)\n"))
        self.assertEqual(os.listdir(self.root), [])


if __name__ == "__main__":
    unittest.main()
