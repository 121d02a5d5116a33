#!/usr/bin/env python3
"""Compares what two builds of drusel show on the same random documents and keys.

    tools/compare_builds.py OLD_BINARY NEW_BINARY [--seed S] [--runs N] [--options WORDS]

Each run makes a random document (nodes, titles, colour switches, links and broken links,
long lines, CR, NUL, Ctrl-Z, bytes from 0x80 ...) and a random sequence of keys, then starts
each build on it in a pseudo-terminal of a fixed size, sends one key at a time, waits until
the output has been quiet, and keeps every byte the program wrote and the screen those bytes
make, rendered by a small terminal interpreter. The screens after every key, the terminal's
modes and settings at the end and the exit status are the verdict; byte streams that differ
while the screens agree are only a note. The hidden cursor's place counts only with the
reader's keys (--options keys), which park it on the selected link for screen readers;
elsewhere it rests wherever drawing ended. The author's modes (--check, --dump, --html,
--help, --version) run on the same document, and their output, files and statuses must agree
too.

The same seed gives the same documents, keys and command lines. The exit status is 0 when
every run agrees, 1 when one differs (the first difference is printed, its document and key
sequence saved), 2 on a usage error.
"""

import argparse
import codecs
import difflib
import fcntl
import multiprocessing
import os
import random
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

COLUMNS = 80

# ---------------------------------------------------------------------------------------
# The terminal interpreter: ECMA-48 as drusel and a shell send it, into a grid of cells.
# ---------------------------------------------------------------------------------------

BOLD, UNDERLINE, BLINK, REVERSE = 1, 2, 4, 8

# ANSI colour numbers 0-15 as the PC names them (ANSI 3 is the PC's brown, 11 its yellow).
COLOUR_NAMES = [
    "black", "red", "green", "brown", "blue", "magenta", "cyan", "light grey",
    "dark grey", "light red", "light green", "yellow", "light blue", "light magenta",
    "light cyan", "white"]
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pc_colour(ansi):
    """The PC colour number of an ANSI colour number 0-15."""
    return _ANSI_TO_PC[ansi & 7] | (ansi & 8)


class Screen:
    """What a terminal shows at one moment: the cells of the active screen as a person sees
    them (a blank shows only its background), the cursor, and the modes a program can leave
    behind."""

    __slots__ = ("cells", "cursor_visible", "cursor", "alternate", "modes", "stray")

    def __init__(self, cells, cursor_visible, cursor, alternate, modes, stray):
        self.cells = cells  # tuple of rows, each a tuple of (character, fg, bg, flags)
        self.cursor_visible = cursor_visible
        self.cursor = cursor  # (row, column)
        self.alternate = alternate
        self.modes = modes  # sorted tuple of mode names that are on
        self.stray = stray  # control characters that reached the terminal as such

    def text(self, row):
        return "".join(cell[0] for cell in self.cells[row])

    def key(self, with_hidden_cursor):
        """What two screens must share to count as the same."""
        cursor = self.cursor if (self.cursor_visible or with_hidden_cursor) else None
        return (self.cells, self.cursor_visible, cursor, self.alternate, self.modes, self.stray)


