"""The installed program: the tree that `cmake --install` makes finds its guide from where
the program stands, under any prefix and once moved; bash and zsh complete the node names of
a document with the completions that the tree installs."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from hardening_support import InteractiveTerminal
from harness import DRUSEL, SOURCE_DIR, Terminal, require_tmux

BUILD = os.path.dirname(os.path.abspath(DRUSEL))
GUIDE = os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC")


class InstalledTree(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.root = tempfile.mkdtemp(prefix="drusel-install-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def install(self, prefix):
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       capture_output=True)

    def note(self, program):
        """What the program says on a terminal in a folder without DRUSEL.DOC."""
        t = Terminal(self, width=200)
        t.start(program=program, before="clear")
        self.assertEqual(t.wait_exit(), 2)
        return t.tmux("capture-pane", "-p", "-J", "-t", "0").stdout

    def test_the_tree_holds_every_file_and_names_its_guide_wherever_it_stands(self):
        prefix = os.path.join(self.root, "x")
        self.install(prefix)
        for path in ["bin/drusel", "share/man/man1/drusel.1", "share/doc/drusel/DRUSEL.DOC",
                     "share/doc/drusel/LICENSE", "share/bash-completion/completions/drusel",
                     "share/zsh/site-functions/_drusel"]:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        cases = [
            # (the prefix the tree stands in after the step, the step)
            (prefix, None),
            (os.path.join(self.root, "moved"), lambda: os.rename(prefix, os.path.join(
                self.root, "moved"))),
        ]
        for where, step in cases:
            with self.subTest(prefix=where):
                if step:
                    step()
                guide = os.path.join(where, "share", "doc", "drusel", "DRUSEL.DOC")
                self.assertIn("drusel: the installed guide is %s; drusel --help lists the forms"
                              % guide, self.note(os.path.join(where, "bin", "drusel")))
        # Without the guide the run says that there is none, never a path that is not there.
        os.unlink(os.path.join(self.root, "moved", "share", "doc", "drusel", "DRUSEL.DOC"))
        text = self.note(os.path.join(self.root, "moved", "bin", "drusel"))
        self.assertIn("drusel: no guide is installed beside this program; drusel --help lists",
                      text)
        self.assertNotIn("the installed guide is", text)

    def test_a_program_outside_an_installed_tree_has_no_guide(self):
        self.assertIn("drusel: no guide is installed beside this program",
                      self.note(os.path.abspath(DRUSEL)))


class BashCompletion(unittest.TestCase):
    """An interactive bash with the completion loaded and the program on its PATH."""

    def setUp(self):
        require_tmux(self)
        if shutil.which("bash") is None:
            self.skipTest("bash is not installed")
        self.t = InteractiveTerminal(self, width=100)
        with open(GUIDE, "rb") as guide:
            self.t.write("DRUSEL.DOC", guide.read())
        # Names that the shell must quote to keep one word.
        self.t.write("QUOTED.DOC", "@node Main\n@endnode\n@node It's\n@endnode\n"
                                   "@node a$b\n@endnode\n@node a&c\n@endnode\n")
        completion = os.path.join(SOURCE_DIR, "completions", "drusel.bash")
        with open(os.path.join(self.t.dir, ".profile-extra"), "w") as f:
            f.write("export PATH=%s:$PATH\nsource %s\n" % (shlex.quote(BUILD),
                                                          shlex.quote(completion)))
        self.t.start_shell()
        self.t.type_line("source .profile-extra; clear")
        self.t.wait_for(lambda: self.t.screen_text()[0] == "$ ", what="a clear screen")

    def completed(self, typed, expected):
        """Types typed (Tab keys as \\t) and waits for the prompt's line to read expected."""
        for i, piece in enumerate(typed.split("\t")):
            if i > 0:
                self.t.send("Tab")
            if piece:
                self.t.send("-l", piece)
        try:
            self.t.wait_for(lambda: self.t.screen_text()[0] == "$ " + expected,
                            what="the line %r" % expected)
        finally:
            self.t.send("C-u")
            self.t.type_line("clear")
            self.t.wait_for(lambda: self.t.screen_text()[0] == "$ ", what="a clear screen")

    def test_node_names_options_and_quoting(self):
        cases = [
            ("drusel -n Wr\t", "drusel -n Writing "),
            ("drusel --node Hi\t", "drusel --node History "),
            ("drusel DRUSEL.DOC Wr\t", "drusel DRUSEL.DOC Writing "),
            ("drusel --dump DRUSEL.DOC Ma\t", "drusel --dump DRUSEL.DOC Main "),
            ("drusel --nod\t", "drusel --node"),  # --node and --nodes: up to where they part
            ("drusel --ch\t", "drusel --check "),
            ("drusel --check DRU\t", "drusel --check DRUSEL.DOC "),
            ("drusel QUOTED.DOC It\t", "drusel QUOTED.DOC It\\'s "),
            ("drusel QUOTED.DOC a\\$\t", "drusel QUOTED.DOC a\\$b "),
            ("drusel QUOTED.DOC 'a&\t", "drusel QUOTED.DOC 'a&c' "),
        ]
        for typed, expected in cases:
            with self.subTest(typed=typed):
                self.completed(typed, expected)

    def test_a_second_tab_lists_the_names_that_fit(self):
        self.t.send("-l", "drusel -n Li")
        self.t.send("Tab")
        self.t.send("Tab")
        self.t.wait_for(lambda: any("Limits" in line and "Links" in line
                                    for line in self.t.screen_text()), what="the two names")

    def test_the_completed_line_runs(self):
        self.t.send("-l", "drusel --nodes QUOTED.DOC | grep -c \"'\" ; drusel --dump QUOTED.DOC It")
        self.t.send("Tab")
        self.t.send("Enter")
        self.t.wait_for(lambda: "It's" in "\n".join(self.t.screen_text()), what="the dump")



