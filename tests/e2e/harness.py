"""Drives build/drusel in a real terminal: its own tmux server per test, 80x25 by default.

A test writes its documents into a temporary folder, starts the program through a small
shell wrapper (which survives a Ctrl-C meant for the program, records the terminal's stty
state before and after, and writes the exit code to a file), sends keys and reads the screen
back as cells: character, foreground and background as PC colour numbers.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

DRUSEL = os.environ.get("DRUSEL") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "drusel")
SOURCE_DIR = os.environ.get("DRUSEL_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))

HEADER = (" Drusel Software Hypertext -   Browse:  < >  \u2191 \u2193  Index  Contents  "
          "ESC to quit  ")

# The two-node document of the format's worked example: a colour switch and a link to Help.
WORKED_EXAMPLE = (
    "@toc Main\n"
    "@index Help\n"
    "@node Main \"Welcome\"\n"
    "Press @{b}Enter@{u} on @{\"the help\" link Help}.\n"
    "@endnode\n"
    "@node Help\n"
    "Help text.\n"
    "@endnode\n")

# ANSI colour number -> PC colour number (PC swaps blue/red and cyan/brown against ANSI).
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pc_attr(fg, bg):
    return (bg << 4) | fg


class Cell:
    __slots__ = ("ch", "fg", "bg")

    def __init__(self, ch=" ", fg=None, bg=None):
        self.ch, self.fg, self.bg = ch, fg, bg

    @property
    def attr(self):
        if self.fg is None or self.bg is None:
            return None
        return pc_attr(self.fg, self.bg)

    def shows(self, attr):
        """Whether the cell looks as a cell in attr does: a blank has no visible foreground,
        so the terminal may draw it in any; only its background counts then."""
        if self.ch == " ":
            return self.bg == attr >> 4
        return self.attr == attr

    def __repr__(self):
        return "Cell(%r, fg=%r, bg=%r)" % (self.ch, self.fg, self.bg)


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_capture(text, width=80):
    """Parses `capture-pane -p -e -N` output into rows of Cells.

    The colour state carries over from one line to the next, so the capture is read as one
    stream. Default colours are None."""
    rows = []
    fg = bg = None
    for line in text.split("\n"):
        row = []
        pos = 0
        while pos < len(line):
            m = _SGR.match(line, pos)
            if m:
                params = [p for p in re.split("[;:]", m.group(1))] if m.group(1) else ["0"]
                i = 0
                while i < len(params):
                    p = int(params[i]) if params[i] else 0
                    if p == 0:
                        fg = bg = None
                    elif 30 <= p <= 37:
                        fg = _ANSI_TO_PC[p - 30]
                    elif 90 <= p <= 97:
                        fg = _ANSI_TO_PC[p - 90] + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = _ANSI_TO_PC[p - 40]
                    elif 100 <= p <= 107:
                        bg = _ANSI_TO_PC[p - 100] + 8
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == "5":
                        n = int(params[i + 2])
                        colour = _ANSI_TO_PC[n] if n < 8 else (_ANSI_TO_PC[n - 8] + 8 if n < 16 else None)
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                        i += 2
                    i += 1
                pos = m.end()
                continue
            if line[pos] == "\x1b":  # another sequence tmux may emit: skip to its final byte
                m2 = re.compile(r"\x1b(\[[0-9;?]*[@-~]|\][^\x07]*\x07|.)").match(line, pos)
                pos = m2.end() if m2 else pos + 1
                continue
            row.append(Cell(line[pos], fg, bg))
            pos += 1
        rows.append(row)
    return rows


class Terminal:
    """One tmux server with one window running the program through the wrapper."""

    def __init__(self, test, width=80, height=25):
        self.test = test
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="drusel-e2e-")
        self.socket = "drusel-%d-%s" % (os.getpid(), os.path.basename(self.dir))
        self.exit_file = os.path.join(self.dir, ".exit")
        self.started = False
        test.addCleanup(self.close)

    # --- files ---------------------------------------------------------------------------
    def write(self, name, content):
        path = os.path.join(self.dir, name)
        data = content.encode("latin-1") if isinstance(content, str) else content
        with open(path, "wb") as f:
            f.write(data)
        return path

    # --- running -------------------------------------------------------------------------
    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              check=check, capture_output=True, text=True)

    def start(self, args=(), before="", env=None, program=None):
        """Starts the program with args in the test folder. `before` is shell text run first
        in the pane (to print lines that a band must leave alone)."""
        program = program or os.path.abspath(DRUSEL)
        envs = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
        command = " ".join(shlex.quote(a) for a in [program] + list(args))
        script = (
            "trap : INT\n"
            "export LANG=C.UTF-8 LC_ALL=C.UTF-8\n"
            "cd %s\n"
            "stty -g > .stty-before\n"
            "%s\n"
            "%s %s\n"
            "echo $? > .exit.tmp; mv .exit.tmp .exit\n"
            "stty -g > .stty-after.tmp; mv .stty-after.tmp .stty-after\n"
            "exec sleep 100000\n" % (shlex.quote(self.dir), before, envs, command))
        self.write(".run.sh", script)
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "sh " + shlex.quote(os.path.join(self.dir, ".run.sh")))
        self.tmux("set-option", "-g", "status", "off", check=False)
        self.started = True

    def socket_path(self):
        """Where tmux makes the server's socket for -L NAME; kill-server leaves the file."""
        folder = os.environ.get("TMUX_TMPDIR") or "/tmp"
        return os.path.join(folder, "tmux-%d" % os.getuid(), self.socket)

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
        try:
            os.unlink(self.socket_path())
        except FileNotFoundError:
            pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def send(self, *keys):
        """tmux key names (Down, Enter, Escape, C-c) or literal text with -l."""
        self.tmux("send-keys", "-t", "0", *keys)

    def send_bytes(self, data):
        hexes = ["%02x" % b for b in data]
        self.tmux("send-keys", "-t", "0", "-H", *hexes)

    def send_bytes_paced(self, pieces, gap):
        """Sends each piece of bytes `gap` seconds after the one before. The pieces go through
        one tmux control client, so the gaps are as asked, not as long as starting a tmux
        command for each piece takes on a busy machine."""
        client = subprocess.Popen(
            ["tmux", "-u", "-L", self.socket, "-f", "/dev/null", "-C", "attach-session",
             "-t", "0", "-f", "ignore-size"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            lines = ["send-keys -t 0 -H %s\n" % " ".join("%02x" % b for b in piece)
                     for piece in pieces]
            for i, line in enumerate(lines):
                if i > 0:
                    time.sleep(gap)
                client.stdin.write(line.encode())
                client.stdin.flush()
            client.stdin.write(b"detach-client\n")
            client.stdin.flush()
        finally:
            client.stdin.close()
            client.wait(timeout=10)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def pid(self):
        """The program's pid (the pane's shell's child)."""
        shell = self.tmux("display", "-p", "-t", "0", "#{pane_pid}").stdout.strip()
        out = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout
        pids = [int(p) for p in out.split()]
        for p in pids:
            try:
                with open("/proc/%d/comm" % p) as f:
                    if f.read().strip() != "sleep":
                        return p
            except OSError:
                pass
        return None

    # --- reading -------------------------------------------------------------------------
    def cells(self):
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "0").stdout
        rows = parse_capture(out)
        while len(rows) < self.height:
            rows.append([])
        for row in rows:
            while len(row) < self.width:
                row.append(Cell(" ", None, None))
        return rows[: self.height]

    def text(self, row):
        return "".join(c.ch for c in self.cells()[row])

    def screen_text(self):
        out = self.tmux("capture-pane", "-p", "-N", "-t", "0").stdout
        return out.split("\n")

    def cursor(self):
        out = self.tmux("display", "-p", "-t", "0",
                        "#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on}").stdout.split()
        return {"x": int(out[0]), "y": int(out[1]), "visible": out[2] == "1",
                "alternate": out[3] == "1"}

    def wait_for(self, predicate, timeout=10.0, what="the screen"):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if predicate():
                    return
            except IndexError:
                pass
            if time.monotonic() > deadline:
                self.test.fail("timed out waiting for %s; screen:\n%s" %
                               (what, "\n".join(self.screen_text())))
            time.sleep(0.02)

    def settle(self, quiet=0.05, timeout=10.0):
        """Waits until the screen has stopped changing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.screen_text()
        still_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.01)
            now = self.screen_text()
            if now != last:
                last, still_since = now, time.monotonic()
            elif time.monotonic() - still_since >= quiet:
                return
        self.test.fail("the screen did not settle")

    def wait_for_text(self, row, needle, timeout=10.0):
        self.wait_for(lambda: needle in self.screen_text()[row], timeout,
                      "%r on row %d" % (needle, row))

    def wait_for_header(self, row=0, timeout=10.0):
        self.wait_for(lambda: self.screen_text()[row].startswith(HEADER[:30]), timeout,
                      "the header on row %d" % row)

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.exit_file):
            if time.monotonic() > deadline:
                self.test.fail("the program did not end; screen:\n%s" %
                               "\n".join(self.screen_text()))
            time.sleep(0.02)
        with open(self.exit_file) as f:
            code = int(f.read().strip())
        # The wrapper writes the stty state right after the exit code.
        after = os.path.join(self.dir, ".stty-after")
        while not os.path.exists(after) and time.monotonic() < deadline:
            time.sleep(0.02)
        return code

    def assert_given_back(self, code):
        """The program ended with code and gave the terminal back: the stty settings as
        before, the cursor shown, the alternate screen left."""
        self.test.assertEqual(self.wait_exit(), code)
        self.test.assertTrue(self.stty_restored(), "the stty settings differ after the run")
        cursor = self.cursor()
        self.test.assertTrue(cursor["visible"], "the cursor stayed hidden")
        self.test.assertFalse(cursor["alternate"], "the alternate screen stayed on")

    def stty_restored(self):
        with open(os.path.join(self.dir, ".stty-before")) as f:
            before = f.read().strip()
        with open(os.path.join(self.dir, ".stty-after")) as f:
            after = f.read().strip()
        return before == after


def require_tmux(test):
    if shutil.which("tmux") is None:
        test.fail("tmux is needed for the end-to-end tests")
    if not os.path.exists(DRUSEL):
        test.fail("the program is not built: %s" % DRUSEL)
