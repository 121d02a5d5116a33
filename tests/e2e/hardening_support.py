"""What the way-out and key-stream tests need beyond the harness: a build of the program
without the sanitizers (a crash must reach the program's own handler, and valgrind cannot run
a sanitized program), processes and their CPU time read from /proc, an interactive shell in
the pane for job control, and a terminal of our own (a pty) whose output nobody reads."""

import fcntl
import os
import select
import shlex
import struct
import subprocess
import termios
import time

from harness import DRUSEL, SOURCE_DIR, Terminal

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def plain_program():
    """build/.../plain/drusel: the program built as `make` builds it, without sanitizers, next
    to the tested build. Built once; a lock keeps test files that run side by side from
    building it twice at the same time."""
    folder = os.path.join(os.path.dirname(os.path.abspath(DRUSEL)), "plain")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        configure = ["cmake", "-S", SOURCE_DIR, "-B", folder, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                     "-DDRUSEL_TESTS=OFF"]
        if not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
            subprocess.run(configure, check=True, capture_output=True)
        subprocess.run(["cmake", "--build", folder, "--target", "drusel", "-j",
                        str(os.cpu_count() or 2)], check=True, capture_output=True)
    return os.path.join(folder, "drusel")


def cpu_seconds(pid):
    """User and system time the process has used, or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def process_state(pid):
    """The process's state letter (R, S, T, Z ...), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def ended(pid):
    return process_state(pid) in (None, "Z", "X")


def wait_ended(pid, timeout):
    """Waits until the process has ended; returns the seconds that took, None on timeout."""
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if ended(pid):
            return time.monotonic() - start
        time.sleep(0.01)
    return None


def children(pid):
    out = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout
    return [int(p) for p in out.split()]


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


class InteractiveTerminal(Terminal):
    """A tmux pane running an interactive shell with job control, so that a suspended
    program comes back with `fg`. Commands are typed into it."""

    def start_shell(self):
        self.write(".bashrc", "PS1='$ '\nexport LANG=C.UTF-8 LC_ALL=C.UTF-8\ncd %s\n"
                   % shlex.quote(self.dir))
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "bash --noprofile --rcfile %s -i" % shlex.quote(os.path.join(self.dir, ".bashrc")))
        self.tmux("set-option", "-g", "status", "off", check=False)
        self.started = True
        self.wait_for(lambda: self.screen_text()[0].startswith("$"), what="the shell's prompt")

    def type_line(self, text):
        self.send("-l", text)
        self.send("Enter")

    def shell_pid(self):
        return int(self.tmux("display", "-p", "-t", "0", "#{pane_pid}").stdout.strip())


class OwnPty:
    """The program on a pseudo terminal of our own, 80 x 25. Keys are written to the master;
    what the program writes is read only when asked, so a test can leave the output to pile
    up as on a terminal that stopped reading."""

    def __init__(self, test, program, args, cwd, ignore_hangup=False):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.settings_before = termios.tcgetattr(self.slave)

        def become_terminal_owner():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if ignore_hangup:
                import signal
                signal.signal(signal.SIGHUP, signal.SIG_IGN)

        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")
        self.process = subprocess.Popen(
            [program] + list(args), cwd=cwd, stdin=self.slave, stdout=self.slave,
            stderr=self.slave, start_new_session=True, preexec_fn=become_terminal_owner, env=env)
        self.pid = self.process.pid
        test.addCleanup(self.close)

    def write(self, data):
        """Writes all of data (a blocking write: the program reads as it comes)."""
        view = memoryview(data)
        while view:
            view = view[os.write(self.master, view):]

    def read_some(self, timeout):
        """What the program has written, as soon as there is any; b"" after `timeout` seconds
        without output, None once the program has closed the terminal."""
        if self.master is None:
            return None
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            return os.read(self.master, 65536) or None
        except OSError:  # EIO: nobody has the terminal open any more
            return None

    def unread_input(self):
        """Bytes written to the program that it has not read yet."""
        count = struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]
        return count

    def waiting_for_input(self):
        """Whether the program sleeps in its wait for a key, with nothing left to read."""
        try:
            with open("/proc/%d/wchan" % self.pid) as f:
                in_poll = "poll" in f.read()
        except OSError:
            return False
        return in_poll and process_state(self.pid) == "S" and self.unread_input() == 0

    def settings_restored(self):
        return termios.tcgetattr(self.slave) == self.settings_before

    def close_master(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.close_master()
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None
