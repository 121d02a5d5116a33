"""drusel --html as a host serves it and as every reader reads it: the guide's export served
by a static host that drops what a site generator drops (names that begin with "_", ".", "#"
or "~") and takes "/~" for a user's folder, every link followed over HTTP; the pages in
headless chromium (the contrast of every text on its background, headings larger than the
text, the rows of links naming where they lead, access keys, the skip link, tap targets at a
phone's width, the single page's links within itself); the word index of a 300-node manual,
every place of a word reached through its own pages, no page of the index over 1 MB; an
export killed by SIGKILL, whose temporary files the next export removes; and an export of a
4 MB document in 64 MB of address space. The browser part is skipped, with a message, when
chromium is missing."""

import html.parser
import http.server
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request

from harness import DRUSEL, SOURCE_DIR
import hardening_support
import test_html

GUIDE = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")
CHROMIUM = test_html.CHROMIUM
PHONE = (390, 844)

# What a default GitHub Pages build (Jekyll) leaves out of the site, and what an Apache
# server with per-user folders takes for a user's folder.
DROPPED_START = ("_", ".", "#", "~")


class Links(html.parser.HTMLParser):
    """Every href of a page (<a> and <link>) and every id."""

    def __init__(self, source):
        super().__init__(convert_charrefs=True)
        self.hrefs, self.ids = [], set()
        self.feed(source)
        self.close()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "href" in attrs:
            self.hrefs.append(attrs["href"])
        if "id" in attrs:
            self.ids.add(attrs["id"])


class StaticHost(http.server.SimpleHTTPRequestHandler):
    """Serves a folder as a static host does, less what a site generator drops."""

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if any(part.startswith(DROPPED_START) for part in path.split("/") if part):
            self.send_error(404, "dropped by the host")
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def served(folder):
    """An HTTP server of the folder on a port of its own, and its address."""
    handler = lambda *args: StaticHost(*args, directory=folder)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