class ZshCompletion(unittest.TestCase):
    """An interactive zsh with the completion on its fpath and the program on its PATH."""

    def setUp(self):
        require_tmux(self)
        if shutil.which("zsh") is None:
            self.skipTest("zsh is not installed")
        self.t = Terminal(self, width=100)
        with open(GUIDE, "rb") as guide:
            self.t.write("DRUSEL.DOC", guide.read())
        self.t.write("QUOTED.DOC", "@node Main\n@endnode\n@node It's\n@endnode\n")
        self.t.write(".zshrc", "fpath=(%s $fpath)\n"
                               "autoload -Uz compinit && compinit -u -d %s\n"
                               "export PATH=%s:$PATH LANG=C.UTF-8 LC_ALL=C.UTF-8\n"
                               "PS1='%%%% '\ncd %s\n" % (
                                   shlex.quote(os.path.join(SOURCE_DIR, "completions")),
                                   shlex.quote(os.path.join(self.t.dir, ".zcompdump")),
                                   shlex.quote(BUILD), shlex.quote(self.t.dir)))
        self.t.tmux("new-session", "-d", "-x", "100", "-y", "25",
                    "ZDOTDIR=%s zsh -i" % shlex.quote(self.t.dir))
        self.t.started = True
        self.t.wait_for(lambda: self.t.screen_text()[0].startswith("%"), what="the prompt")

    def test_node_names_and_options(self):
        cases = [
            ("drusel -n Wr", "% drusel -n Writing"),
            ("drusel DRUSEL.DOC Wr", "% drusel DRUSEL.DOC Writing"),
            ("drusel --dump DRUSEL.DOC Ma", "% drusel --dump DRUSEL.DOC Main"),
            ("drusel --ch", "% drusel --check"),
            ("drusel QUOTED.DOC It", "% drusel QUOTED.DOC It\\'s"),
        ]
        for typed, expected in cases:
            with self.subTest(typed=typed):
                self.t.send("-l", typed)
                self.t.send("Tab")
                try:
                    self.t.wait_for(lambda: self.t.screen_text()[0].rstrip() == expected,
                                    what="the line %r" % expected)
                finally:
                    self.t.send("C-u")
                    self.t.send("-l", "clear")
                    self.t.send("Enter")
                    self.t.wait_for(lambda: self.t.screen_text()[0].rstrip() == "%",
                                    what="a clear screen")

if __name__ == "__main__":
    unittest.main()
