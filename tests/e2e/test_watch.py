"""DRUSEL_OPTIONS=watch in a real terminal: the page follows its file when it is rewritten in
place, replaced by a rename, deleted and restored, made invalid and caught half-written; a
reload that fails keeps the page and says why; `r` with the reader's keys reloads at once and
keeps the node and its top line."""

import os
import time
import unittest

from harness import Terminal, require_tmux

BOTTOM = 24


def document(word, extra_lines=0):
    lines = ['@node Main "Main page"', "The word is %s." % word,
             'See @{"the second node" link Two}.']
    lines += ["Main row %d" % i for i in range(extra_lines)]
    lines += ["@endnode", '@node Two "Second"']
    lines += ["Two row %d %s" % (i, word) for i in range(40)]
    lines.append("@endnode")
    return "\n".join(lines) + "\n"


def too_many_nodes():
    return "".join("@node N%d\nNode %d\n@endnode\n" % (i, i) for i in range(418))


class WatchTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def start(self, options):
        t = Terminal(self)
        self.path = t.write("DRUSEL.DOC", document("first"))
        t.start(env={"DRUSEL_OPTIONS": options})
        t.wait_for_header()
        t.wait_for_text(3, "The word is first.")
        return t

    def rewrite(self, content):
        with open(self.path, "w", encoding="latin-1") as f:
            f.write(content)

    def shows(self, t, word, message="Reloaded"):
        t.wait_for(lambda: "The word is %s." % word in t.screen_text()[3]
                   and t.screen_text()[BOTTOM].startswith(message),
                   what="the page with %r and %r on the bottom row" % (word, message))

    def test_the_page_follows_every_way_the_file_changes(self):
        t = self.start("watch")
        self.assertEqual(t.screen_text()[BOTTOM].strip(), "")

        # Rewritten in place; "Reloaded" goes again after a moment.
        self.rewrite(document("second"))
        self.shows(t, "second")
        t.wait_for(lambda: "Reloaded" not in t.screen_text()[BOTTOM], timeout=5,
                   what="Reloaded to go")

        # Written as a new file and renamed over the old one, as editors save.
        with open(self.path + ".tmp", "w") as f:
            f.write(document("third"))
        os.rename(self.path + ".tmp", self.path)
        self.shows(t, "third")

        # Deleted: the page stays and the bottom row says why; restored: followed again.
        os.remove(self.path)
        self.shows(t, "third", "Not reloaded: No such file or directory")
        self.rewrite(document("fourth"))
        self.shows(t, "fourth")

        # Made invalid: more than 417 nodes. The page stays; mended, it is followed again.
        self.rewrite(too_many_nodes())
        self.shows(t, "fourth", "Not reloaded: more than 417 nodes")
        self.rewrite(document("fifth"))
        self.shows(t, "fifth")

        # Caught half-written: the rest of the write loads it again.
        text = document("sixth", extra_lines=30)
        with open(self.path, "w") as f:
            f.write(text[:40])
            f.flush()
            time.sleep(0.6)
            f.write(text[40:])
        self.shows(t, "sixth")
        t.wait_for_text(5, "Main row 0")

        # Only ESC ends the run, as without the word.
        t.send("Escape")
        t.assert_given_back(0)

    def test_r_reloads_at_once_and_keeps_the_node_and_its_top_line(self):
        t = self.start("keys")
        t.send("Enter")
        t.wait_for_text(1, "Second")
        for _ in range(5):
            t.send("j")
        t.wait_for_text(3, "Two row 5 first")
        self.rewrite(document("changed"))
        # Without the watch nothing follows the file by itself.
        time.sleep(1.5)
        self.assertIn("Two row 5 first", t.screen_text()[3])
        t.send("r")
        t.wait_for(lambda: "Two row 5 changed" in t.screen_text()[3]
                   and t.screen_text()[BOTTOM].startswith("Reloaded"), what="the reload")
        # The history holds the way back to Main, in the new document.
        t.send("Left")
        t.wait_for_text(3, "The word is changed.")
        t.send("q")
        t.assert_given_back(0)


if __name__ == "__main__":
    unittest.main()
