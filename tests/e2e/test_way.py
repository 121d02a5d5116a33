"""Finding the way in a document, in a real terminal: the list pages ("Linked from", "All
nodes" and its search), the numbers in front of the links and the digits, the header's
labels under the mouse, -n NODE, and the place kept between runs (DRUSEL_OPTIONS=resume):
opened again where the last run ended, forgotten when the document changed, garbage and an
unwritable state folder, a run killed with SIGKILL halfway through writing the file, signals
that come while it is written, and two runs that end together."""

import os
import shutil
import signal
import stat
import tempfile
import threading
import time
import unittest

from harness import Terminal, require_tmux
from test_browse import selected, title
from test_reader import sgr_mouse

LINK, CHOSEN, NUMBER, BOTTOM = 0x1B, 0x4F, 0x2E, 0x70


def document():
    lines = ['@toc Main', '@index Index',
             '@node Main "Main page"',
             'Go to @{"one" link One}, @{"two" link Two} or @{"the index" link Index}.']
    lines += ["Main row %d" % i for i in range(2, 41)]
    lines += ["@endnode",
              '@node One "Node one"', 'Back to @{"main" link Main}.', "@endnode",
              '@node Two "Node two"', 'On to @{"one" link One}.', "@endnode",
              '@node Lonely "Lonely node"', "Nothing links here.", "@endnode",
              '@node Index "The index"', "Nothing yet.", "@endnode"]
    return "\n".join(lines) + "\n"


def places_text(folder):
    with open(os.path.join(folder, "drusel", "places"), "rb") as f:
        return f.read()


class WayTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.shared = tempfile.mkdtemp(prefix="drusel-way-")
        self.addCleanup(shutil.rmtree, self.shared, True)
        self.doc = os.path.join(self.shared, "GUIDE.DOC")
        with open(self.doc, "w") as f:
            f.write(document())
        self.state = os.path.join(self.shared, "state")

    def start(self, options, args=None, env=None):
        t = Terminal(self)
        t.start([self.doc] if args is None else args,
                env=dict({"DRUSEL_OPTIONS": options, "XDG_STATE_HOME": self.state}, **(env or {})))
        t.wait_for_header()
        return t

    def press(self, t, key, until, what=None):
        t.send(key)
        t.wait_for(until, what=what or "the page after %s" % key)

    def entry_attrs(self, t, rows):
        return [t.cells()[r][2].attr for r in rows]

    # --- list pages, numbers, digits -------------------------------------------------------
    def test_go_to_finds_a_name_by_the_pcs_letter_case(self):
        # The name is written in code page 437 (0x9A is Ü); ü is typed in UTF-8.
        with open(self.doc, "wb") as out:
            out.write(b'@node Main "Main page"\nx\n@endnode\n@node \x9Aber "About"\ny\n@endnode\n')
        t = self.start("keys", env={"LANG": "C.UTF-8"})
        t.send("g")
        t.wait_for_text(24, "Go to node: ")
        t.send("-l", "\u00fcber")
        self.press(t, "Enter", lambda: title(t) == "About", what="the node named \u00dcber")
        t.send("g")
        t.wait_for_text(24, "Go to node: ")
        t.send("-l", "\u00fcb")
        t.send("Tab")
        t.wait_for_text(24, "Go to node: \u00dcber")
        self.press(t, "Enter", lambda: title(t) == "About", what="the completed name's node")
        t.send("q")
        t.assert_given_back(0)

    def test_all_nodes_lists_chooses_searches_and_goes(self):
        t = self.start("keys")
        self.press(t, "2", lambda: title(t) == "Node two")
        self.press(t, "a", lambda: title(t) == "All nodes")
        self.assertEqual([t.text(r).strip() for r in range(3, 9)],
                         ["Main page (Main)", "Node one (One)", "Node two (Two)",
                          "Lonely node (Lonely)", "The index (Index)", ""])
        self.assertIn("1-5 of 5", t.text(2))
        # The page's colours: entries as links, the current node's as the selected link,
        # and the hidden cursor on it.
        self.assertEqual(self.entry_attrs(t, range(3, 8)), [LINK, LINK, CHOSEN, LINK, LINK])
        self.assertEqual((t.cursor()["x"], t.cursor()["y"]), (2, 5))
        self.press(t, "Down", lambda: self.entry_attrs(t, [6]) == [CHOSEN])
        t.send("/")
        t.wait_for_text(24, "Find node: ")
        t.send("-l", "main")
        t.send("Enter")
        t.wait_for(lambda: self.entry_attrs(t, [3]) == [CHOSEN], what="Main chosen")
        self.assertEqual(title(t), "All nodes")
        self.press(t, "Enter", lambda: title(t) == "Main page")
        self.press(t, "Left", lambda: title(t) == "Node two")
        # ESC and q close a list without ending the run.
        self.press(t, "a", lambda: title(t) == "All nodes")
        self.press(t, "Escape", lambda: title(t) == "Node two")
        self.press(t, "a", lambda: title(t) == "All nodes")
        self.press(t, "q", lambda: title(t) == "Node two")
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)

    def test_linked_from_lists_the_nodes_that_lead_here(self):
        t = self.start("keys")
        self.press(t, "1", lambda: title(t) == "Node one")
        self.press(t, "L", lambda: title(t) == "Linked from")
        self.assertEqual([t.text(r).strip() for r in range(3, 6)],
                         ["Main page (Main)", "Node two (Two)", ""])
        self.press(t, "Down", lambda: self.entry_attrs(t, [3, 4]) == [LINK, CHOSEN])
        self.press(t, "Enter", lambda: title(t) == "Node two")
        self.press(t, "]", lambda: title(t) == "Lonely node")
        t.send("L")
        t.wait_for_text(24, "Nothing links here")
        self.assertEqual(t.cells()[24][0].attr, BOTTOM)
        self.press(t, "]", lambda: title(t) == "The index")
        t.send("]")
        t.wait_for_text(24, "Last node")
        self.press(t, "Left", lambda: title(t) == "Lonely node")
        self.press(t, "Left", lambda: title(t) == "Node two")

    def test_numbers_stand_before_the_links_and_digits_follow_them(self):
        t = self.start("keys")
        t.wait_for_text(3, "Go to one")
        row = t.text(3)
        self.press(t, "#", lambda: t.text(3).startswith("Go to1one,2two or3the index."))
        cells = t.cells()[3]
        self.assertEqual([cells[c].attr for c in (5, 10, 17)], [NUMBER] * 3)
        self.assertEqual(cells[6].attr, CHOSEN)
        self.press(t, "#", lambda: t.text(3) == row)
        t.send("4")
        t.wait_for_text(24, "No link 4 on this page")
        self.press(t, "3", lambda: title(t) == "The index")

    # --- the mouse on the header -----------------------------------------------------------
    def click(self, t, column, row):
        t.send_bytes(sgr_mouse(0, column, row) + sgr_mouse(0, column, row, press=False))

    def test_header_labels_act_when_clicked(self):
        t = self.start("keys mouse")
        t.wait_for_text(2, "h: keys")
        self.click(t, 52, 0)
        t.wait_for(lambda: title(t) == "The index", what="Index clicked")
        self.click(t, 40, 0)
        t.wait_for(lambda: title(t) == "Main page", what="< clicked")
        self.click(t, 42, 0)
        t.wait_for(lambda: title(t) == "Node one", what="> clicked")
        self.click(t, 60, 0)
        t.wait_for(lambda: title(t) == "Main page", what="Contents clicked")
        self.click(t, 4, 2)
        t.wait_for(lambda: title(t) == "Keys", what="h: keys clicked")
        self.press(t, "q", lambda: title(t) == "Main page")
        self.click(t, 72, 0)
        t.assert_given_back(0)

    # --- -n NODE [DOC] ---------------------------------------------------------------------
    def test_node_option_opens_the_node_on_the_whole_screen(self):
        for option in ("-n", "--node"):
            with self.subTest(option=option):
                t = self.start("", args=[option, "Two", self.doc])
                t.wait_for(lambda: title(t) == "Node two")
                self.assertTrue(t.cursor()["alternate"])
                t.send("Escape")
                t.assert_given_back(0)
        t = Terminal(self)
        t.write("DRUSEL.DOC", document())
        t.start(["-n", "Missing"], before="clear")
        t.assert_given_back(1)
        self.assertIn('drusel: DRUSEL.DOC: no node is named "Missing"', t.screen_text())
        t = Terminal(self)
        t.start(["-n"], before="clear")
        self.assertEqual(t.wait_exit(), 2)
        self.assertIn("drusel: usage: drusel -n NODE [DOCUMENT] (drusel --help tells more)",
                      t.screen_text())

    # --- the place kept between runs -------------------------------------------------------
    def leave_at_one_scrolled(self, options="keys resume"):
        """A run that goes Main -> Two -> One, back to Two and Main, scrolls Main three lines
        and quits with q: Main at its fourth line, with two places ahead."""
        t = self.start(options)
        self.press(t, "2", lambda: title(t) == "Node two")
        self.press(t, "1", lambda: title(t) == "Node one")
        self.press(t, "Left", lambda: title(t) == "Node two")
        self.press(t, "Left", lambda: title(t) == "Main page")
        for _ in range(3):
            t.send("j")
        t.wait_for(lambda: t.text(3).startswith("Main row 4"), what="three lines down")
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)
        return t

    def test_resume_opens_where_the_last_run_ended(self):
        self.leave_at_one_scrolled()
        folder = os.path.join(self.state, "drusel")
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(folder, "places")).st_mode), 0o600)

        t = self.start("keys resume")
        t.wait_for(lambda: t.text(3).startswith("Main row 4"), what="the kept place")
        self.assertEqual(title(t), "Main page")
        # The forward list came back: Alt-Right goes to Two, then One.
        self.press(t, "M-Right", lambda: title(t) == "Node two")
        self.press(t, "M-Right", lambda: title(t) == "Node one")
        self.press(t, "Left", lambda: title(t) == "Node two")
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)

        # Ended by a signal, the place is kept too.
        t = self.start("keys resume")
        t.wait_for(lambda: title(t) == "Node two")
        self.press(t, "1", lambda: title(t) == "Node one")
        os.kill(t.pid(), signal.SIGTERM)
        self.assertEqual(t.wait_exit(), 128 + signal.SIGTERM)
        t = self.start("resume")
        t.wait_for(lambda: title(t) == "Node one")
        # A node named on the command line wins over the kept place.
        t.send("Escape")
        t.wait_exit()
        t = self.start("resume", args=["-n", "Lonely", self.doc])
        t.wait_for(lambda: title(t) == "Lonely node")
        t.send("Escape")
        t.wait_exit()

    def test_a_changed_document_starts_at_main_and_without_resume_nothing_is_kept(self):
        self.leave_at_one_scrolled()
        before = places_text(self.state)
        with open(self.doc, "a") as f:
            f.write("@node Added\n@endnode\n")
        t = self.start("keys resume")
        t.wait_for(lambda: title(t) == "Main page")
        self.assertTrue(t.text(3).startswith("Go to one"))
        t.send("Escape")
        t.wait_exit()
        self.assertNotEqual(places_text(self.state), before)

        shutil.rmtree(self.state)
        self.leave_at_one_scrolled(options="keys")
        self.assertFalse(os.path.exists(self.state))

    def test_garbage_is_ignored_and_replaced_and_an_unwritable_folder_says_so(self):
        folder = os.path.join(self.state, "drusel")
        os.makedirs(folder)
        with open(os.path.join(folder, "places"), "wb") as f:
            f.write(b"\xff\x00garbage\n" * 100)
        self.leave_at_one_scrolled()
        self.assertTrue(places_text(self.state).startswith(b"drusel places 1\n"))
        t = self.start("keys resume")
        t.wait_for(lambda: t.text(3).startswith("Main row 4"), what="the kept place")
        t.send("Escape")
        t.wait_exit()

        # A state folder that cannot be made: one line on standard error, exit status 0.
        blocker = os.path.join(self.shared, "file")
        open(blocker, "w").close()
        t = Terminal(self)
        t.start([self.doc], before="clear",
                env={"DRUSEL_OPTIONS": "resume", "XDG_STATE_HOME": blocker})
        t.wait_for_header()
        t.send("Escape")
        t.assert_given_back(0)
        text = t.tmux("capture-pane", "-p", "-J", "-t", "0").stdout
        lines = [line for line in text.split("\n") if line.strip()]
        self.assertEqual(lines, ["drusel: the place was not kept: cannot make the folder %s/drusel"
                                 " (Not a directory)" % blocker])

    def test_a_run_killed_while_writing_leaves_the_old_file_whole(self):
        self.leave_at_one_scrolled()
        before = places_text(self.state)
        marker = os.path.join(self.shared, "writing")
        t = self.start("keys resume", env={"DRUSEL_TEST_HOLD_PLACE_WRITE": marker})
        t.wait_for(lambda: t.text(3).startswith("Main row 4"), what="the kept place")
        self.press(t, "]", lambda: title(t) == "Node one")
        pid = t.pid()
        t.send("q")
        # The program stops halfway through the temporary file (a hook of the test build).
        deadline = time.monotonic() + 10
        while not os.path.exists(marker):
            if time.monotonic() > deadline:
                self.fail("the write was never reached: is this the test build?")
            time.sleep(0.02)
        folder = os.path.join(self.state, "drusel")
        temporaries = [n for n in os.listdir(folder) if n.endswith(".tmp")]
        self.assertEqual(len(temporaries), 1, os.listdir(folder))
        with open(os.path.join(folder, temporaries[0]), "rb") as f:
            self.assertTrue(f.read().startswith(b"drusel places 1\n"))
        self.assertEqual(places_text(self.state), before)
        os.kill(pid, signal.SIGKILL)
        self.assertEqual(t.wait_exit(), 128 + signal.SIGKILL)
        self.assertEqual(places_text(self.state), before)

        # The next run reads the file as it was and writes it anew.
        t = self.start("keys resume")
        t.wait_for(lambda: t.text(3).startswith("Main row 4"), what="the old place")
        self.press(t, "]", lambda: title(t) == "Node one")
        t.send("q")
        self.assertEqual(t.wait_exit(), 0)
        first = places_text(self.state).decode().splitlines()[1].split(" ")
        self.assertEqual((first[0], first[6]), (os.path.realpath(self.doc), "One:0:3"))

    def wait_for_the_held_write(self, marker):
        deadline = time.monotonic() + 10
        while not os.path.exists(marker):
            if time.monotonic() > deadline:
                self.fail("the write was never reached: is this the test build?")
            time.sleep(0.02)

    def test_signals_that_come_while_the_place_is_written_wait_for_it(self):
        """Closing a terminal window sends SIGHUP twice, back to back. The run still writes its
        place, leaves no temporary file, and ends with the first signal's status (a SIGHUP
        that ended it would make 129). The write stops halfway (a hook of the test build), so
        that the last signal surely comes while it is under way."""
        folder = os.path.join(self.state, "drusel")
        marker = os.path.join(self.shared, "writing")
        # How the run ends (a key or a signal sent twice), the signal sent during the write,
        # and the status: a run that quit is ended by that signal once the file is renamed.
        cases = [(signal.SIGHUP, signal.SIGHUP, 129), (signal.SIGTERM, signal.SIGHUP, 143),
                 ("q", signal.SIGTERM, 143)]
        for first, during, status in cases:
            with self.subTest(first=first):
                shutil.rmtree(self.state, True)
                t = self.start("keys resume", env={"DRUSEL_TEST_HOLD_PLACE_WRITE": marker})
                self.press(t, "2", lambda: title(t) == "Node two")
                pid = t.pid()
                if first == "q":
                    t.send("q")
                else:
                    os.kill(pid, first)
                    os.kill(pid, first)
                self.wait_for_the_held_write(marker)
                os.kill(pid, during)
                os.remove(marker)
                self.assertEqual(t.wait_exit(), status)
                self.assertEqual([n for n in os.listdir(folder) if n.endswith(".tmp")], [])
                first_record = places_text(self.state).decode().splitlines()[1].split(" ")
                self.assertEqual((first_record[0], first_record[6]),
                                 (os.path.realpath(self.doc), "Two:0:4"))

    def test_two_runs_ending_together_both_keep_their_places(self):
        other = os.path.join(self.shared, "OTHER.DOC")
        with open(other, "w") as f:
            f.write(document())
        for round in range(3):
            with self.subTest(round=round):
                runs = [self.start("keys resume", args=[self.doc]),
                        self.start("keys resume", args=[other])]
                self.press(runs[0], "1", lambda: title(runs[0]) == "Node one")
                self.press(runs[1], "2", lambda: title(runs[1]) == "Node two")
                quits = [threading.Thread(target=run.send, args=("q",)) for run in runs]
                for q in quits:
                    q.start()
                for q in quits:
                    q.join()
                for run in runs:
                    self.assertEqual(run.wait_exit(), 0)
                lines = places_text(self.state).decode().splitlines()
                self.assertEqual(lines[0], "drusel places 1")
                kept = {line.split(" ")[0]: line.split(" ")[6] for line in lines[1:]}
                self.assertEqual(kept, {os.path.realpath(self.doc): "One:0:3",
                                        os.path.realpath(other): "Two:0:4"})
                os.remove(os.path.join(self.state, "drusel", "places"))


if __name__ == "__main__":
    unittest.main()
