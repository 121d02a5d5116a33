"""Every way out of the program gives the terminal back: the stty settings as they were, the
cursor shown, the alternate screen left, and no process of the program left behind. ESC, the
hard failures, the ending signals, a suspend with Ctrl-Z and `fg`, SIGSTOP and SIGCONT, a
storm of resizes while drawing, a crash, a terminal that closes under the program and one
that stops taking its output."""

import fcntl
import os
import shutil
import signal
import struct
import termios
import time
import unittest

from harness import DRUSEL, HEADER, SOURCE_DIR, WORKED_EXAMPLE, Terminal, require_tmux
from hardening_support import (InteractiveTerminal, OwnPty, children, command_name,
                               cpu_seconds, ended, plain_program, process_state, wait_ended)

def long_node(lines):
    return "@node Main \"Long\"\n" + "".join(
        "line %d of the long node\n" % i for i in range(lines)) + "@endnode\n"


# A load shows its progress only once it has run for a moment: a document that ends in 2 GB
# of NUL bytes (a hole in the file, made at once and taking no disk) takes more than a second
# to load in any build, so that its progress row is there to wait for.
SLOW_TAIL = 2 << 30


class WayOutTest(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def start(self, content, args=(), program=None, before="", name="DRUSEL.DOC",
              width=80, height=25, tail=0):
        t = Terminal(self, width=width, height=height)
        path = t.write(name, content)
        if tail:
            os.truncate(path, os.path.getsize(path) + tail)
        t.start(list(args), program=program, before=before)
        return t

    def running_pid(self, t):
        t.wait_for_header()
        pid = t.pid()
        self.assertIsNotNone(pid)
        return pid

    def assert_given_back(self, t, code, pid=None):
        t.assert_given_back(code)
        if pid is not None:
            self.assertIsNotNone(wait_ended(pid, 2.0), "the program is still there")
        shell = int(t.tmux("display", "-p", "-t", "0", "#{pane_pid}").stdout.strip())
        left = [command_name(p) for p in children(shell)]
        self.assertEqual([n for n in left if n != "sleep"], [], "processes left behind")

    def test_escape(self):
        t = self.start(WORKED_EXAMPLE)
        pid = self.running_pid(t)
        t.send("Escape")
        self.assert_given_back(t, 0, pid)

    def test_hard_failures_leave_their_message_and_code(self):
        nodes = "".join("@node N%d\n@endnode\n" % i for i in range(418))
        links = "@node Main\n" + "@{\"a\" link Main}\n" * 918 + "@endnode\n"
        cases = [
            # (content, args, exit code, message, row of the message after the end)
            (None, ["missing.doc"], 2, "Unable to open missing.doc", None),
            (nodes, [], 1, "Out of Node memory..", None),
            (links, [], 1, "Ran out of link memory..", None),
            (nodes, ["DRUSEL.DOC", "Main", "5", "20"], 1, "Out of Node memory..", 5),
            ("@node Other\n@endnode\n", [], 1,
             "drusel: DRUSEL.DOC: no node is named \"Main\"", None),
        ]
        for content, args, code, message, row in cases:
            with self.subTest(args=args, message=message):
                t = Terminal(self)
                if content is not None:
                    t.write("DRUSEL.DOC", content)
                t.start(args, before="clear")
                self.assert_given_back(t, code)
                text = t.screen_text()
                if message and row is not None:
                    self.assertTrue(text[row].startswith(message), text)
                elif message:
                    self.assertTrue(any(message in line for line in text), text)
                else:
                    self.assertTrue(all(line.strip() == "" for line in text), text)

    def test_an_open_failure_says_why_on_standard_error(self):
        cases = [
            # (args, lines on the screen after the end, text that must not be there)
            (["missing.doc"],
             ["Unable to open missing.doc", "drusel: missing.doc: No such file or directory"],
             "the guide"),
            (["."], ["Unable to open .", "drusel: .: Is a directory"], "the guide"),
            ([], ["Unable to open DRUSEL.DOC", "drusel: DRUSEL.DOC: No such file or directory",
                  "drusel: no guide is installed beside this program; "], None),
            # The band form leaves only its top row's message.
            (["missing.doc", "Main", "5", "20"], ["Unable to open missing.doc"], "No such file"),
        ]
        for args, lines, absent in cases:
            with self.subTest(args=args):
                t = Terminal(self)
                t.start(args, before="clear")
                self.assert_given_back(t, 2)
                text = t.tmux("capture-pane", "-p", "-J", "-t", "0").stdout
                for line in lines:
                    self.assertIn("\n" + line, "\n" + text)
                if absent:
                    self.assertNotIn(absent, text)
                if not args:
                    self.assertIn("drusel --help lists the forms", text)

    def test_a_missing_start_node_in_the_band_ends_on_the_last_row(self):
        t = Terminal(self)
        t.write("DRUSEL.DOC", WORKED_EXAMPLE)
        t.start(["DRUSEL.DOC", "Nowhere", "5", "20"], before="clear; echo above")
        self.assert_given_back(t, 1)
        cursor = t.cursor()
        self.assertEqual((cursor["x"], cursor["y"]), (0, 24))
        text = t.screen_text()
        self.assertEqual(text[0], "above")
        self.assertTrue(all(line.strip() == "" for line in text[1:]), text)

    def test_a_terminal_without_an_alternate_screen_ends_on_a_clean_screen(self):
        t = Terminal(self)
        t.write("DRUSEL.DOC", WORKED_EXAMPLE)
        # As GNU screen with altscreen off or xterm with titeInhibit: the switch is ignored.
        t.start(before="clear; echo before; tmux -L %s -f /dev/null set-option -g "
                       "alternate-screen off" % t.socket)
        t.wait_for_header()
        self.assertFalse(t.cursor()["alternate"])
        t.send("Escape")
        self.assert_given_back(t, 0)
        text = t.screen_text()
        self.assertTrue(all(line.strip() == "" for line in text), text)
        cursor = t.cursor()
        self.assertEqual((cursor["x"], cursor["y"]), (0, 0))

    def test_a_dumb_terminal_is_refused_before_the_document_is_read(self):
        t = Terminal(self)
        # No document: had it been opened, the run would end with the open failure (2).
        t.start(before="clear", env={"TERM": "dumb"})
        self.assertEqual(t.wait_exit(), 1)
        self.assertTrue(t.stty_restored())
        text = t.screen_text()
        self.assertEqual(text[0], "drusel: the terminal (TERM=dumb) cannot move the cursor")
        self.assertTrue(all(line.strip() == "" for line in text[1:]), text)

    def test_names_that_are_no_document(self):
        # Each ends at once with the open failure; none waits for a key or for the file.
        long_path = "/".join(["d" * 200] * 25) + "/x.doc"
        escapes = "\x1b]0;owned\x07\x1b[2J\x9b31m.doc"
        for name, setup in (("a folder", None), ("a fifo", "fifo"), ("unreadable", "unreadable"),
                            ("long", None), ("escapes", None)):
            with self.subTest(name):
                t = Terminal(self)
                os.chmod(t.dir, 0o755)
                path = {"a folder": ".", "long": long_path, "escapes": escapes}.get(name, name)
                args, program = [path], None
                if setup == "fifo":
                    os.mkfifo(os.path.join(t.dir, path))
                if setup == "unreadable":
                    t.write(path, WORKED_EXAMPLE)
                    os.chmod(os.path.join(t.dir, path), 0)
                    if os.geteuid() == 0:
                        # Root reads every file: run the program as nobody on this terminal.
                        args = ["--reuid=65534", "--regid=65534", "--clear-groups",
                                os.path.abspath(DRUSEL), path]
                        program = shutil.which("setpriv")
                        if program is None:
                            self.skipTest("running as root, and setpriv is missing")
                t.start(args, program=program, before="chmod 666 $(tty)")
                start = time.monotonic()
                self.assert_given_back(t, 2)
                self.assertLess(time.monotonic() - start, 2.0)
                # The message is printed whole on the shell's screen; a long name pushes
                # its start into the history.
                text = t.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "0").stdout
                self.assertIn("Unable to open", text)
                title = t.tmux("display", "-p", "-t", "0", "#{pane_title}").stdout
                self.assertNotIn("owned", title)
                if name == "escapes":
                    # The name's ESC bytes show as the glyph of code page 437.
                    self.assertIn("\u2190]0;owned", text)

    MEMORY_MESSAGES = ("Out of memory, exiting..", "Cannot allocate line memory, exiting..")

    def start_memory_failure(self):
        """A document whose lines cannot all be stored: the memory failure waits for a key."""
        # Without the sanitizers the heap can be limited; the lines cannot all be stored.
        program = plain_program()
        t = self.start("@node Main\n" + "x\n" * 8000000 + "@endnode\n", program=program,
                       before="ulimit -v 60000")
        messages = self.MEMORY_MESSAGES
        t.wait_for(lambda: any(t.screen_text()[0].startswith(m) for m in messages),
                   timeout=30, what="a memory failure on row 0")
        pid = t.pid()
        time.sleep(0.3)
        self.assertEqual(process_state(pid), "S", "the failure does not wait for a key")
        return t, pid

    def test_memory_failures_wait_for_a_key_then_end_with_code_3(self):
        t, pid = self.start_memory_failure()
        t.send("Enter")
        self.assert_given_back(t, 3, pid)
        messages = self.MEMORY_MESSAGES
        self.assertTrue(any(any(m in line for m in messages) for line in t.screen_text()))

    def test_a_failure_that_waits_ended_by_ctrl_c_leaves_its_message(self):
        t, pid = self.start_memory_failure()
        t.send("C-c")
        self.assert_given_back(t, 130, pid)
        messages = self.MEMORY_MESSAGES
        t.wait_for(lambda: any(any(line.startswith(m) for m in messages)
                               for line in t.screen_text()), what="the message on the shell's screen")

    def test_failures_that_abort_give_the_terminal_back_with_one_line(self):
        # Too few descriptors for the pipe that the signal handlers wake the key wait with.
        t = self.start(WORKED_EXAMPLE, program="/bin/sh",
                       args=["-c", 'ulimit -n 4 && exec "$0"', plain_program()])
        self.assert_given_back(t, 1)
        t.wait_for(lambda: "drusel: cannot make a pipe: " in t.screen_text()[0],
                   what="the line on standard error")
        lines = [line for line in t.screen_text() if line.strip()]
        self.assertEqual(len(lines), 1, lines)

    def test_memory_that_runs_out_outside_the_document_ends_with_code_3(self):
        # The smallest address space the program runs in depends on the machine's libraries:
        # it is searched for. Just below it memory runs out: the document's own (its
        # failure's message) or, where the C++ runtime is shared and takes the room of its
        # own, first an allocation of the program's own ("drusel: out of memory"); each ends
        # with code 3 and the terminal given back. Lower still nothing of the program runs
        # at all, or the runtime cannot even make the exception and ends the program.
        program = plain_program()
        folder = Terminal(self).dir
        with open(os.path.join(folder, "DRUSEL.DOC"), "w") as f:
            f.write(WORKED_EXAMPLE)

        def run(kilobytes):
            pty = OwnPty(self, "/bin/sh", ["-c", 'ulimit -v %d && exec "$0"' % kilobytes, program],
                         folder)
            output = b""
            while pty.process.poll() is None and b"\x1b[?1049h" not in output:
                output += pty.read_some(0.2) or b""
            if pty.process.poll() is None:
                time.sleep(0.1)
                pty.write(b"\x1b")  # ESC, or the key that a failure waits for
            code = pty.process.wait(timeout=10)
            while True:
                more = pty.read_some(0.1)
                if not more:
                    break
                output += more
            return code, output, pty.settings_restored()

        # Half the address space the program holds once it shows its first page is too
        # little for it to start at all.
        pty = OwnPty(self, program, [], folder)
        output = b""
        while pty.process.poll() is None and b"\x1b[?1049h" not in output:
            output += pty.read_some(0.2) or b""
        with open("/proc/%d/status" % pty.process.pid) as f:
            start_up = next(int(line.split()[1]) for line in f if line.startswith("VmSize:"))
        pty.write(b"\x1b")
        self.assertEqual(pty.process.wait(timeout=10), 0)
        low, high = start_up // 2, 64000
        self.assertNotEqual(run(low)[0], 0)
        self.assertEqual(run(high)[0], 0)
        while high - low > 16:
            middle = (low + high) // 2
            if run(middle)[0] == 0:
                high = middle
            else:
                low = middle
        endings = tuple(m.encode() + b"\r\n" for m in self.MEMORY_MESSAGES) + (
            b"drusel: out of memory\r\n",)
        failures = 0
        for kilobytes in range(high - 16, high - 16 * 80, -16):
            code, output, restored = run(kilobytes)
            if code == 0:
                continue  # the address space's layout varies a little from run to run
            self.assertTrue(restored, kilobytes)
            if code != 3:
                break
            failures += 1
            self.assertTrue(output.endswith(endings), output)
            if b"\x1b[?1049h" in output:
                self.assertGreater(output.rfind(b"\x1b[?1049l"), output.rfind(b"\x1b[?1049h"))
            if b"drusel: out of memory" in output:
                break
        self.assertGreater(failures, 0)

    def test_ending_signals(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                t = self.start(WORKED_EXAMPLE)
                pid = self.running_pid(t)
                if sig == signal.SIGINT:
                    t.send("C-c")
                else:
                    os.kill(pid, sig)
                self.assert_given_back(t, 128 + sig, pid)

    def test_every_signal_that_would_end_the_program(self):
        signals = [signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                   signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGSYS, signal.SIGTRAP,
                   signal.SIGIO, signal.SIGPWR, signal.SIGRTMIN, signal.SIGRTMAX]
        if hasattr(signal, "SIGSTKFLT"):
            signals.append(signal.SIGSTKFLT)
        for sig in signals:
            with self.subTest(signal=int(sig)):
                t = self.start(WORKED_EXAMPLE)
                pid = self.running_pid(t)
                os.kill(pid, sig)
                self.assert_given_back(t, 128 + sig, pid)

    def test_ctrl_c_quits_whatever_the_terminal_settings_were(self):
        for settings in ("raw", "-isig"):
            with self.subTest(settings=settings):
                # The settings as the user had them are what must come back.
                t = self.start(WORKED_EXAMPLE, before="stty %s; stty -g > .stty-before" % settings)
                pid = self.running_pid(t)
                t.send("C-c")
                self.assert_given_back(t, 130, pid)

    def test_the_band_ends_on_the_terminals_last_row(self):
        # Also when the terminal has more rows than the window counts (8 bits), and after a
        # crash, whose message from the shell must start at column 0.
        program = plain_program()
        for height, end in ((25, signal.SIGSEGV), (300, "Escape"), (300, signal.SIGSEGV)):
            with self.subTest(height=height, end=end):
                t = self.start(WORKED_EXAMPLE, args=["DRUSEL.DOC", "Main", "5", "20"],
                               program=program, height=height)
                t.wait_for_header(row=5)
                pid = t.pid()
                if end == "Escape":
                    t.send("Escape")
                else:
                    os.kill(pid, end)
                self.assert_given_back(t, 0 if end == "Escape" else 128 + end, pid)
                if end == "Escape":
                    self.assertTrue(t.text(5).startswith(HEADER[:30]))
                else:
                    # The shell's message stands whole on a line of its own.
                    t.wait_for(lambda: any("Segmentation fault" in line
                                           for line in t.screen_text()),
                               what="the shell's message on one line")
                cursor = t.cursor()
                self.assertEqual((cursor["x"], cursor["y"]), (0, height - 1))

    def test_a_signal_while_loading(self):
        t = self.start(long_node(300000), tail=SLOW_TAIL)
        t.wait_for_text(0, "Lines read:")
        pid = t.pid()
        os.kill(pid, signal.SIGTERM)
        self.assert_given_back(t, 128 + signal.SIGTERM, pid)

    def test_ctrl_z_then_fg_redraws_the_whole_page(self):
        t = InteractiveTerminal(self)
        t.write("DRUSEL.DOC", long_node(100))
        t.start_shell()
        # A stopped job's status would end a list of commands at once: one command a line.
        t.type_line("stty -g > .stty-before")
        t.type_line(os.path.abspath(DRUSEL))
        t.wait_for_header()
        t.send("NPage")
        t.wait_for_text(3, "line 22 ")
        page = visible_page(t)

        t.send("C-z")
        t.wait_for(lambda: not t.cursor()["alternate"], what="the shell's screen")
        self.assertTrue(t.cursor()["visible"])
        t.type_line("stty -g > .stty-stopped.tmp; mv .stty-stopped.tmp .stty-stopped; clear")
        t.wait_for(lambda: os.path.exists(os.path.join(t.dir, ".stty-stopped")),
                   what="the settings of the stopped program's terminal")
        with open(os.path.join(t.dir, ".stty-before")) as a, \
                open(os.path.join(t.dir, ".stty-stopped")) as b:
            self.assertEqual(a.read(), b.read(), "a stopped program left its settings")

        t.type_line("fg")
        t.wait_for(lambda: visible_page(t) == page, what="the whole page drawn again")
        t.send("Escape")
        t.wait_for(lambda: not t.cursor()["alternate"], what="the shell's screen")
        t.type_line("echo $? > .exit.tmp; mv .exit.tmp .exit; "
                    "stty -g > .stty-after.tmp; mv .stty-after.tmp .stty-after")
        self.assertEqual(t.wait_exit(), 0)
        self.assertTrue(t.stty_restored())
        self.assertTrue(t.cursor()["visible"])

    def test_sigstop_then_sigcont_takes_the_terminal_again(self):
        t = self.start(long_node(100))
        pid = self.running_pid(t)
        os.kill(pid, signal.SIGSTOP)
        t.wait_for(lambda: process_state(pid) == "T", what="the program stopped")
        # The resize waits for the process; once continued it draws the page whole.
        t.resize(80, 30)
        time.sleep(0.2)
        self.assertFalse(t.text(29).startswith("line 26 "))
        os.kill(pid, signal.SIGCONT)
        t.wait_for_text(29, "line 26 ")
        self.assertTrue(t.text(0).startswith(HEADER[:30]))
        t.send("Escape")
        self.assert_given_back(t, 0, pid)

    def test_resize_storm_while_drawing(self):
        t = self.start(long_node(200000), tail=SLOW_TAIL)
        t.wait_for_text(0, "Lines read:")
        pid = t.pid()
        sizes = [(100, 40), (60, 15), (80, 5), (120, 60), (80, 25)]
        for i in range(60):
            if i % 6 == 0:
                t.resize(*sizes[(i // 6) % len(sizes)])
            os.kill(pid, signal.SIGWINCH)
            time.sleep(0.005)
        t.wait_for_header()
        for i in range(60):
            t.send("NPage" if i % 3 else "Down")
            os.kill(pid, signal.SIGWINCH)
            if i % 10 == 0:
                t.resize(*sizes[(i // 10) % len(sizes)])
        t.resize(80, 30)
        t.send("Home")
        # One capture must hold the whole first page: a SIGWINCH of the storm that is acted on
        # late redraws the page once more, and a capture taken while tmux is still reading that
        # frame shows it half drawn.
        def first_page(rows):
            return (rows[0].startswith(HEADER[:30]) and rows[3].startswith("line 0 ")
                    and "line 26 " in rows[29])
        t.wait_for(lambda: first_page(t.screen_text()), what="the first page at 80x30")
        self.assertLess(cpu_seconds(pid), 30)
        t.send("Escape")
        self.assert_given_back(t, 0, pid)

    def test_a_crash_gives_the_terminal_back(self):
        # The sanitizers would take the fault themselves; the program's handler must.
        program = plain_program()
        for sig, args in ((signal.SIGSEGV, []), (signal.SIGABRT, []),
                          (signal.SIGSEGV, ["DRUSEL.DOC", "Main", "5", "20"])):
            with self.subTest(signal=sig.name, args=args):
                t = self.start(WORKED_EXAMPLE, args=args, program=program)
                t.wait_for_header(row=5 if args else 0)
                pid = t.pid()
                os.kill(pid, sig)
                self.assert_given_back(t, 128 + sig, pid)

    def test_the_terminal_closed_under_the_program(self):
        # With the hangup ignored the program only sees its reads fail.
        for before in ("", "trap '' HUP"):
            with self.subTest(hangup="ignored" if before else "delivered"):
                t = self.start(WORKED_EXAMPLE, before=before)
                pid = self.running_pid(t)
                shell = int(t.tmux("display", "-p", "-t", "0", "#{pane_pid}").stdout.strip())
                self.addCleanup(_kill_quietly, shell)
                used = cpu_seconds(pid)
                t.tmux("kill-server")
                t.started = False
                taken = wait_ended(pid, 1.0)
                self.assertIsNotNone(taken, "the program did not end within a second")
                spent = cpu_seconds(pid)
                if spent is not None:
                    self.assertLess(spent - used, 0.5, "the program spun")
                if before:
                    self.assertEqual(t.wait_exit(), 128 + signal.SIGHUP)

    def test_a_terminal_that_stops_taking_output(self):
        # The program's own pty, whose output nobody reads: its writes fail after a while.
        folder = Terminal(self).dir
        with open(os.path.join(folder, "long.doc"), "w") as f:
            f.write(long_node(3000))
        pty = OwnPty(self, os.path.abspath(DRUSEL), ["long.doc"], folder)
        time.sleep(0.5)
        for i in range(3000):
            if pty.process.poll() is not None:
                break
            pty.write(b"\x1b[6~" if i % 2 == 0 else b"\x1b[5~")
            time.sleep(0.002)
        try:
            code = pty.process.wait(timeout=5)
        except Exception:
            self.fail("the program hangs on a terminal that takes no output (%s)"
                      % open("/proc/%d/wchan" % pty.pid).read())
        self.assertEqual(code, 128 + signal.SIGHUP)
        self.assertTrue(pty.settings_restored())
        # When the terminal reads again, the frames still queued for it are gone and the
        # restore comes last: the alternate screen left, the cursor shown.
        output = b""
        while True:
            more = pty.read_some(0.2)
            if not more:
                break
            output += more
        self.assertGreater(output.rfind(b"\x1b[?1049l"), output.rfind(b"\x1b[?1049h"))
        self.assertGreater(output.rfind(b"\x1b[?25h"), output.rfind(b"\x1b[?25l"))

    def test_a_signal_ends_the_program_while_a_frame_waits_for_the_terminal(self):
        # Output piles up unread until a frame's write has to wait; SIGTERM then ends the
        # run at once, with its own status, instead of after the stall.
        folder = Terminal(self).dir
        with open(os.path.join(folder, "long.doc"), "w") as f:
            f.write(long_node(3000))
        pty = OwnPty(self, os.path.abspath(DRUSEL), ["long.doc"], folder)
        time.sleep(0.5)
        # One key at a time, each drawn, until the program stops reading them: it is then
        # held in a frame's write.
        def unread():
            return struct.unpack("i", fcntl.ioctl(pty.slave, termios.FIONREAD, b"\0" * 4))[0]
        blocked = False
        for i in range(5000):
            pty.write(b"\x1b[6~" if i % 2 == 0 else b"\x1b[5~")
            time.sleep(0.002)
            if unread() > 0:
                time.sleep(0.1)
                if unread() > 0:
                    blocked = True
                    break
        self.assertTrue(blocked, "the output never piled up")
        sent = time.monotonic()
        os.kill(pty.pid, signal.SIGTERM)
        code = pty.process.wait(timeout=5)
        self.assertLess(time.monotonic() - sent, 1.0)
        self.assertEqual(code, 128 + signal.SIGTERM)
        self.assertTrue(pty.settings_restored())


class ValgrindTest(unittest.TestCase):
    """ESC after a browse of the guide gives back every block of memory and every descriptor
    but the three it started with, and nothing is read or written amiss on the way."""

    def test_browsing_the_guide_under_valgrind(self):
        require_tmux(self)
        valgrind = shutil.which("valgrind")
        if valgrind is None:
            self.fail("valgrind is needed for this test")
        program = plain_program()
        t = Terminal(self)
        with open(os.path.join(SOURCE_DIR, "examples", "DRUSEL.DOC"), "rb") as f:
            t.write("DRUSEL.DOC", f.read())
        # Valgrind reports on the program's standard error, away from the terminal.
        t.start(["--leak-check=full", "--show-leak-kinds=all", "--track-fds=yes",
                 "--error-exitcode=99", program], program=valgrind, before="exec 2>.valgrind")
        t.wait_for_header(timeout=30)
        title = t.text(1)
        for key in ("Down", "Enter", "NPage", "End", "Home", "Left", "i", "c", "Left", "Left",
                    "Down", "Down", "Enter"):
            t.send(key)
            time.sleep(0.2)
        t.wait_for(lambda: t.text(1) != title, what="a link followed")
        t.send("Escape")
        self.assertEqual(t.wait_exit(timeout=30), 0)
        with open(os.path.join(t.dir, ".valgrind")) as f:
            report = f.read()
        self.assertIn("ERROR SUMMARY: 0 errors", report, report)
        self.assertIn("All heap blocks were freed", report, report)
        self.assertIn("FILE DESCRIPTORS: 3 open (3 std) at exit", report, report)


def visible_page(t):
    """What each cell shows: its character and colours, only the background for a blank."""
    return [[(c.ch, c.bg) if c.ch == " " else (c.ch, c.attr) for c in row] for row in t.cells()]


def _kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass


if __name__ == "__main__":
    unittest.main()