class Terminal:
    """A small xterm: cursor moves, SGR with 16 colours, erasing, scroll regions with line
    insert and delete, the alternate screen, DECTCEM, autowrap and the private modes a
    program switches. The main screen starts with a shell's lines on it, so that a program
    that writes where it should not, or does not give the screen back, shows it."""

    def __init__(self, rows, columns=COLUMNS, shell_lines=True):
        self.rows = rows
        self.columns = columns
        self.main = [self._blank_row() for _ in range(rows)]
        if shell_lines:
            for r in range(rows - 1):
                self._put_text(self.main[r], "~ shell line %d" % r)
        self.alt = [self._blank_row() for _ in range(rows)]
        self.grid = self.main
        self.alternate = False
        self.row, self.col = rows - 1, 0
        self.pending_wrap = False
        self.fg = self.bg = None
        self.flags = 0
        self.saved = None  # DECSC
        self.saved_main = None  # the cursor kept while the alternate screen is shown
        self.cursor_visible = True
        self.autowrap = True
        self.keypad_application = False
        self.private_modes = set()
        self.top, self.bottom = 0, rows - 1
        self.stray = 0
        self.unknown = []  # sequences not interpreted (kept for the report)
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._state = "ground"
        self._seq = []

    def _blank_row(self, bg=None):
        return [(" ", None, bg, 0) for _ in range(self.columns)]

    def _put_text(self, row, text):
        for i, ch in enumerate(text[: self.columns]):
            row[i] = (ch, None, None, 0)

    # Feeding ------------------------------------------------------------------------------

    def feed(self, data):
        for ch in self._decoder.decode(data):
            self._take(ch)

    def _take(self, ch):
        state = self._state
        if state == "ground":
            o = ord(ch)
            if o >= 0x20 and o != 0x7F and not 0x80 <= o <= 0x9F:
                self._print(ch)
            elif ch == "\x1b":
                self._state = "escape"
                self._seq = []
            else:
                self._control(ch)
        elif state == "escape":
            self._escape(ch)
        elif state == "csi":
            o = ord(ch)
            if 0x40 <= o <= 0x7E:
                self._state = "ground"
                self._csi("".join(self._seq), ch)
            elif 0x20 <= o <= 0x3F:
                self._seq.append(ch)
            elif ch == "\x1b":
                self._unknown("CSI " + "".join(self._seq) + " cut by ESC")
                self._state = "escape"
                self._seq = []
            else:
                self._control(ch)  # a control inside a sequence acts and the sequence goes on
        elif state == "charset":
            self._state = "ground"
        elif state == "string":  # OSC, DCS, APC, PM: up to BEL or ST
            if ch == "\x07":
                self._state = "ground"
            elif ch == "\x1b":
                self._state = "string-escape"
        elif state == "string-escape":
            self._state = "ground" if ch == "\\" else "string"

    def _escape(self, ch):
        self._state = "ground"
        if ch == "[":
            self._state = "csi"
            self._seq = []
        elif ch in "]PX^_":
            self._state = "string"
        elif ch in "()*+-./":
            self._state = "charset"
        elif ch == "7":
            self.saved = (self.row, self.col, self.fg, self.bg, self.flags)
        elif ch == "8":
            if self.saved:
                self.row, self.col, self.fg, self.bg, self.flags = self.saved
            else:
                self.row = self.col = 0
            self.pending_wrap = False
        elif ch == "=":
            self.keypad_application = True
        elif ch == ">":
            self.keypad_application = False
        elif ch == "D":
            self._line_feed()
        elif ch == "E":
            self.col = 0
            self._line_feed()
        elif ch == "M":
            self._reverse_index()
        elif ch == "c":
            self.__init__(self.rows, self.columns, shell_lines=False)
        elif ch == "\x1b":
            self._unknown("ESC ESC")
            self._state = "escape"
        else:
            self._unknown("ESC " + ch)

    def _unknown(self, what):
        if len(self.unknown) < 20:
            self.unknown.append(what)

    def _control(self, ch):
        if ch == "\r":
            self.col = 0
            self.pending_wrap = False
        elif ch in "\n\x0b\x0c":
            self._line_feed()
        elif ch == "\x08":
            if self.col > 0:
                self.col -= 1
            self.pending_wrap = False
        elif ch == "\t":
            self.col = min(self.columns - 1, (self.col // 8 + 1) * 8)
            self.pending_wrap = False
        elif ch in "\x07\x00":
            pass
        else:
            # SO, SI, DEL, C1 and the rest: a real terminal acts on some of them; a program
            # that lets one through is at fault either way.
            self.stray += 1

    def _print(self, ch):
        if self.pending_wrap:
            self.col = 0
            self._line_feed()
            self.pending_wrap = False
        self.grid[self.row][self.col] = (ch, self.fg, self.bg, self.flags)
        if self.col == self.columns - 1:
            self.pending_wrap = self.autowrap
        else:
            self.col += 1

    def _line_feed(self):
        self.pending_wrap = False
        if self.row == self.bottom:
            self._scroll_up(self.top, self.bottom, 1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _reverse_index(self):
        self.pending_wrap = False
        if self.row == self.top:
            self._scroll_down(self.top, self.bottom, 1)
        elif self.row > 0:
            self.row -= 1

    def _scroll_up(self, top, bottom, n):
        n = min(n, bottom - top + 1)
        del self.grid[top: top + n]
        for _ in range(n):
            self.grid.insert(bottom - n + 1, self._blank_row(self.bg))

    def _scroll_down(self, top, bottom, n):
        n = min(n, bottom - top + 1)
        del self.grid[bottom - n + 1: bottom + 1]
        for _ in range(n):
            self.grid.insert(top, self._blank_row(self.bg))

    def _erase(self, row, start, end):
        blank = (" ", None, self.bg, 0)
        line = self.grid[row]
        for c in range(max(0, start), min(self.columns, end)):
            line[c] = blank

    def _csi(self, params, final):
        private = ""
        if params and params[0] in "?<>=":
            private, params = params[0], params[1:]
        try:
            numbers = [int(p) if p else None for p in params.split(";")] if params else []
        except ValueError:
            self._unknown("CSI %s%s%s" % (private, params, final))
            return

        def arg(i, default=1):
            value = numbers[i] if i < len(numbers) else None
            return default if value is None or (value == 0 and default == 1) else value

        if private == "?" and final in "hl":
            for n in numbers:
                self._private_mode(n, final == "h")
            return
        if private:
            self._unknown("CSI %s%s%s" % (private, params, final))
            return
        self.pending_wrap = False if final != "m" else self.pending_wrap
        if final in "Hf":
            self.row = min(self.rows - 1, arg(0) - 1)
            self.col = min(self.columns - 1, arg(1) - 1)
        elif final == "A":
            self.row = max(self.top if self.row >= self.top else 0, self.row - arg(0))
        elif final == "B":
            self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1,
                           self.row + arg(0))
        elif final == "C":
            self.col = min(self.columns - 1, self.col + arg(0))
        elif final == "D":
            self.col = max(0, self.col - arg(0))
        elif final == "E":
            self.row = min(self.rows - 1, self.row + arg(0))
            self.col = 0
        elif final == "F":
            self.row = max(0, self.row - arg(0))
            self.col = 0
        elif final == "G" or final == "`":
            self.col = min(self.columns - 1, arg(0) - 1)
        elif final == "d":
            self.row = min(self.rows - 1, arg(0) - 1)
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self._erase(self.row, self.col, self.columns)
                for r in range(self.row + 1, self.rows):
                    self._erase(r, 0, self.columns)
            elif mode == 1:
                for r in range(0, self.row):
                    self._erase(r, 0, self.columns)
                self._erase(self.row, 0, self.col + 1)
            elif mode in (2, 3):
                for r in range(self.rows):
                    self._erase(r, 0, self.columns)
        elif final == "K":
            mode = arg(0, 0)
            if mode == 0:
                self._erase(self.row, self.col, self.columns)
            elif mode == 1:
                self._erase(self.row, 0, self.col + 1)
            elif mode == 2:
                self._erase(self.row, 0, self.columns)
        elif final == "X":
            self._erase(self.row, self.col, self.col + arg(0))
        elif final == "P":
            n = min(arg(0), self.columns - self.col)
            line = self.grid[self.row]
            del line[self.col: self.col + n]
            line.extend([(" ", None, self.bg, 0)] * n)
        elif final == "@":
            n = min(arg(0), self.columns - self.col)
            line = self.grid[self.row]
            for _ in range(n):
                line.insert(self.col, (" ", None, self.bg, 0))
            del line[self.columns:]
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                if final == "L":
                    self._scroll_down(self.row, self.bottom, arg(0))
                else:
                    self._scroll_up(self.row, self.bottom, arg(0))
                self.col = 0
        elif final == "S":
            self._scroll_up(self.top, self.bottom, arg(0))
        elif final == "T":
            self._scroll_down(self.top, self.bottom, arg(0))
        elif final == "r":
            top = arg(0) - 1
            bottom = (numbers[1] if len(numbers) > 1 and numbers[1] else self.rows) - 1
            bottom = min(bottom, self.rows - 1)
            if top < bottom:
                self.top, self.bottom = top, bottom
                self.row = self.col = 0
        elif final == "m":
            self._sgr(numbers or [0])
        elif final in "hlnct":
            pass  # ANSI modes, reports and window operations change nothing that is shown
        else:
            self._unknown("CSI %s%s" % (params, final))

    def _sgr(self, numbers):
        i = 0
        while i < len(numbers):
            n = numbers[i] or 0
            if n == 0:
                self.fg = self.bg = None
                self.flags = 0
            elif n == 1:
                self.flags |= BOLD
            elif n == 4:
                self.flags |= UNDERLINE
            elif n == 5:
                self.flags |= BLINK
            elif n == 7:
                self.flags |= REVERSE
            elif n == 22:
                self.flags &= ~BOLD
            elif n == 24:
                self.flags &= ~UNDERLINE
            elif n == 25:
                self.flags &= ~BLINK
            elif n == 27:
                self.flags &= ~REVERSE
            elif 30 <= n <= 37:
                self.fg = n - 30
            elif n == 39:
                self.fg = None
            elif 40 <= n <= 47:
                self.bg = n - 40
            elif n == 49:
                self.bg = None
            elif 90 <= n <= 97:
                self.fg = n - 90 + 8
            elif 100 <= n <= 107:
                self.bg = n - 100 + 8
            elif n in (38, 48):
                kind = numbers[i + 1] if i + 1 < len(numbers) else None
                value = ("x256:%s" % numbers[i + 2] if kind == 5 and i + 2 < len(numbers)
                         else "rgb")
                if n == 38:
                    self.fg = value
                else:
                    self.bg = value
                i += 2 if kind == 5 else 4
            else:
                self._unknown("SGR %d" % n)
            i += 1

    def _private_mode(self, n, on):
        if n == 25:
            self.cursor_visible = on
        elif n == 7:
            self.autowrap = on
        elif n in (1049, 1047, 47):
            if on and not self.alternate:
                if n == 1049:
                    self.saved_main = (self.row, self.col, self.fg, self.bg, self.flags)
                self.alternate = True
                self.grid = self.alt
                if n != 47:
                    for r in range(self.rows):
                        self.alt[r] = self._blank_row()
            elif not on and self.alternate:
                self.alternate = False
                self.grid = self.main
                if n == 1049 and self.saved_main:
                    self.row, self.col, self.fg, self.bg, self.flags = self.saved_main
        elif n is not None:
            if on:
                self.private_modes.add(n)
            else:
                self.private_modes.discard(n)

    # Reading back -------------------------------------------------------------------------

    def screen(self):
        rows = []
        for line in self.grid:
            cells = []
            for ch, fg, bg, flags in line:
                if flags & REVERSE:
                    fg, bg = ("bg" if bg is None else bg), ("fg" if fg is None else fg)
                if ch == " " and not flags & UNDERLINE:
                    cells.append((" ", None, bg, 0))
                else:
                    cells.append((ch, fg, bg, flags & (BOLD | UNDERLINE | BLINK)))
            rows.append(tuple(cells))
        modes = ["mode %d" % m for m in sorted(self.private_modes)]
        if not self.autowrap:
            modes.append("autowrap off")
        if self.keypad_application:
            modes.append("keypad application")
        if (self.top, self.bottom) != (0, self.rows - 1):
            modes.append("scroll region %d-%d" % (self.top + 1, self.bottom + 1))
        return Screen(tuple(rows), self.cursor_visible, (self.row, self.col), self.alternate,
                      tuple(modes), self.stray)


# ---------------------------------------------------------------------------------------
# Showing screens and their differences.
# ---------------------------------------------------------------------------------------


def colour_name(value):
    if value is None:
        return "default"
    if isinstance(value, int):
        return COLOUR_NAMES[value]
    return str(value)


def describe_colours(fg, bg, flags):
    text = "%s on %s" % ("blank" if fg == "blank" else colour_name(fg), colour_name(bg))
    if isinstance(fg, int) and isinstance(bg, int) and bg < 8:
        text += " (attribute 0x%02X)" % (pc_colour(bg) << 4 | pc_colour(fg))
    for bit, name in ((BOLD, "bold"), (UNDERLINE, "underline"), (BLINK, "blink")):
        if flags & bit:
            text += ", " + name
    return text


def screen_lines(screen, legend):
    """The screen as text rows, each followed by a row of colour letters from legend."""
    out = []
    for r, row in enumerate(screen.cells):
        out.append("%3d |%s|" % (r, "".join(cell[0] for cell in row)))
        out.append("    |%s|" % "".join(legend.letter(cell) for cell in row))
    return out


class Legend:
    """One letter for each combination of colours, shared by the screens it shows."""

    LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"

    def __init__(self):
        self.letters = {}

    def letter(self, cell):
        key = ("blank", cell[2], 0) if cell[0] == " " else (cell[1], cell[2], cell[3])
        if key not in self.letters:
            index = len(self.letters)
            self.letters[key] = self.LETTERS[index] if index < len(self.LETTERS) else "?"
        return self.letters[key]

    def lines(self):
        return ["  %s: %s" % (letter, describe_colours(*key))
                for key, letter in self.letters.items()]


def describe_state(screen):
    cursor = "visible" if screen.cursor_visible else "hidden"
    parts = ["cursor %s at row %d column %d" % (cursor, screen.cursor[0], screen.cursor[1]),
             "alternate screen" if screen.alternate else "main screen"]
    parts.extend(screen.modes)
    if screen.stray:
        parts.append("%d stray control characters" % screen.stray)
    return ", ".join(parts)


# Rows of a screen difference that the report shows; the saved screens have them all.
MAX_DIFF_ROWS = 6


def screen_diff(old, new, with_hidden_cursor):
    """A readable account of how two screens differ: the rows that differ, old above new,
    with their colours as letters and a marker under each differing column."""
    legend = Legend()
    out = []
    rows = max(len(old.cells), len(new.cells))
    shown = 0
    for r in range(rows):
        a = old.cells[r] if r < len(old.cells) else ()
        b = new.cells[r] if r < len(new.cells) else ()
        if a == b:
            continue
        shown += 1
        if shown > MAX_DIFF_ROWS:
            continue
        marks = "".join(" " if i < len(a) and i < len(b) and a[i] == b[i] else "^"
                        for i in range(max(len(a), len(b))))
        out.append("row %d:" % r)
        out.append("  old |%s|" % "".join(cell[0] for cell in a))
        out.append("      |%s|" % "".join(legend.letter(cell) for cell in a))
        out.append("  new |%s|" % "".join(cell[0] for cell in b))
        out.append("      |%s|" % "".join(legend.letter(cell) for cell in b))
        out.append("       %s" % marks.rstrip())
    if shown > MAX_DIFF_ROWS:
        out.append("... %d more rows differ (the whole screens are saved with the case)"
                   % (shown - MAX_DIFF_ROWS))
    old_state, new_state = describe_state(old), describe_state(new)
    if old.key(with_hidden_cursor)[1:] != new.key(with_hidden_cursor)[1:]:
        out.append("old: " + old_state)
        out.append("new: " + new_state)
    if legend.letters:
        out.append("colours:")
        out.extend(legend.lines())
    return out


def show_screen(screen):
    legend = Legend()
    lines = screen_lines(screen, legend)
    lines.append(describe_state(screen))
    lines.append("colours:")
    lines.extend(legend.lines())
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------------------
# Random documents.
# ---------------------------------------------------------------------------------------

WORDS = ("the page node link text drusel help keys index contents reading writing colour "
         "switch title limits line lines screen browser terminal document nodes Main back "
         "forward search match a an of to in on with from and or is are every one two "
         "Welcome Keys Enter Down Up PgDn End Home").split()
NAME_POOL = ["Help", "Keys", "Page", "Index", "Contents", "Intro", "Limits", "Notes", "Last",
             "main", "MAIN", "Main2", "a", "b", "X-1", "x_y", "What?", "na\u00efve",
             "caf\xe9", "Tab\tName", "brace}", "at@sign", "q\"uote"]


# Characters written in UTF-8 (as their bytes): ones code page 437 has, typographic ones it
# stands in for, ones it lacks, and byte runs that are no UTF-8 at all.
UTF8_PIECES = [ch.encode() for ch in
               "\u00e9\u00ef\u00fc\u00f1\u00c5\u00e7\u03b1\u03c0\u03a3\u00b5\u03a9\u2500\u2502"
               "\u250c\u2550\u2591\u2588\u2190\u2191\u201c\u201d\u2018\u2019\u2013\u2014\u2212"
               "\u2026\u00a0\u2009\u200b\ufeff\u20ac\u4e2d\U0001f600\u00ad\u0301"] + [
    b"\xc3", b"\xe2\x82", b"\xff", b"\xed\xa0\x80", b"\xc0\xaf", b"\xf4\x90\x80\x80", b"\x80"]
CODING_LINES = [b"@remark coding: utf-8", b"@remark -*- coding: utf-8 -*-",
                b"@remark coding=UTF-8", b"@remark Coding : Utf-8", b"@remark coding: latin-1",
                b"@remark vim: set fileencoding=utf-8 :", b"@remarkcoding: utf-8"]


def latin(text):
    """A text of code points 0-255 as the bytes it stands for."""
    return text.encode("latin-1")


class DocumentMaker:
    """Builds one random document from a random source; every choice comes from it, so the
    same seed gives the same bytes."""

    def __init__(self, rng, examples=None):
        self.rng = rng
        self.examples = [os.path.join(examples, name) for name in ("DRUSEL.DOC", "UTF8.DOC")
                         if examples and os.path.exists(os.path.join(examples, name))]
        self.utf8 = False

    def make(self):
        rng = self.rng
        profile = rng.choices(
            ["small", "medium", "long", "large", "nodes-over", "links-over", "guide"],
            weights=[40, 30, 10, 6, 3, 3, 8])[0]
        if profile == "guide" and self.examples:
            return self._guide(), profile
        if profile == "guide":
            profile = "small"
        # A document written in UTF-8 says so with a coding line among its first lines.
        self.utf8 = rng.random() < 0.2
        counts = {"small": (1, 6), "medium": (6, 40), "long": (1, 5), "large": (150, 417),
                  "nodes-over": (418, 440), "links-over": (30, 60)}[profile]
        node_count = rng.randint(*counts)
        names = self._names(node_count)
        self.names = names
        self.existing = sorted(set(names))
        lines = []
        if rng.random() < 0.5:
            lines.append(b"@remark made by compare_builds " + latin(self._words(rng.randint(0, 6))))
        lines.extend(self._toc_index())
        lines_per_node = {"small": (0, 30), "medium": (0, 12), "long": (30, 120),
                          "large": (0, 3), "nodes-over": (0, 1), "links-over": (10, 20)}[profile]
        links_per_line = 20 if profile == "links-over" else None
        for i, name in enumerate(names):
            if rng.random() < 0.08:
                lines.extend(self._text_line() for _ in range(rng.randint(1, 3)))  # outside
            lines.append(self._node_line(name))
            for _ in range(rng.randint(*lines_per_node)):
                if rng.random() < 0.04:
                    lines.append(self._stray_directive())
                lines.append(self._text_line(links_per_line))
            if rng.random() < 0.9:
                lines.append(rng.choice([b"@endnode"] * 12 + [b"@endnode trailing words",
                                                               b"@ENDNODE", b" @endnode"]))
            if rng.random() < 0.03:
                lines.append(b"@endnode")
        if rng.random() < 0.2:
            lines.extend(self._toc_index())  # a later @toc or @index wins
        if self.utf8:
            coding = rng.choices(CODING_LINES, weights=[60, 10, 8, 8, 6, 4, 4])[0]
            where = rng.randint(0, 4) if rng.random() < 0.85 else rng.randint(5, 8)
            lines.insert(min(where, len(lines)), coding)
            if rng.random() < 0.05:
                lines[0] = b"\xef\xbb\xbf" + lines[0]  # a byte order mark in front
        return self._join(lines), profile

    def _guide(self):
        rng = self.rng
        with open(rng.choice(self.examples), "rb") as f:
            lines = f.read().split(b"\n")
        # A few lines dropped, doubled or swapped keep the guide's shape but not its text.
        for _ in range(rng.randint(0, 6)):
            i = rng.randrange(len(lines))
            op = rng.random()
            if op < 0.4:
                del lines[i]
            elif op < 0.7:
                lines.insert(i, lines[i])
            else:
                j = rng.randrange(len(lines))
                lines[i], lines[j] = lines[j], lines[i]
        self.names = []
        for line in lines:
            if line.startswith(b"@node "):
                words = line[6:].split()
                if words:
                    self.names.append(words[0].decode("latin-1"))
        self.existing = sorted(set(self.names))
        return b"\n".join(lines)

    def _names(self, count):
        rng = self.rng
        names = []
        for i in range(count):
            r = rng.random()
            if r < 0.55:
                names.append("N%d" % i)
            elif r < 0.85:
                names.append(rng.choice(NAME_POOL))
            elif r < 0.95:
                names.append("".join(rng.choice("abcXYZ019-_") for _ in range(rng.randint(1, 12))))
            else:
                names.append("L" * rng.choice([48, 49, 50, 60]))
        r = rng.random()
        if r < 0.8 and names:
            names[0] = "Main"
        elif r < 0.93 and names:
            names[rng.randrange(len(names))] = "Main"
        # else: no node named Main
        return names

    def _target(self):
        rng = self.rng
        r = rng.random()
        if r < 0.75 and self.names:
            return rng.choice(self.names)
        if r < 0.85:
            return rng.choice(["Missing", "main", "Nowhere", "N9999"])
        if r < 0.93:
            return "T" * rng.choice([50, 51, 70])
        return rng.choice(["Main", "Index", "Contents"])

    def _toc_index(self):
        rng = self.rng
        out = []
        for keyword in ("toc", "index"):
            r = rng.random()
            if r < 0.25:
                continue
            name = self._target() if rng.random() < 0.8 else rng.choice(["Contents", "Index"])
            form = rng.choices(["@%s %s", "@%s  %s", "@%s%s", "@%s", "@%s %s extra words",
                                "@%S %s", " @%s %s"], weights=[70, 6, 4, 4, 6, 3, 3])[0]
            if form == "@%s":
                out.append(latin("@" + keyword))
            elif form == "@%S %s":
                out.append(latin("@%s %s" % (keyword.upper(), name)))
            else:
                out.append(latin(form % (keyword, name)))
        rng.shuffle(out)
        return out

    def _node_line(self, name):
        rng = self.rng
        r = rng.random()
        if name == "Main" and r >= 0.7 and rng.random() < 0.85:
            r = rng.random() * 0.7  # the start node is mostly written as it should be
        if r < 0.5:
            title = self._words(rng.randint(1, 6))
            return latin('@node %s "%s"' % (name, title))
        if r < 0.7:
            return latin("@node " + name)
        if r < 0.75:
            return latin('@node %s "%s' % (name, self._words(3)))  # the quote not closed
        if r < 0.8:
            return latin('@node %s "%s"' % (name, "W" * rng.choice([78, 79, 80, 81, 100])))
        if r < 0.84:
            return latin('@node %s"%s"' % (name, self._words(2)))  # the quote against the name
        if r < 0.87:
            return latin("@node")
        if r < 0.9:
            return latin('@node "%s" %s' % (self._words(2), name))
        if r < 0.93:
            return latin('@node %s "%s"' % (name, self._odd_text(rng.randint(1, 10))))
        return latin('@node %s "%s" more after' % (name, self._words(2)))

    def _stray_directive(self):
        rng = self.rng
        return rng.choice([
            b"@remark inside a node", b"@remarkable", b"@Remark shown as text",
            latin("@toc " + self._target()), latin("@index " + self._target()),
            b"@", b"@{", b"@n", b"@nodes are not nodes"])

    def _words(self, n):
        return " ".join(self.rng.choice(WORDS) for _ in range(n))

    def _odd_text(self, n):
        rng = self.rng
        out = []
        for _ in range(n):
            r = rng.random()
            if r < 0.4:
                out.append(chr(rng.randint(0x80, 0xFF)))
            elif r < 0.55:
                out.append(chr(rng.choice([1, 2, 7, 8, 9, 11, 12, 14, 27, 28, 31, 127])))
            elif r < 0.7 or (self.utf8 and r < 0.9):
                out.append(rng.choice(UTF8_PIECES).decode("latin-1"))
            elif r < 0.8:
                out.append("\x1b[31m")
            else:
                out.append(rng.choice("@{}\"~^|\\"))
        return "".join(out)

    def _colour_switch(self):
        rng = self.rng
        return rng.choices(["@{i}", "@{b}", "@{u}", "@{bold}", "@{B}", "@{x}", "@{}", "@{i",
                            "@{ u}", "@{italic text}"],
                           weights=[20, 20, 25, 4, 3, 3, 2, 2, 2, 3])[0]

    def _link(self):
        rng = self.rng
        shown = self._words(rng.randint(1, 3)) if rng.random() < 0.93 else ""
        target = self._target()
        r = rng.random()
        if r < 0.8:
            return '@{"%s" link %s}' % (shown, target)
        if r < 0.85:
            return '@{"%s" words between link %s and after}' % (shown, target)
        if r < 0.89:
            return '@{"%s" %s}' % (shown, target)  # no "link " of its own
        if r < 0.92:
            return '@{"%s' % shown  # the quote never closes
        if r < 0.95:
            return '@{"%s" link %s' % (shown, target)  # no "}"
        if r < 0.97:
            return '@{"@{b}%s}" link %s}' % (shown, target)
        return '@{"%s" link  %s }' % (shown, target)

    def _text_line(self, links=None):
        rng = self.rng
        r = rng.random()
        if r < 0.08:
            return b""
        target = rng.choices([rng.randint(5, 75), rng.randint(100, 160), rng.randint(290, 310),
                              rng.randint(400, 900)], weights=[80, 12, 5, 3])[0]
        parts = []
        length = 0
        while length < target:
            r = rng.random()
            if links is not None and r < 0.5:
                piece = '@{"%s" link %s} ' % (rng.choice(WORDS), self._target())
            elif r < 0.62:
                piece = rng.choice(WORDS) + " "
            elif r < 0.72:
                piece = self._colour_switch()
            elif r < 0.84:
                piece = self._link()
            elif r < 0.9:
                piece = " " * rng.randint(1, 6)
            elif r < 0.96:
                piece = self._odd_text(rng.randint(1, 4))
            else:
                piece = rng.choice(["@", "@@", "{", "}", "@{b}@{i}", "@{\"a\" link Main}@{b}",
                                    "@{u}x", "\"", "link Main}"])
            parts.append(piece)
            length += len(piece)
        line = latin("".join(parts))
        r = rng.random()
        if r < 0.03:
            cut = rng.randrange(len(line) + 1)
            line = line[:cut] + b"\x00" + line[cut:]  # a NUL ends the line's text
        elif r < 0.05:
            cut = rng.randrange(len(line) + 1)
            line = line[:cut] + b"\r" + line[cut:]  # a lone CR is dropped
        return line

    def _join(self, lines):
        rng = self.rng
        ending = rng.choices([b"\n", b"\r\n", b"mixed"], weights=[75, 15, 10])[0]
        out = bytearray()
        for line in lines:
            out += line
            if ending == b"mixed":
                out += b"\r\n" if rng.random() < 0.5 else b"\n"
            else:
                out += ending
        if rng.random() < 0.1 and out.endswith(b"\n"):
            out = out.rstrip(b"\r\n")  # the last line without its line end
        if rng.random() < 0.04:
            cut = rng.randrange(len(out) + 1)
            out = out[:cut] + b"\x1a" + out[cut:] + b"@node Hidden\nafter Ctrl-Z\n@endnode\n"
        return bytes(out)


# ---------------------------------------------------------------------------------------
# Random keys.
# ---------------------------------------------------------------------------------------


class Key:
    """One key press as the terminal sends it. kind 'key' is sent in one write; 'split' in
    two writes a little apart; 'click-link' is a left click on a link cell chosen when it is
    sent, from the screen then shown (pick chooses among them); 'end' is sent only while the
    program still runs, to end it."""

    __slots__ = ("name", "data", "kind", "pick")

    def __init__(self, name, data=b"", kind="key", pick=0):
        self.name, self.data, self.kind, self.pick = name, data, kind, pick

    def __repr__(self):
        return self.name


CSI = b"\x1b["
SS3 = b"\x1bO"

PLAIN_KEYS = [  # (name, bytes, weight): the keys the plain browser knows
    ("Down", CSI + b"B", 20), ("Up", CSI + b"A", 10), ("Enter", b"\r", 8),
    ("Right", CSI + b"C", 3), ("Left", CSI + b"D", 8), ("Home", CSI + b"H", 2),
    ("Home", CSI + b"1~", 1), ("End", CSI + b"F", 2), ("End", CSI + b"4~", 1),
    ("PgUp", CSI + b"5~", 4), ("PgDn", CSI + b"6~", 5), ("i", b"i", 3), ("c", b"c", 3),
    ("Down", SS3 + b"B", 1), ("Up", SS3 + b"A", 1), ("Left", SS3 + b"D", 1),
    ("Right", SS3 + b"C", 1), ("Home", SS3 + b"H", 1), ("End", SS3 + b"F", 1),
    ("Home", CSI + b"7~", 1), ("End", CSI + b"8~", 1),
]

OTHER_KEYS = [  # keys that only redraw the plain browser, or act as one of its keys
    ("KP8", SS3 + b"x"), ("KP2", SS3 + b"r"), ("KP4", SS3 + b"t"), ("KP6", SS3 + b"v"),
    ("KP7", SS3 + b"w"), ("KP1", SS3 + b"q"), ("KP9", SS3 + b"y"), ("KP3", SS3 + b"s"),
    ("KP-Enter", SS3 + b"M"), ("KP0", SS3 + b"p"), ("KP.", SS3 + b"n"),
    ("Shift-Down", CSI + b"1;2B"), ("Shift-Up", CSI + b"1;2A"), ("Shift-End", CSI + b"1;2F"),
    ("Shift-PgDn", CSI + b"6;2~"), ("Ctrl-Down", CSI + b"1;5B"), ("Ctrl-Left", CSI + b"1;5D"),
    ("Ctrl-Home", CSI + b"1;5H"), ("Alt-Up", CSI + b"1;3A"), ("Ctrl-PgUp", CSI + b"5;5~"),
    ("F2", SS3 + b"Q"), ("F5", CSI + b"15~"), ("F10", CSI + b"21~"), ("F12", CSI + b"24~"),
    ("F1-console", CSI + b"[A"), ("Insert", CSI + b"2~"), ("Delete", CSI + b"3~"),
    ("I", b"I"), ("C", b"C"), ("x", b"x"), ("8", b"8"), ("2", b"2"), ("0", b"0"),
    ("LF", b"\n"), ("Ctrl-A", b"\x01"), ("Ctrl-D", b"\x04"), ("Ctrl-L", b"\x0c"),
    ("Ctrl-S", b"\x13"), ("Ctrl-Q", b"\x11"), ("Ctrl-O", b"\x0f"), ("Ctrl-V", b"\x16"),
    ("Ctrl-U", b"\x15"), ("Ctrl-H", b"\x08"), ("Alt-x", b"\x1bx"), ("Alt-i", b"\x1bi"),
    ("Alt-Enter", b"\x1b\r"), ("e-acute", "\u00e9".encode()), ("euro", "\u20ac".encode()),
    ("byte-E9", b"\xe9"), ("unknown-CSI", CSI + b"99~"), ("unknown-CSI-Q", CSI + b"1;9Q"),
    ("long-CSI", CSI + b"1;" * 20 + b"A"), ("paste", CSI + b"200~paste\rq" + CSI + b"201~"),
    ("focus-in", CSI + b"I"), ("focus-out", CSI + b"O"), ("Ctrl-Space", b"\x00"),
    ("mouse-report-unasked", CSI + b"<0;10;5M" + CSI + b"<0;10;5m"),
]

READER_KEYS = [  # the keys that DRUSEL_OPTIONS=keys adds: (name, bytes, weight)
    ("q", b"q", 1), ("Q", b"Q", 1), ("n", b"n", 6), ("N", b"N", 4), ("Tab", b"\t", 8),
    ("Shift-Tab", CSI + b"Z", 5), ("Space", b" ", 5), ("b", b"b", 4), ("j", b"j", 6),
    ("k", b"k", 5), ("Backspace", b"\x7f", 4), ("Ctrl-H", b"\x08", 1),
    ("Alt-Left", CSI + b"1;3D", 4), ("Alt-Right", CSI + b"1;3C", 4), ("h", b"h", 2),
    ("?", b"?", 2), ("F1", SS3 + b"P", 2), ("F1", CSI + b"11~", 1),
]


def _pick(rng, table):
    return rng.choices(table, weights=[entry[2] for entry in table])[0]


class KeyMaker:
    def __init__(self, rng, options, names, words):
        self.rng = rng
        self.keys_on = "keys" in options.split()
        self.mouse_on = "mouse" in options.split()
        self.names = names or ["Main"]
        self.words = words or WORDS
        self.rows = 25

    def make(self, rows):
        rng = self.rng
        self.rows = rows
        count = rng.choices([rng.randint(1, 12), rng.randint(12, 40), rng.randint(60, 120)],
                            weights=[30, 60, 10])[0]
        keys = []
        while len(keys) < count:
            keys.extend(self._one())
        # The end: usually ESC, now and then another way out; the program is ended whatever
        # mode it is left in (a prompt or the key help takes ESC first).
        r = rng.random()
        if r < 0.05:
            keys.append(Key("Ctrl-C", b"\x03"))
        elif r < 0.07:
            keys.append(Key("Ctrl-\\", b"\x1c"))
        elif r < 0.1:
            keys.append(Key("ESC ESC", b"\x1b\x1b"))
        elif r < 0.15 and self.keys_on:
            keys.append(Key("q", b"q"))
        keys.extend(Key("ESC", b"\x1b", kind="end") for _ in range(4))
        return keys

    def _one(self):
        rng = self.rng
        r = rng.random()
        reader_share = 0.35 if self.keys_on else 0.06
        mouse_share = 0.12 if self.mouse_on else 0.01
        if r < 0.012:
            return [Key("ESC", b"\x1b")]
        r = rng.random()
        if r < mouse_share:
            return [self._mouse()]
        r = rng.random()
        if r < reader_share:
            if rng.random() < 0.25:
                return self._prompt()
            name, data, _ = _pick(rng, READER_KEYS)
            return [Key(name, data)]
        r = rng.random()
        if r < 0.12:
            name, data = rng.choice(OTHER_KEYS)
            return [Key(name, data)]
        if r < 0.135:
            return [Key("Ctrl-Z", b"\x1a")]  # suspend; the runner continues it at once
        if r < 0.16:
            # Several keys in one write, as a paste or a held key sends them.
            burst = [_pick(rng, PLAIN_KEYS) for _ in range(rng.randint(2, 25))]
            return [Key("burst(%s)" % " ".join(b[0] for b in burst),
                        b"".join(b[1] for b in burst))]
        if r < 0.17:
            name, data, _ = _pick(rng, PLAIN_KEYS)
            if len(data) > 2:
                return [Key(name + "(split)", data, kind="split")]
        name, data, _ = _pick(rng, PLAIN_KEYS)
        return [Key(name, data)]

    def _prompt(self):
        rng = self.rng
        keys = []
        if rng.random() < 0.6:
            keys.append(Key("/", b"/"))
            text = rng.choice(self.words)
            if rng.random() < 0.3:
                text = text[: rng.randint(1, max(1, len(text)))]
            if rng.random() < 0.1:
                text = text.upper()
        else:
            keys.append(Key("g", b"g"))
            text = rng.choice(self.names)
            if rng.random() < 0.4:
                text = text[: rng.randint(0, len(text))]
        for ch in text:
            data = ch.encode("utf-8", "replace")
            keys.append(Key(repr(ch), data))
            if rng.random() < 0.05:
                keys.append(Key("Backspace", b"\x7f"))
        r = rng.random()
        if r < 0.12:
            keys.append(Key("Tab", b"\t"))
        if r < 0.08:
            keys.append(Key("Ctrl-U", b"\x15"))
        end = rng.choices(["Enter", "ESC", "none"], weights=[75, 15, 10])[0]
        if end == "Enter":
            keys.append(Key("Enter", b"\r"))
        elif end == "ESC":
            keys.append(Key("ESC", b"\x1b"))
        return keys

    def _mouse(self):
        rng = self.rng
        row = rng.randint(1, self.rows)
        column = rng.randint(1, COLUMNS)
        r = rng.random()
        if r < 0.35:
            return Key("click-link", kind="click-link", pick=rng.randrange(10000))
        if r < 0.55:
            button = rng.choice([64, 65])
            return Key("wheel-%s@%d,%d" % ("up" if button == 64 else "down", row, column),
                       CSI + b"<%d;%d;%dM" % (button, column, row))
        if r < 0.7:
            press = CSI + b"<0;%d;%dM" % (column, row) + CSI + b"<0;%d;%dm" % (column, row)
            return Key("click@%d,%d" % (row, column), press)
        if r < 0.8:
            data = CSI + b"<2;%d;%dM" % (column, row)
            return Key("right-click@%d,%d" % (row, column), data)
        if r < 0.9:
            data = CSI + b"<65;%d;%dM" % (column, row)
            return Key("wheel-down@%d,%d(split)" % (row, column), data, kind="split")
        data = CSI + b"M" + bytes([32, 32 + column, 32 + row])
        return Key("x10-click@%d,%d" % (row, column), data)


def link_cells(screen):
    """The cells that show a link (light cyan on blue) or the selected link (white on red),
    from the top of the screen down."""
    cells = []
    for r, row in enumerate(screen.cells):
        for c, (ch, fg, bg, _) in enumerate(row):
            if (fg, bg) in ((14, 4), (15, 1)) and ch != " ":
                cells.append((r, c))
    return cells


# ---------------------------------------------------------------------------------------
# One case: a document, a command line, keys, and everything run for it.
# ---------------------------------------------------------------------------------------


class Case:
    def __init__(self, seed, index, options, rows=None, examples=None):
        rng = random.Random("%s/%d" % (seed, index))
        self.seed, self.index, self.options = seed, index, options
        maker = DocumentMaker(rng, examples)
        self.document, self.profile = maker.make()
        if maker.utf8:
            self.profile += " UTF-8"
        maker_names = []
        # Node names as the document holds them, for the band's node and the prompts.
        for line in self.document.replace(b"\r", b"").split(b"\n"):
            if line.startswith(b"@node "):
                words = line[6:].split()
                if words:
                    maker_names.append(words[0].decode("latin-1"))
        self.names = maker_names
        self.rows = rows or rng.choice([25, 25, 25, 25, 24, 30, 50])
        self.locale = rng.choice(["C.UTF-8", "C.UTF-8", "C"])
        self.args = self._command_line(rng)
        words = [w.decode("latin-1") for w in self.document.split()
                 if w.isalpha() and len(w) < 12] or WORDS
        self.keys = KeyMaker(rng, options, self.names, words).make(self.rows)
        self.dump_node = (rng.choice(self.names) if self.names and rng.random() < 0.8
                          else "Missing")

    @classmethod
    def given(cls, document, args, keys, rows=25, locale="C.UTF-8", options=""):
        """A case made by hand instead of from a seed."""
        case = cls.__new__(cls)
        case.seed, case.index, case.options = "given", 0, options
        case.document, case.profile = document, "given"
        case.names = []
        case.rows, case.locale, case.args, case.keys = rows, locale, args, keys
        case.dump_node = "Main"
        return case

    def _command_line(self, rng):
        form = rng.choices(["none", "doc", "band", "two", "three", "missing-doc", "folder"],
                           weights=[15, 40, 35, 3, 3, 2, 2])[0]
        if form == "none":
            return []
        if form == "doc":
            return [rng.choice(["DRUSEL.DOC", "./DRUSEL.DOC"])]
        if form == "missing-doc":
            return ["no-such.doc"]
        if form == "folder":
            return ["."]
        node = "Main"
        r = rng.random()
        if r < 0.25 and self.names:
            node = rng.choice(self.names)
        elif r < 0.3:
            node = "Missing"
        if form == "two":
            return ["DRUSEL.DOC", node]
        if form == "three":
            return ["DRUSEL.DOC", node, str(rng.randint(0, self.rows - 4))]
        r = rng.random()
        if r < 0.7:
            top = rng.randint(0, self.rows - 5)
            bottom = rng.randint(top + 3, self.rows - 1)
        elif r < 0.8:
            top, bottom = rng.randint(0, 5), rng.choice([self.rows, self.rows + 10, 300])
        elif r < 0.87:
            top = rng.randint(0, self.rows - 3)
            bottom = top + rng.randint(0, 2)  # fewer than four rows
        elif r < 0.93:
            top, bottom = 256 + rng.randint(0, 5), 256 + rng.randint(10, self.rows - 1)
        else:
            return ["DRUSEL.DOC", node, rng.choice(["x", " 2", "+1", "-0"]),
                    rng.choice(["20", "y", "22abc"])]
        return ["DRUSEL.DOC", node, str(top), str(bottom)]

    def environment(self, locale=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/"),
               "TERM": "xterm-256color", "LANG": locale or self.locale}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if self.options:
            env["DRUSEL_OPTIONS"] = self.options
        return env

    def command(self):
        env = self.environment()
        shown = ["LANG=" + env["LANG"], "TERM=xterm-256color"]
        if self.options:
            shown.append("DRUSEL_OPTIONS=%s" % shell_quote(self.options))
        return " ".join(shown + ["drusel"] + [shell_quote(a) for a in self.args])

    def key_names(self):
        return " ".join(k.name for k in self.keys if k.kind != "end") + " | then ESC until it ends"


def shell_quote(text):
    if text and all(ch.isalnum() or ch in "-_./=+" for ch in text):
        return text
    return "'" + text.replace("'", "'\\''") + "'"


# Timing. A key's output is taken as complete once the terminal has been quiet this long.
QUIET = 0.06
# After a key that starts with ESC: a lone ESC is only taken as the key after ~25 ms.
ESCAPE_QUIET = 0.1
# The first page: loading a large document under the sanitizers takes a while.
START_QUIET = 0.25
START_LIMIT = 20.0
# A program that never goes quiet is given this long per key.
KEY_LIMIT = 5.0
EXIT_LIMIT = 5.0
# How much longer every wait is when a difference is confirmed.
SLOW = 3.0


class Run:
    """The record of one build on one case: the screen after the first page and after every
    key, the bytes of each step, the exit status."""

    def __init__(self):
        self.steps = []  # (label, bytes, Screen)
        self.status = None
        self.stops = 0
        self.termios = None
        self.unknown = []
        self.notes = []
        self.cut = False


def _child_exec(binary, args, env, cwd, slave, report_w, master, report_r):
    """In the forked child: a session of its own with the pseudo-terminal as its controlling
    terminal, like a login shell; the program runs in a process group of its own in the
    foreground, so that Ctrl-Z stops it as a shell's job, and this process continues it."""
    try:
        os.close(master)
        os.close(report_r)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        if slave > 2:
            os.close(slave)
        program = os.fork()
        if program == 0:
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(0, os.getpid())
            for sig in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT,
                        signal.SIGTERM, signal.SIGHUP, signal.SIGCHLD):
                signal.signal(sig, signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_SETMASK, [])
            os.closerange(3, 4096)
            os.chdir(cwd)
            os.execve(binary, ["drusel"] + args, env)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.write(report_w, b"pid %d\n" % program)
        while True:
            _, status = os.waitpid(program, os.WUNTRACED)
            if os.WIFSTOPPED(status):
                os.write(report_w, b"stop\n")
                time.sleep(0.02)
                os.kill(program, signal.SIGCONT)
                continue
            if os.WIFSIGNALED(status):
                os.write(report_w, b"signal %d\n" % os.WTERMSIG(status))
            else:
                os.write(report_w, b"exit %d\n" % os.WEXITSTATUS(status))
            break
    except BaseException as e:  # noqa: BLE001 - anything here is reported, never raised
        try:
            os.write(report_w, b"error %s\n" % str(e).encode())
        except OSError:
            pass
    os._exit(0)


def run_browse(binary, case, cwd, slow=1.0, reference=None, with_hidden_cursor=False,
               stop_after=None):
    """Runs binary on the case in a fresh pseudo-terminal and records every step. With a
    reference run, the run is cut short at the first screen that differs from the
    reference's; with stop_after, once that step is recorded. A run cut short has its
    program killed and no end step."""
    run = Run()
    term = Terminal(case.rows)
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", case.rows, COLUMNS, 0, 0))
    report_r, report_w = os.pipe()
    # Each run keeps its places (DRUSEL_OPTIONS=resume) in a folder of its own, empty at the
    # start: a place the user's own runs kept, or the other build's run of the case, would
    # open a different first page.
    env = case.environment()
    env["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="state-", dir=cwd)
    pid = os.fork()
    if pid == 0:
        _child_exec(binary, case.args, env, cwd, slave, report_w, master, report_r)
    os.close(slave)
    os.close(report_w)
    os.set_blocking(master, False)
    state = {"program": None, "ended": False, "eof": False, "reports": True}
    report_buffer = bytearray()

    def take_reports():
        nonlocal report_buffer
        while b"\n" in report_buffer:
            line, _, rest = bytes(report_buffer).partition(b"\n")
            report_buffer = bytearray(rest)
            word, _, value = line.decode().partition(" ")
            if word == "pid":
                state["program"] = int(value)
            elif word == "stop":
                run.stops += 1
            elif word in ("exit", "signal"):
                run.status = "%s %s" % (word, value)
                state["ended"] = True
            else:
                run.status = "runner " + line.decode()
                state["ended"] = True

    def pump(quiet, limit, want_output=False):
        """Reads until the terminal has been quiet for `quiet` seconds (after the first byte
        when want_output), or limit seconds in all; returns the bytes."""
        got = bytearray()
        start = time.monotonic()
        last = start
        while True:
            now = time.monotonic()
            if now - start > limit:
                run.notes.append("still writing after %.1f s" % limit)
                break
            waiting_first = want_output and not got and not state["ended"]
            if not waiting_first and now - last >= quiet:
                break
            if state["eof"] and state["ended"]:
                break
            timeout = (limit - (now - start)) if waiting_first else quiet - (now - last)
            fds = [report_r] if state["reports"] else []
            if not state["eof"]:
                fds.append(master)
            ready, _, _ = select.select(fds, [], [], max(0.0, min(timeout, 0.05)))
            if report_r in ready:
                chunk = os.read(report_r, 4096)
                if chunk:
                    report_buffer.extend(chunk)
                    take_reports()
                else:
                    state["reports"] = False
                    if not state["ended"]:
                        run.status = "runner ended without a status"
                        state["ended"] = True
            if master in ready:
                try:
                    chunk = os.read(master, 65536)
                except BlockingIOError:
                    chunk = None
                except OSError:
                    chunk = b""
                if chunk:
                    got.extend(chunk)
                    term.feed(chunk)
                    last = time.monotonic()
                elif chunk == b"":
                    state["eof"] = True
        return bytes(got)

    def send(data):
        try:
            os.write(master, data)
        except OSError as e:
            run.notes.append("write failed: %s" % e)

    def cut_here():
        i = len(run.steps) - 1
        if stop_after is not None and i >= stop_after:
            return True
        return (reference is not None and i < len(reference.steps) and
                run.steps[i][2].key(with_hidden_cursor) !=
                reference.steps[i][2].key(with_hidden_cursor))

    try:
        first = pump(START_QUIET * slow, START_LIMIT, want_output=True)
        run.steps.append(("first page", first, term.screen()))
        run.cut = cut_here()
        for key in case.keys:
            if state["ended"] or run.cut:
                break
            label = key.name
            if key.kind == "split":
                # The first piece holds at least ESC and the sequence's next byte, so that the
                # pause is never long enough to make a lone ESC of it.
                half = max(2, len(key.data) // 2)
                send(key.data[:half])
                time.sleep(0.01)
                send(key.data[half:])
            elif key.kind == "click-link":
                screen = run.steps[-1][2]
                cells = link_cells(screen)
                if cells:
                    row, column = cells[key.pick % len(cells)]
                else:
                    row, column = key.pick % case.rows, key.pick % COLUMNS
                label = "click-link@%d,%d" % (row + 1, column + 1)
                send(CSI + b"<0;%d;%dM" % (column + 1, row + 1) +
                     CSI + b"<0;%d;%dm" % (column + 1, row + 1))
            else:
                send(key.data)
            quiet = (ESCAPE_QUIET if key.data.startswith(b"\x1b") else QUIET) * slow
            limit = KEY_LIMIT
            if key.kind == "end" or key.data in (b"\x03", b"\x1c", b"\x1a"):
                quiet = max(quiet, 0.15 * slow)
            got = pump(quiet, limit)
            if key.kind == "end" and not state["ended"]:
                # Give a program on its way out (the sanitizers' leak check) time to end; an
                # ESC that only closed a prompt or the key help is followed by another.
                last = key is case.keys[-1]
                deadline = time.monotonic() + EXIT_LIMIT * (1 if last else 0.2)
                while not state["ended"] and time.monotonic() < deadline:
                    got += pump(0.05, 1.0)
            run.steps.append((label, got, term.screen()))
            run.cut = cut_here()
        if run.cut:
            if not state["ended"] and state["program"]:
                os.kill(state["program"], signal.SIGKILL)
            while not state["ended"]:
                pump(0.05, 0.5)
            return run
        if not state["ended"]:
            run.notes.append("still running after the last key: ended with SIGTERM")
            if state["program"]:
                os.kill(state["program"], signal.SIGTERM)
            deadline = time.monotonic() + 2
            while not state["ended"] and time.monotonic() < deadline:
                pump(0.05, 0.5)
            if not state["ended"] and state["program"]:
                os.kill(state["program"], signal.SIGKILL)
                while not state["ended"]:
                    pump(0.05, 0.5)
        tail = pump(QUIET * slow, 2.0)
        try:
            attrs = termios.tcgetattr(master)
            run.termios = (attrs[0], attrs[1], attrs[2], attrs[3], tuple(attrs[6]))
        except termios.error:
            run.termios = None
        run.steps.append(("after the end", tail, term.screen()))
    finally:
        if not state["ended"] and state["program"]:
            try:
                os.kill(state["program"], signal.SIGKILL)
            except ProcessLookupError:
                pass
        os.close(master)
        os.close(report_r)
        os.waitpid(pid, 0)
    run.unknown = term.unknown
    return run


# Author's modes left out of the comparison (--skip), for a change that alters one on purpose.
SKIPPED_MODES = set()


def run_author_modes(binary, case, cwd):
    """The author's modes on the case's document, in both locales: what each prints and
    its status, and the files --html writes."""
    import subprocess

    results = []
    node = case.dump_node
    forms = [["--check", "DRUSEL.DOC"], ["--dump", "DRUSEL.DOC"], ["--dump", "DRUSEL.DOC", node],
             ["--html", "DRUSEL.DOC", "web"]]
    forms = [form for form in forms if form[0].lstrip("-") not in SKIPPED_MODES]
    for locale in ("C.UTF-8", "C"):
        for form in forms:
            folder = os.path.join(cwd, "web")
            shutil.rmtree(folder, ignore_errors=True)
            env = case.environment(locale)
            try:
                done = subprocess.run(["drusel"] + form, executable=binary, cwd=cwd, env=env,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                outcome = (done.stdout, done.stderr, done.returncode)
            except subprocess.TimeoutExpired:
                outcome = (b"", b"", "timed out")
            files = {}
            if form[0] == "--html" and os.path.isdir(folder):
                for root, _, names in os.walk(folder):
                    for name in names:
                        path = os.path.join(root, name)
                        with open(path, "rb") as f:
                            files[os.path.relpath(path, folder)] = f.read()
            results.append(("LANG=%s drusel %s" % (locale, " ".join(shell_quote(a) for a in form)),
                            outcome, files))
    shutil.rmtree(os.path.join(cwd, "web"), ignore_errors=True)
    for form in (["--help"], ["--version"]):
        if form[0].lstrip("-") in SKIPPED_MODES:
            continue
        done = subprocess.run(["drusel"] + form, executable=binary, cwd=cwd,
                              env=case.environment(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        results.append(("drusel " + form[0], (done.stdout, done.stderr, done.returncode), {}))
    return results


def text_diff(a, b, label):
    lines = difflib.unified_diff(a.decode("utf-8", "backslashreplace").splitlines(),
                                 b.decode("utf-8", "backslashreplace").splitlines(),
                                 "old " + label, "new " + label, lineterm="", n=2)
    out = list(lines)
    return out[:40] + (["  ... (%d more lines)" % (len(out) - 40)] if len(out) > 40 else [])


def compare_author(old, new):
    """The first difference between two builds' author's modes, as report lines."""
    for (label, (o_out, o_err, o_status), o_files), (_, (n_out, n_err, n_status), n_files) in zip(
            old, new):
        lines = []
        if o_status != n_status:
            lines.append("exit status: old %s, new %s" % (o_status, n_status))
        if o_out != n_out:
            lines.extend(text_diff(o_out, n_out, "stdout"))
        if o_err != n_err:
            lines.extend(text_diff(o_err, n_err, "stderr"))
        if o_files != n_files:
            for name in sorted(set(o_files) | set(n_files)):
                if name not in o_files or name not in n_files:
                    lines.append("file %s: only the %s build writes it"
                                 % (name, "old" if name in o_files else "new"))
                elif o_files[name] != n_files[name]:
                    lines.extend(text_diff(o_files[name], n_files[name], name))
        if lines:
            return ["author's mode differs: " + label] + lines
    return None


def compare_runs(old, new, with_hidden_cursor):
    """The first step at which two runs' screens differ, as report lines; None when they
    agree. Differences in the bytes alone are returned as notes."""
    notes = []
    steps = min(len(old.steps), len(new.steps))
    for i in range(steps):
        o_label, o_bytes, o_screen = old.steps[i]
        n_label, n_bytes, n_screen = new.steps[i]
        if o_screen.key(with_hidden_cursor) != n_screen.key(with_hidden_cursor):
            where = "step %d, after %s" % (i, o_label if o_label == n_label
                                           else "%s (new: %s)" % (o_label, n_label))
            lines = ["the screens differ at %s:" % where,
                     "keys up to there: " + " ".join(s[0] for s in new.steps[1:i + 1])]
            lines.extend(screen_diff(o_screen, n_screen, with_hidden_cursor))
            return lines, notes, i
        if o_bytes != n_bytes:
            notes.append("step %d (%s): the bytes differ (%d old, %d new) but the screens agree"
                         % (i, o_label, len(o_bytes), len(n_bytes)))
    if old.cut or new.cut:
        return None, notes, None  # the steps compared agree; a cut run has no end to compare
    if old.unknown != new.unknown:
        notes.append("sequences the interpreter does not know: old %s, new %s"
                     % (old.unknown, new.unknown))
    if len(old.steps) != len(new.steps):
        return (["the runs took a different number of keys: old %d steps, new %d"
                 % (len(old.steps), len(new.steps))], notes, steps)
    if old.status != new.status:
        return ["exit status: old %s, new %s" % (old.status, new.status)], notes, steps
    if old.stops != new.stops:
        return (["suspended %d times (old) and %d times (new)" % (old.stops, new.stops)],
                notes, steps)
    if old.termios != new.termios:
        return (["terminal settings after the end: old %s, new %s" % (old.termios, new.termios)],
                notes, steps)
    return None, notes, None


# Differences found so far, shared by the worker processes; once there are enough, the cases
# not yet begun are skipped (cases begin in index order, so the first difference is kept).
_found = None


def _share_count(counter):
    global _found
    _found = counter


def run_case(job):
    """Runs both builds on one case; returns (index, verdict, report lines, notes), with
    verdict True, False or None when the case was skipped."""
    seed, index, old_binary, new_binary, options, rows, out_dir, examples, enough = job
    if enough and _found is not None and _found.value >= enough:
        return index, None, [], [], []
    case = Case(seed, index, options, rows, examples)
    with_hidden_cursor = "keys" in options.split()
    work = tempfile.mkdtemp(prefix="compare-builds-")
    try:
        with open(os.path.join(work, "DRUSEL.DOC"), "wb") as f:
            f.write(case.document)
        old_author = run_author_modes(old_binary, case, work)
        new_author = run_author_modes(new_binary, case, work)
        author_diff = compare_author(old_author, new_author)

        def both(slow, stop_after=None):
            old = run_browse(old_binary, case, work, slow, stop_after=stop_after)
            new = run_browse(new_binary, case, work, slow, old, with_hidden_cursor, stop_after)
            return (old, new) + compare_runs(old, new, with_hidden_cursor)

        old_run, new_run, diff, notes, step = both(1.0)
        if diff is not None:
            first_seen = diff[0]
            # A difference is confirmed with three times the waits, so that a machine too
            # loaded to answer within the quiet time is not taken for a change in behaviour:
            # first up to the step that differed, and when that agrees, the whole case.
            confirmed = None
            if step is not None and step < min(len(old_run.steps), len(new_run.steps)):
                confirmed = both(SLOW, stop_after=step)
                if confirmed[2] is None:
                    confirmed = None
            if confirmed is None:
                confirmed = both(SLOW)
                if confirmed[2] is None:
                    confirmed[3].append("agreed when re-run with longer waits, so timing, not "
                                        "behaviour; at first: " + first_seen)
            old_run, new_run, diff, notes, step = confirmed
        for run, name in ((old_run, "old"), (new_run, "new")):
            for note in run.notes:
                notes.append("%s build: %s" % (name, note))
        if diff is None and author_diff is None:
            return index, True, [], notes, describe_case(case)
        if _found is not None:
            with _found.get_lock():
                _found.value += 1
        report = describe_case(case)
        if diff is not None:
            report.extend(diff)
            saved = save_case(case, out_dir, old_run, new_run, step)
            report.append("saved in %s: the document, the keys, both byte streams and both "
                          "screens at that step" % saved)
        if author_diff is not None:
            report.extend(author_diff)
            if diff is None:
                saved = save_case(case, out_dir, None, None, None)
                report.append("the document is saved in %s" % saved)
        return index, False, report, notes, describe_case(case)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def describe_case(case):
    return [
        "seed %s, case %d (%s document of %d bytes, %d nodes)"
        % (case.seed, case.index, case.profile, len(case.document), len(case.names)),
        "terminal %dx%d; command: %s" % (COLUMNS, case.rows, case.command()),
        "keys: " + case.key_names(),
    ]


def save_case(case, out_dir, old_run, new_run, step):
    folder = os.path.join(out_dir, "seed-%s-case-%d" % (case.seed, case.index))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "DRUSEL.DOC"), "wb") as f:
        f.write(case.document)
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write("terminal %dx%d\n%s\n" % (COLUMNS, case.rows, case.command()))
        for key in case.keys:
            f.write("%-24s %r\n" % (key.name, key.data))
    for run, name in ((old_run, "old"), (new_run, "new")):
        if run is None:
            continue
        with open(os.path.join(folder, name + ".bytes"), "wb") as f:
            for label, data, _ in run.steps:
                f.write(data)
        with open(os.path.join(folder, name + ".steps.txt"), "w") as f:
            for i, (label, data, _) in enumerate(run.steps):
                f.write("step %d after %s: %r\n" % (i, label, data))
            f.write("status: %s; suspended %d times; unknown sequences: %s\n"
                    % (run.status, run.stops, run.unknown))
        if step is not None and step < len(run.steps):
            with open(os.path.join(folder, name + ".screen.txt"), "w") as f:
                f.write(show_screen(run.steps[step][2]))
    return folder


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Runs two builds of drusel on the same random documents and keys and "
                    "compares their screens after every key, their exit statuses and the "
                    "author's modes' output.")
    parser.add_argument("old", help="the old build's program")
    parser.add_argument("new", help="the new build's program")
    parser.add_argument("--seed", default=None,
                        help="the seed of the documents and keys (default: a new one, printed)")
    parser.add_argument("--runs", type=int, default=200, help="cases to run (default 200)")
    parser.add_argument("--options", default="",
                        help="DRUSEL_OPTIONS for the browser, e.g. 'keys mouse'; the keys "
                             "drawn follow it")
    parser.add_argument("--case", type=int, default=None,
                        help="run only this case of the seed (to replay a difference)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                        help="cases run side by side (default: the number of cores)")
    parser.add_argument("--rows", type=int, default=None,
                        help="the terminal's rows for every case (default: chosen per case)")
    parser.add_argument("--all", action="store_true",
                        help="run every case even after ten have differed")
    parser.add_argument("--skip", action="append", default=[],
                        choices=["check", "dump", "html", "help", "version"],
                        help="leave this author's mode out (repeatable), when a change alters it "
                             "on purpose")
    parser.add_argument("--out", default=None,
                        help="folder for the cases that differ (default: a new one in /tmp)")
    args = parser.parse_args(argv)
    SKIPPED_MODES.update(args.skip)

    for binary in (args.old, args.new):
        if not (os.path.isfile(binary) and os.access(binary, os.X_OK)):
            parser.error("%s is not an executable program" % binary)
    seed = args.seed if args.seed is not None else str(random.SystemRandom().randrange(10**6))
    out_dir = args.out or os.path.join(tempfile.gettempdir(), "compare-builds-%s" % seed)
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    cases = [args.case] if args.case is not None else range(args.runs)
    jobs = [(seed, i, os.path.abspath(args.old), os.path.abspath(args.new), args.options,
             args.rows, out_dir, examples, 0 if args.all else 10) for i in cases]
    print("compare_builds: seed %s, %d case%s, DRUSEL_OPTIONS=%r, old %s, new %s"
          % (seed, len(jobs), "" if len(jobs) == 1 else "s", args.options, args.old, args.new),
          flush=True)
    started = time.monotonic()
    results = []
    context = multiprocessing.get_context("fork")
    counter = context.Value("i", 0)
    with context.Pool(max(1, min(args.jobs, len(jobs))), _share_count, (counter,)) as pool:
        for result in pool.imap_unordered(run_case, jobs):
            results.append(result)
            if result[1] is False:
                print("  case %d differs" % result[0], flush=True)
    results.sort()
    skipped = sum(1 for r in results if r[1] is None)
    results = [r for r in results if r[1] is not None]
    differing = [r for r in results if not r[1]]
    note_count = sum(1 for r in results if r[3])
    elapsed = time.monotonic() - started
    # Notes: the first of the first few cases that have them, then a count.
    shown = 0
    for index, _, _, notes, _ in results:
        if notes and shown < 8:
            more = " (and %d more notes)" % (len(notes) - 1) if len(notes) > 1 else ""
            print("  note, case %d: %s%s" % (index, notes[0], more))
            shown += 1
    if differing:
        index, _, report, _, _ = differing[0]
        print()
        print("FIRST DIFFERENCE")
        print("\n".join(report))
        print()
        print("replay it with: %s %s %s --seed %s --case %d%s%s"
              % (sys.argv[0], args.old, args.new, seed, index,
                 " --options %s" % shell_quote(args.options) if args.options else "",
                 " --rows %d" % args.rows if args.rows else ""))
        print("%d of %d cases differ (%s)%s; %.1f s"
              % (len(differing), len(results), ", ".join(str(r[0]) for r in differing[:20]),
                 "; %d more skipped (--all runs them)" % skipped if skipped else "", elapsed))
        return 1
    if args.case is not None:
        print("\n".join(results[0][4]))
    print("all %d cases agree (%d with notes); %.1f s" % (len(results), note_count, elapsed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