# Measures a page in a frame of the given size once it has loaded: the contrast of every
# text on the background it stands on, the sizes of the headings and the text, the links
# outside the text and their boxes, the access keys, what Tab reaches first and where the
# skip link leads, and the single page's own links.
MEASURE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>measure</title>
<style>body { margin: 0; } iframe { border: 0; display: block; }</style></head>
<body><iframe id="page" src="%(src)s" style="width: %(width)dpx; height: %(height)dpx"></iframe>
<script>
function rgb(text) {
  const m = text.match(/rgba?\\(([\\d.]+), ([\\d.]+), ([\\d.]+)(?:, ([\\d.]+))?\\)/);
  return m ? [+m[1], +m[2], +m[3], m[4] === undefined ? 1 : +m[4]] : [0, 0, 0, 0];
}
function luminance(c) {
  const f = v => { v /= 255; return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]);
}
function contrast(a, b) {
  const x = luminance(a), y = luminance(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}
addEventListener('load', () => setTimeout(() => {
  const w = document.getElementById('page').contentWindow, d = w.document;
  const style = e => w.getComputedStyle(e);
  const box = e => e.getBoundingClientRect();
  const background = e => {
    for (; e; e = e.parentElement) {
      const c = rgb(style(e).backgroundColor);
      if (c[3] > 0) return c;
    }
    return [255, 255, 255, 1];
  };
  // Each element that holds text of its own, with the contrast of that text.
  const pairs = [];
  const walker = d.createTreeWalker(d.body, NodeFilter.SHOW_TEXT);
  const seen = new Set();
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    const e = t.parentElement;
    if (!t.textContent.trim() || seen.has(e)) continue;
    seen.add(e);
    const fg = rgb(style(e).color), bg = background(e);
    pairs.push([e.className || e.tagName, style(e).color, contrast(fg, bg), t.textContent.slice(0, 20)]);
  }
  const outside = Array.from(d.querySelectorAll('a')).filter(a => !a.closest('pre'));
  const first = d.querySelector('a[href], button, input, [tabindex]');
  // Where the #fragment brought its element, before focus moves the page.
  const hashed = w.location.hash ? d.getElementById(decodeURIComponent(w.location.hash.slice(1))) : null;
  const targetTop = hashed ? box(hashed).top : null;
  const skip = d.querySelector('a.skip');
  if (skip) skip.focus({preventScroll: true});
  const local = Array.from(d.querySelectorAll('a[href^="#"]'), a => a.getAttribute('href'));
  const size = e => e ? parseFloat(style(e).fontSize) : 0;
  const r = {
    innerWidth: w.innerWidth,
    pairs: pairs,
    body: size(d.querySelector('pre') || d.body),
    h1: [size(d.querySelector('h1')), d.querySelector('h1') ? style(d.querySelector('h1')).fontWeight : ''],
    h2: [size(d.querySelector('h2')), d.querySelector('h2') ? style(d.querySelector('h2')).fontWeight : ''],
    targets: outside.map(a => [a.getAttribute('href'), box(a).width, box(a).height]),
    keys: Array.from(d.querySelectorAll('[accesskey]'), a => [a.getAttribute('accesskey'), a.getAttribute('href'), a.textContent]),
    keyHelp: d.querySelector('.keys') ? d.querySelector('.keys').textContent : '',
    nav: d.querySelector('nav') ? d.querySelector('nav').innerText : '',
    firstFocus: first ? first.outerHTML : '',
    focused: d.activeElement ? d.activeElement.className : '',
    skipBox: skip ? [box(skip).top, box(skip).left, box(skip).height] : null,
    skipTarget: skip ? (d.getElementById(skip.getAttribute('href').slice(1)) || {}).tagName : null,
    localMissing: local.filter(h => !d.getElementById(decodeURIComponent(h.slice(1)))),
    localCount: local.length,
    hrefs: Array.from(d.querySelectorAll('a[href]'), a => a.getAttribute('href')),
    target: targetTop,
  };
  const measured = document.createElement('pre');
  measured.id = 'measured';
  measured.textContent = JSON.stringify(r);
  document.body.append(measured);
}, 100));
</script></body></html>
"""


def manual(nodes=300):
    """A generated manual: nodes of 40 lines of words from a vocabulary of 3,000, "the" and
    "and" on every line, and "harbour" on 20 lines of each of the first 100 nodes and on one
    more of the first: 2,001 lines. Returns the text and the places of "harbour" as
    (node name, line on its page)."""
    vocabulary = ["w%sq" % "".join(chr(ord("a") + (n * 7 + k) % 26) for k in range(3)) + str(n)
                  for n in range(3000)]
    lines, places = [], []
    for node in range(nodes):
        name = "Part%d" % node
        lines.append("@node %s \"Part %d of the manual\"" % (name, node))
        for line in range(40):
            words = " ".join(vocabulary[(node * 131 + line * 17 + k * 7) % 3000] for k in range(5))
            harbour = node < 100 and (line < 20 or (node == 0 and line == 20))
            lines.append("the %s and %s" % (words, "harbour" if harbour else ""))
            if harbour:
                places.append((name, line + 2))
        lines.append("@endnode")
    return ("\n".join(lines) + "\n").encode(), places


class HtmlHostsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="drusel-hosts-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.env = dict(os.environ)
        for name in ("LC_ALL", "LC_CTYPE", "LANG"):
            self.env.pop(name, None)
        self.env["LC_ALL"] = "C.UTF-8"

    def export(self, document, name, program=DRUSEL, **kwargs):
        out = os.path.join(self.root, name)
        done = subprocess.run([program, "--html", document, out], env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300,
                              **kwargs)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        return out

    def write(self, name, content):
        path = os.path.join(self.root, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def test_a_static_host_serves_the_guide_and_every_link(self):
        out = self.export(GUIDE, "guide")
        files = os.listdir(out)
        self.assertIn(".nojekyll", files)
        for name in files:
            with self.subTest(file=name):
                if name != ".nojekyll":
                    self.assertFalse(name.startswith(DROPPED_START), name)
                self.assertRegex(name, r"^[A-Za-z0-9._~-]+$")  # nothing a URL must escape
        self.assertEqual(len({name.lower() for name in files}), len(files))
        server, base = served(out)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        # From the way in, every link of every page reached, over HTTP.
        pages, queue = {}, ["index.html"]
        while queue:
            name = queue.pop()
            if name in pages:
                continue
            with urllib.request.urlopen(base + urllib.parse.quote(name)) as response:
                self.assertEqual(response.status, 200, name)
                body = response.read().decode("utf-8")
            pages[name] = Links(body) if name.endswith(".html") else None
            for href in pages[name].hrefs if pages[name] else []:
                target = urllib.parse.urlsplit(urllib.parse.urljoin(base + name, href))
                self.assertEqual(target.netloc, urllib.parse.urlsplit(base).netloc, href)
                path = urllib.parse.unquote(target.path.lstrip("/")) or "index.html"
                if path not in pages:
                    queue.append(path)
        for name, links in pages.items():
            for href in links.hrefs if links else []:
                file, _, fragment = href.partition("#")
                if fragment:
                    self.assertIn(urllib.parse.unquote(fragment),
                                  pages[urllib.parse.unquote(file) or name].ids, (name, href))
        # Every file of the export is reached, but the note to the host.
        self.assertEqual(set(pages), set(files) - {".nojekyll"})
        # The host's rules are in force: a file named as the old export named them is not.
        with open(os.path.join(out, "~all.html"), "w") as f:
            f.write("<!DOCTYPE html>")
        with self.assertRaises(urllib.error.HTTPError):
            urllib.request.urlopen(base + "~all.html")

    def measure(self, out, page, size=PHONE, fragment=""):
        harness = os.path.join(self.root, "measure.html")
        src = "file://" + urllib.parse.quote(os.path.join(os.path.abspath(out), page))
        with open(harness, "w", encoding="utf-8") as f:
            f.write(MEASURE % {"src": src + fragment, "width": size[0], "height": size[1]})
        profile = tempfile.mkdtemp(prefix="chromium-", dir=self.root)
        command = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--hide-scrollbars", "--allow-file-access-from-files",
                   "--user-data-dir=" + profile,
                   "--window-size=%d,%d" % (size[0] + 20, size[1] + 20),
                   "--virtual-time-budget=3000", "--dump-dom", "file://" + harness]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # chromium refuses to run its sandbox as root
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        dom = done.stdout.decode("utf-8")
        start = dom.rindex('<pre id="measured">') + len('<pre id="measured">')
        return json.loads(html.unescape(dom[start:dom.index("</pre>", start)]))

    def test_every_reader_reads_the_pages_in_chromium(self):
        if CHROMIUM is None:
            self.skipTest("chromium is not installed: the pages were not loaded in a browser")
        with open(GUIDE, "rb") as f:
            guide = f.read()
        document = self.write("BROKEN.DOC", guide.replace(
            b"@node Keys", b"@node Keys\nA @{\" lost \" link Nowhere} link.", 1))
        out = self.export(document, "guide")
        keys = "n_~~Keys.html"
        for page in (keys, "n_~~Main.html", "all_nodes.html", "word_index.html",
                     "single_page.html"):
            with self.subTest(page=page):
                seen = self.measure(out, page)
                # Every text on its background reads at 4.5:1.
                poor = [pair for pair in seen["pairs"] if pair[2] < 4.5]
                self.assertEqual(poor, [])
                self.assertGreater(len(seen["pairs"]), 5)
                # Headings are larger than the text, and bold.
                self.assertGreaterEqual(seen["h1"][0], 1.4 * seen["body"])
                self.assertGreaterEqual(int(seen["h1"][1]), 700)
                if page in ("word_index.html", "single_page.html"):
                    self.assertGreater(seen["h2"][0], seen["body"])
                # Every link outside the text is a target of 24 by 24 px at 390 px.
                small = [t for t in seen["targets"] if t[1] < 24 or t[2] < 24]
                self.assertEqual(small, [])
                # Tab reaches the skip link first, and it shows and leads to the text.
                self.assertIn('class="skip"', seen["firstFocus"])
                self.assertEqual(seen["focused"], "skip")
                self.assertGreaterEqual(seen["skipBox"][0], 0)
                self.assertGreaterEqual(seen["skipBox"][2], 24)
                self.assertEqual(seen["skipTarget"], "MAIN")
                self.assertEqual(seen["localMissing"], [])

        seen = self.measure(out, keys)
        # The rows of links name where Previous and Next lead, and carry the access keys.
        self.assertIn("Previous: Index", seen["nav"])
        self.assertIn("Next: What the page shows", seen["nav"])
        self.assertEqual({key: href for key, href, _ in seen["keys"]}, {
            "p": "n_~~Index.html", "n": "n_~~Page.html", "s": "n_~~Main.html",
            "c": "n_~~Contents.html", "i": "n_~~Index.html"})
        self.assertIn("n next, p previous, s start, c contents, i index", seen["keyHelp"])
        # A broken link is marked and leads to its reason, on the page.
        self.assertIn("#broken_", " ".join(seen["hrefs"]))
        self.assertIn("single_page.html#n_~~Keys", seen["hrefs"])
        # On the last node, Next says there is none, in its place.
        with open(os.path.join(out, "all_nodes.html"), encoding="utf-8") as f:
            listed = re.findall(r'<li><a class="[^"]*" href="([^"]+)"', f.read())
        last = self.measure(out, listed[-1])
        self.assertIn("Next: none, this is the last node", last["nav"])

        # With more contrast asked for (its rules in force, as the browser applies them),
        # every text reads at 7:1.
        more = os.path.join(self.root, "more")
        shutil.copytree(out, more)
        with open(os.path.join(more, "drusel.css"), encoding="utf-8") as f:
            sheet = f.read()
        self.assertIn("@media (prefers-contrast: more) {", sheet)
        with open(os.path.join(more, "drusel.css"), "w", encoding="utf-8") as f:
            f.write(sheet.replace("@media (prefers-contrast: more) {", "@media all {"))
        for page in ("n_~~Colours.html", keys):
            with self.subTest(page=page, contrast="more"):
                seen = self.measure(more, page)
                self.assertEqual([pair for pair in seen["pairs"] if pair[2] < 7], [])

        # The single page: its contents, and links that stay on it; a node's anchor brings
        # its section to the top.
        single = self.measure(out, "single_page.html", fragment="#n_~~Keys")
        self.assertEqual([h for h in single["hrefs"] if h.startswith("n_")], [])
        self.assertGreater(single["localCount"], 40)
        self.assertAlmostEqual(single["target"], 0, delta=2)

    def test_the_word_index_leads_to_every_place_of_a_word(self):
        text, places = manual()
        self.assertEqual(len(places), 2001)
        out = self.export(self.write("MANUAL.DOC", text), "manual")
        files = sorted(os.listdir(out))
        index = [name for name in files if name.startswith(("word_", "places_of_"))]
        for name in index:
            self.assertLess(os.path.getsize(os.path.join(out, name)), 1_000_000, name)
        self.assertIn("word_index_h.html", index)  # the index is large enough to be split
        with open(os.path.join(out, "word_index.html"), encoding="utf-8") as f:
            first = f.read()
        self.assertIn("Left out, as they stand in more than half of the nodes: and, manual, part, the.",
                      first)
        # The entry of "harbour" shows 50 places and leads to its own pages, which lead to
        # each other and, together, to every place.
        entries = ""
        for name in index:
            if name.startswith("word_index_h"):
                with open(os.path.join(out, name), encoding="utf-8") as f:
                    entries += f.read()
        entry = entries[entries.index("<dt>harbour</dt>"):]
        entry = entry[:entry.index("</dd>")]
        self.assertIn(' and 1951 more: <a href="places_of_harbour.html">all 2001 places</a>', entry)
        reached, queue, seen = [], ["places_of_harbour.html"], set()
        while queue:
            name = queue.pop(0)
            if name in seen:
                continue
            seen.add(name)
            with open(os.path.join(out, name), encoding="utf-8") as f:
                links = Links(f.read())
            queue += [h for h in links.hrefs if h.startswith("places_of_harbour")]
            reached += [h for h in links.hrefs if h.startswith("n_")]
        self.assertEqual(seen, {"places_of_harbour.html", "places_of_harbour_2.html",
                                "places_of_harbour_3.html"})
        self.assertEqual(reached, ["n_~~%s.html#L%d" % place for place in places])
        # The index's pages and the word's parse without an error in html5lib's strict mode.
        strict = ("import html5lib, sys\n"
                  "for path in sys.argv[1:]:\n"
                  "    html5lib.HTMLParser(strict=True).parse(open(path, 'rb').read())\n")
        for python in (sys.executable, "/usr/bin/python3"):
            if subprocess.run([python, "-c", "import html5lib"],
                              capture_output=True).returncode == 0:
                checked = [os.path.join(out, name) for name in index
                           if name.startswith(("places_of_harbour", "word_index_h"))]
                done = subprocess.run([python, "-c", strict, *checked], capture_output=True,
                                      timeout=300)
                self.assertEqual((done.returncode, done.stderr.decode()[-2000:]), (0, ""))
                break
        else:
            print("html5lib is not installed: the pages were not parsed strictly")
        for name, line in places[:3]:
            with open(os.path.join(out, "n_~~%s.html" % name), encoding="utf-8") as f:
                page = f.read()
            row = page[page.index('<span id="L%d">' % line):]
            self.assertIn("harbour", row[:row.index("\n")])

    def test_the_next_export_removes_what_a_killed_one_left(self):
        document = self.write("LONG.DOC", b"@node Main\n" + b"".join(
            b"line %d of a long node, with plain words on it\n" % i for i in range(60000)) +
            b"@endnode\n")
        out = os.path.join(self.root, "out")
        program = subprocess.Popen([DRUSEL, "--html", document, out], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while program.poll() is None and time.monotonic() < deadline:
            if test_html.temporary_file_size(out) > 100000:
                program.send_signal(signal.SIGKILL)
                break
            time.sleep(0.001)
        self.assertEqual(program.wait(timeout=60), -signal.SIGKILL)
        left = [name for name in os.listdir(out) if name.startswith(".drusel-")]
        self.assertNotEqual(left, [])  # no handler runs on SIGKILL
        # Beside them, a temporary file of a process that still runs, which stays.
        running = ".drusel-%d-0.tmp" % os.getpid()
        open(os.path.join(out, running), "w").close()
        self.export(document, "out")
        files = set(os.listdir(out))
        self.assertEqual([name for name in left if name in files], [])
        self.assertIn(running, files)
        whole = set(os.listdir(self.export(document, "fresh")))
        self.assertEqual(files - {running}, whole)

    def test_an_export_of_4_mb_runs_in_64_mb_of_address_space(self):
        # Without the sanitizers, which reserve far more address space than this.
        program = hardening_support.plain_program()
        lines = []
        for node in range(300):
            lines.append("@node N%d \"Node %d\"" % (node, node))
            lines += ["line %d of node %d: harbour%d ship%d sail rope tide anchor deck" %
                      (i, node, i % 97, (i * node) % 1013) for i in range(210)]
            lines.append("@{\"next\" link N%d}\n@endnode" % (node + 1))
        document = self.write("FOUR.DOC", ("\n".join(lines) + "\n").encode())
        self.assertGreater(os.path.getsize(document), 4_000_000)

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (64 << 20, 64 << 20))

        out = self.export(document, "four", program=program, preexec_fn=limit)
        self.assertIn("index.html", os.listdir(out))


if __name__ == "__main__":
    unittest.main()
