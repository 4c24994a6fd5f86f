#!/usr/bin/env python3
"""The built ostrelan as a newcomer meets it: the command line without a terminal, and the
program in pseudo-terminals of several types (linux, vt100, screen, tmux-256color,
xterm-256color) and locales (C.UTF-8, ISO-8859-1, C), checking every byte it writes against what
the terminal's terminfo description says it understands.

Usage: terminal_pty_test.py PATH-TO-OSTRELAN SOURCE-DIR BUILD-DIR
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from ptyterm import Ostrelan, set_size

EXE = None
SOURCE = None
BUILD = None

BAR = "File  Edit  Statistics"  # on the menu bar, row 1 of the first screen

# The VT100 line-drawing set (with the arrows and block some terminals add), as shown.
LINE_DRAWING = dict(zip("jklmnqtuvwxa`fg~yz{|}0+,-.",
                        "┘┐┌└┼─├┤┴┬│▒◆°±·≤≥π≠£█→←↑↓"))


def terminfo(term):
    """The terminal's capabilities as infocmp shows them: name -> True, a number or a string
    (escapes as infocmp writes them, e.g. \\E[?1049h)."""
    out = subprocess.run(["infocmp", "-1", "-x", term], capture_output=True, text=True,
                         check=True).stdout
    caps = {}
    for line in out.splitlines()[1:]:
        line = line.strip().rstrip(",")
        if "=" in line:
            k, v = line.split("=", 1)
            caps[k] = v
        elif "#" in line:
            k, v = line.split("#", 1)
            caps[k] = int(v, 0)
        elif line:
            caps[line] = True
    return caps


class Terminal:
    """A terminal model that records what it is sent: text (UTF-8, or single bytes when not
    UTF-8), CSI sequences, SGR parameters, private modes, character set designations and
    shifts. What it cannot place is kept in `problems`."""

    def __init__(self, rows=25, cols=80, utf8=True):
        self.rows, self.cols, self.utf8 = rows, cols, utf8
        self.grid = self._blank()
        self.saved_main = None
        self.row = self.col = 1
        self.modes = {}
        self.sgr_params = set()
        self.csi_finals = set()
        self.private = []  # (mode, on) in order
        self.g = ["B", "B"]  # G0 and G1 designations
        self.shift = 0
        self.high_bytes = 0
        self.problems = []
        self.pending = b""
        self.raw = b""

    def _blank(self):
        return [[" "] * self.cols for _ in range(self.rows)]

    def text(self, row, c1, c2):
        return "".join(self.grid[row - 1][c - 1] for c in range(c1, c2 + 1))

    def all_text(self):
        return "\n".join(self.text(r, 1, self.cols) for r in range(1, self.rows + 1))

    def mode(self, n, default=False):
        return self.modes.get(n, default)

    def _put(self, ch):
        if self.g[self.shift] == "0":
            ch = LINE_DRAWING.get(ch, ch)
        if 1 <= self.row <= self.rows and 1 <= self.col <= self.cols:
            self.grid[self.row - 1][self.col - 1] = ch
        if self.col < self.cols:
            self.col += 1

    def _private_mode(self, params, on):
        for n in params:
            self.private.append((n, on))
            if n == 1049 and on != self.mode(1049):
                if on:
                    self.saved_main, self.grid = self.grid, self._blank()
                else:
                    self.grid = self.saved_main or self._blank()
            self.modes[n] = on

    def _csi(self, marker, params_text, inter, final):
        params = [int(p) if p else 0 for p in params_text.split(";")] if params_text else []
        self.csi_finals.add(marker + inter + final)
        if marker == "?" and final in "hl":
            self._private_mode(params, final == "h")
        elif inter == " " and final == "q":
            pass  # the cursor's shape
        elif marker or inter:
            self.problems.append("CSI %s%s%s%s" % (marker, params_text, inter, final))
        elif final == "H":
            self.row = min(max(params[0] if params and params[0] else 1, 1), self.rows)
            self.col = min(max(params[1] if len(params) > 1 and params[1] else 1, 1), self.cols)
        elif final == "C":
            self.col = min(self.cols, self.col + (params[0] if params and params[0] else 1))
        elif final == "J" and params == [2]:
            self.grid = self._blank()
        elif final == "m":
            self.sgr_params.update(params or [0])
        else:
            self.problems.append("CSI %s%s" % (params_text, final))

    def _escape(self, data, i):
        """Reads the sequence at data[i] (an ESC); returns the index after it, or None when it
        is not complete yet."""
        if i + 1 >= len(data):
            return None
        nxt = data[i + 1]
        if nxt in b"()":
            if i + 2 >= len(data):
                return None
            self.g[0 if nxt == ord("(") else 1] = chr(data[i + 2])
            return i + 3
        if nxt != ord("["):
            self.problems.append("ESC %r" % data[i + 1:i + 2])
            return i + 2
        j = i + 2
        marker = ""
        if j < len(data) and data[j] in b"?<>":
            marker = chr(data[j])
            j += 1
        ps = j
        while j < len(data) and (0x30 <= data[j] <= 0x39 or data[j] == 0x3B):
            j += 1
        is_ = j
        while j < len(data) and 0x20 <= data[j] <= 0x2F:
            j += 1
        if j >= len(data):
            return None
        self._csi(marker, data[ps:is_].decode(), data[is_:j].decode(), chr(data[j]))
        return j + 1

    def feed(self, data):
        self.raw += data
        self.high_bytes += sum(1 for b in data if b > 127)
        data = self.pending + data
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                n = self._escape(data, i)
                if n is None:
                    break
                i = n
            elif b in (0x0E, 0x0F):
                self.shift = 1 if b == 0x0E else 0
                i += 1
            elif b in (0x07, 0x0D, 0x0A):
                i += 1  # the bell; line ends of the notice after the program
            elif b < 0x20 or b == 0x7F:
                self.problems.append("control byte %d" % b)
                i += 1
            elif b < 0x80 or not self.utf8:
                self._put(chr(b) if b < 0x80 else "?")
                i += 1
            else:
                n = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + n > len(data):
                    break
                try:
                    self._put(data[i:i + n].decode("utf-8"))
                except UnicodeDecodeError:
                    self.problems.append("bad UTF-8")
                i += n
        self.pending = data[i:]


def base_environment(term, locale_env):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "NO_COLOR", "TERM",
                                                    "OSTRELAN_CHARSET")}
    if term is not None:
        env["TERM"] = term
    env["ESCDELAY"] = "20"  # Escape without the usual wait for a following key
    env.update(locale_env)
    return env


class Program(Ostrelan):
    """ostrelan running in a pseudo-terminal, with the model of what it writes."""

    def __init__(self, env, rows=25, cols=80, utf8=True, args=()):
        super().__init__(EXE, rows, cols, args=args, screen=Terminal(rows, cols, utf8),
                         environment=env)

    def first_screen(self, top=0, left=0):
        """The first screen is up: the menu bar over the table's window. top, left: where the
        screen is on a larger terminal."""
        self.wait_for(lambda: BAR in self.screen.text(1 + top, 1 + left, 80 + left), "the menu bar")

    def leave(self, key=b"\x1b"):
        """Ends the program in order: Escape closes the introduction, Escape leaves the table
        (twice at start-up: the first ends the table's first call, after which the start-up calls
        it again; typed together they are two Escapes), then File > Exit by hot letters at the
        active menu bar. key: the first key (any key closes the introduction)."""
        shown = self.screen.all_text
        self.type(key)
        self.wait_for(lambda: "Welcome to Ostrelan" not in shown(), "the introduction closed")
        self.type(b"\x1b\x1b")
        self.wait_for(lambda: "Statistics  Tools" in shown(), "the active menu bar")
        self.type(b"f")
        self.wait_for(lambda: "Exit" in shown(), "the File list")
        self.type(b"x")


def make_latin1_locale(directory):
    """Generates en_US.ISO-8859-1 into directory; the LOCPATH/LC_ALL to use. localedef and the
    locale sources come with a package the tests need (Debian's `locales`, in
    scripts/packages-test.txt): without them, or when localedef fails, the test fails."""
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/en_US"):
        raise AssertionError("no localedef or no locale sources: install the Debian package "
                             "`locales` (scripts/packages-test.txt)")
    target = os.path.join(directory, "en_US.ISO-8859-1")
    r = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", target],
                       capture_output=True)
    if not os.path.isdir(target):
        raise AssertionError("localedef failed: %s" % r.stderr.decode(errors="replace"))
    return {"LOCPATH": directory, "LC_ALL": "en_US.ISO-8859-1"}


class CommandLineTest(unittest.TestCase):
    """The command line answered without a terminal: piped, no TERM."""

    def run_plain(self, *args):
        env = base_environment(None, {})
        return subprocess.run([EXE] + list(args), stdin=subprocess.DEVNULL, capture_output=True,
                              env=env, timeout=10)

    def test_help_names_every_option_and_variable(self):
        r = self.run_plain("--help")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"")
        text = r.stdout.decode()
        for word in ("Usage: ostrelan", "--printer=DEST", "/NOHI", "/B", "--help", "--version",
                     "OSTRELAN_PRINTER", "OSTRELAN_CHARSET", "NO_COLOR", "ESCDELAY", "TERM",
                     "LANG", "Ostrelan.~^~", "Ostrelan.HLP", "Ostrelan.PRN", "Ctrl+Q"):
            self.assertIn(word, text)
        self.assertNotIn(b"\x1b", r.stdout)
        self.assertEqual(self.run_plain("-h").stdout, r.stdout)

    def test_version_is_the_projects(self):
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            version = re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)
        for option in ("--version", "-V"):
            r = self.run_plain(option)
            self.assertEqual(r.returncode, 0)
            self.assertEqual(r.stdout.decode(), "ostrelan %s\n" % version)

    def test_mistakes_exit_2_with_one_line_and_the_usage(self):
        for args, first in ((["--bogus"], "ostrelan: unknown option '--bogus'"),
                            (["/NOHI", "-x"], "ostrelan: unknown option '-x'"),
                            (["--printer"], "ostrelan: option '--printer' needs a destination")):
            with self.subTest(args=args):
                r = self.run_plain(*args)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, b"")
                lines = r.stderr.decode().splitlines()
                self.assertTrue(lines[0].startswith(first), lines[0])
                self.assertTrue(lines[1].startswith("Usage: ostrelan"))

    def test_a_mistake_in_a_terminal_leaves_it_alone(self):
        p = Program(base_environment("xterm-256color", {"LANG": "C.UTF-8"}),
                    args=["--no-such-option"])
        try:
            self.assertEqual(p.wait_exit(), 2)
            self.assertNotIn(b"\x1b", p.screen.raw)
            self.assertIn(b"unknown option '--no-such-option'", p.screen.raw)
            self.assertEqual(termios.tcgetattr(p.slave), p.cooked)
        finally:
            p.close()

    def test_dos_switches_reach_the_program(self):
        p = Program(base_environment("xterm-256color", {"LANG": "C.UTF-8"}), args=["/NOHI", "/b"])
        try:
            p.first_screen()
            p.leave()
            self.assertEqual(p.wait_exit(), 0)
        finally:
            p.close()


class InstallTest(unittest.TestCase):
    def test_install_puts_program_help_manual_and_readme_in_place(self):
        with tempfile.TemporaryDirectory() as prefix:
            r = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix],
                               capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            for path in ("bin/ostrelan", "share/man/man1/ostrelan.1",
                         "share/doc/ostrelan/README.md", "share/ostrelan/Ostrelan.HLP"):
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
            version = subprocess.run([os.path.join(prefix, "bin/ostrelan"), "--version"],
                                     capture_output=True, text=True).stdout.split()[-1]
            with open(os.path.join(prefix, "share/man/man1/ostrelan.1")) as f:
                page = f.read()
            self.assertIn('"Ostrelan %s"' % version, page.splitlines()[0])
            for section in ("OPTIONS", "KEYS", "ENVIRONMENT", "FILES", "EXIT STATUS"):
                self.assertIn(".SH " + section, page)
            for word in ("Ostrelan.~^~", "Ostrelan.HLP", "Ostrelan.PRN", "OSTRELAN_CHARSET",
                         "/NOHI", "Ctrl+Q"):
                self.assertIn(word, page)
            # groff comes with a package the tests need (groff-base, scripts/packages-test.txt).
            self.assertTrue(shutil.which("groff"), "no groff (Debian package `groff-base`)")
            r = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z",
                                os.path.join(prefix, "share/man/man1/ostrelan.1")],
                               capture_output=True, text=True)
            self.assertEqual(r.stderr, "", "the manual page formats without a warning")


class TerminalTypeTest(unittest.TestCase):
    """Each terminal type and locale: what is written is what terminfo says it understands."""

    def latin1(self):
        """The ISO-8859-1 locale, made for this test."""
        locales = tempfile.TemporaryDirectory()
        self.addCleanup(locales.cleanup)
        return make_latin1_locale(locales.name)

    def run_title(self, term, locale_env, utf8_expected, extra_env=None, key=b"\x1b"):
        env = base_environment(term, locale_env)
        env.update(extra_env or {})
        p = Program(env, utf8=utf8_expected)
        try:
            p.first_screen()
            p.screen.corner = p.screen.text(2, 1, 1)  # the table frame's corner
            p.leave(key)
            self.assertEqual(p.wait_exit(), 0, "ended in order after %r" % key)
            self.assertEqual(termios.tcgetattr(p.slave), p.cooked, "terminal modes restored")
            return p.screen
        finally:
            p.close()

    def check_against_terminfo(self, term, s):
        caps = terminfo(term)
        self.assertEqual(s.problems, [])
        modes_sent = {n for n, _ in s.private}
        # The alternate screen only with smcup/rmcup.
        self.assertEqual(1049 in modes_sent, "?1049h" in caps.get("smcup", ""), term)
        # The mouse only where the terminal reports one; the SGR form only where it is known.
        xterm_like = caps.get("XT", False)
        kmous = caps.get("kmous", "")
        if not kmous and not xterm_like:
            self.assertFalse(modes_sent & {9, 1000, 1002, 1003, 1006}, term)
        elif kmous == "\\E[M" and not term.startswith("tmux"):
            self.assertEqual(modes_sent & {9, 1000, 1002, 1003, 1006}, {1000}, term)
        else:
            self.assertTrue({1002, 1006} <= modes_sent, term)
        self.assertEqual(1036 in modes_sent, xterm_like, term)
        self.assertEqual(2004 in modes_sent, xterm_like or "BE" in caps, term)
        self.assertEqual(7 in modes_sent, "rmam" in caps, term)
        if "civis" not in caps:
            self.assertNotIn(25, modes_sent, term)
        if "Ss" not in caps:
            self.assertNotIn(" q", s.csi_finals, term)
        colours = caps.get("colors", 0)
        used_colours = {p for p in s.sgr_params if 30 <= p <= 49 or 90 <= p <= 107}
        if colours < 8:
            self.assertEqual(used_colours, set(), term)
        if colours < 16:
            self.assertFalse({p for p in used_colours if p >= 90}, term)
        if "\\E[24m" not in caps.get("rmul", ""):
            self.assertFalse(s.sgr_params & {22, 24, 25, 27}, term)
        # Everything set is set back, and the ordinary character set is in use again.
        last = {}
        for n, on in s.private:
            last[n] = on
        for n, on in last.items():
            if n not in (7, 25):
                self.assertFalse(on, "%s: mode %d left on" % (term, n))
        if 7 in last:
            self.assertTrue(last[7])
        self.assertEqual(s.g[s.shift], "B", term)

    def test_utf8_locale_on_each_terminal(self):
        for term in ("linux", "vt100", "screen", "tmux-256color", "xterm-256color"):
            with self.subTest(term=term):
                s = self.run_title(term, {"LANG": "C.UTF-8"}, True)
                self.check_against_terminfo(term, s)
                self.assertGreater(s.high_bytes, 0, "the frame goes out as UTF-8")
                self.assertEqual(s.corner, "╔")

    def test_c_locale_counts_as_utf8(self):
        for locale_env in ({"LC_ALL": "C"}, {}):
            with self.subTest(locale=locale_env):
                s = self.run_title("xterm-256color", locale_env, True)
                self.check_against_terminfo("xterm-256color", s)
                self.assertGreater(s.high_bytes, 0)

    def test_latin1_locale_sends_nothing_above_127(self):
        latin1 = self.latin1()
        for term in ("linux", "vt100", "xterm-256color"):
            with self.subTest(term=term):
                s = self.run_title(term, latin1, False)
                self.check_against_terminfo(term, s)
                self.assertEqual(s.high_bytes, 0, "no byte above 127 in %s" % term)
                self.assertEqual(s.corner, "┌", "the corner in the line-drawing set")

    def test_charset_override(self):
        s = self.run_title("xterm-256color", {"LANG": "C.UTF-8"}, False,
                           {"OSTRELAN_CHARSET": "ascii"})
        self.assertEqual(s.high_bytes, 0)
        s = self.run_title("linux", self.latin1(), True, {"OSTRELAN_CHARSET": "UTF8"})
        self.assertGreater(s.high_bytes, 0)


class TmuxTest(unittest.TestCase):
    """The program in a real terminal emulator: a tmux pane, read back with capture-pane."""

    def setUp(self):
        # tmux is a package the tests need (scripts/packages-test.txt).
        self.assertTrue(shutil.which("tmux"), "tmux is not installed (Debian package `tmux`)")
        self.runs = 0
        self.locales = tempfile.TemporaryDirectory()
        self.addCleanup(self.locales.cleanup)

    def new_server(self):
        """A tmux server of its own for each run (a server just killed may still hold its
        socket); it is killed when the test ends."""
        self.runs += 1
        self.socket = "ostrelan-test-%d-%d" % (os.getpid(), self.runs)
        args = self.tmux("kill-server")
        self.addCleanup(lambda: subprocess.run(args, capture_output=True))

    def tmux(self, *args):
        return ["tmux", "-u", "-L", self.socket, "-f", "/dev/null"] + list(args)

    def pane(self, what="capture"):
        """The pane's lines as shown, or (what) a tmux format's value. Cells that tmux took in
        the line-drawing set come with SO/SI around them in a capture with -e: shown as the
        glyphs they stand for."""
        if what == "capture":
            out = subprocess.run(self.tmux("capture-pane", "-e", "-p", "-t", "t"),
                                 capture_output=True, text=True).stdout
            lines = []
            for line in out.split("\n"):
                text, drawing = "", False
                for part in re.split(r"(\x1b\[[0-9;:]*[A-Za-z]|[\x0e\x0f])", line):
                    if part in ("\x0e", "\x0f"):
                        drawing = part == "\x0e"
                    elif not part.startswith("\x1b"):
                        text += "".join(LINE_DRAWING.get(c, c) if drawing else c for c in part)
                lines.append(text.ljust(self.cols))
            return lines
        return subprocess.run(self.tmux("display", "-p", "-t", "t", what), capture_output=True,
                              text=True).stdout.strip()

    def run_in_tmux(self, env, rows=25, cols=80):
        """Starts the program in a tmux pane of rows x cols with env; waits for the title."""
        self.cols = cols
        self.new_server()
        # The shell says how the program ended and stays (tmux itself may be slow to learn it).
        command = "env %s %s; echo ostrelan-exit=$?; exec sleep 60" % (
            " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items()), shlex.quote(EXE))
        subprocess.run(self.tmux("new-session", "-d", "-s", "t", "-x", str(cols), "-y", str(rows),
                                 command), check=True, env=dict(os.environ, LANG="C.UTF-8"))
        top, left = (rows - 25) // 2, (cols - 80) // 2
        end = time.monotonic() + 10
        while time.monotonic() < end:
            lines = self.pane()
            if len(lines) > top + 1 and BAR in lines[top][left:left + 80]:
                return lines
            time.sleep(0.05)  # polling tmux for the pane's contents
        self.fail("no menu bar in the tmux pane:\n" + "\n".join(self.pane()))

    def wait_pane(self, predicate, what):
        end = time.monotonic() + 10
        while time.monotonic() < end:
            lines = self.pane()
            if predicate(lines):
                return lines
            time.sleep(0.05)  # polling tmux for the pane's contents
        self.fail("no %s in the tmux pane:\n%s" % (what, "\n".join(self.pane()).rstrip()))

    def end_with_keys(self):
        """Escape from the introduction, twice from the table, then File > Exit."""
        def keys(*names):
            subprocess.run(self.tmux("send-keys", "-t", "t", *names), check=True)

        def shown(text):
            return lambda lines: any(text in line for line in lines)

        keys("Escape")
        self.wait_pane(lambda lines: not shown("Welcome to Ostrelan")(lines),
                       "introduction closed")
        keys("Escape", "Escape")
        self.wait_pane(shown("Statistics  Tools"), "active menu bar")
        keys("f")
        self.wait_pane(shown("Exit"), "File list")
        keys("x")
        lines = self.wait_pane(lambda lines: any(l.startswith("ostrelan-exit=") for l in lines),
                               "end of the program")
        self.assertIn("ostrelan-exit=0", [line.strip() for line in lines])

    def test_title_in_utf8_and_centred_in_a_larger_pane(self):
        lines = self.run_in_tmux({"TERM": "tmux-256color", "LANG": "C.UTF-8"}, rows=31, cols=100)
        self.assertEqual(lines[0].strip(), "", "the surround is blank")
        self.assertEqual(lines[13][:10].strip(), "")
        self.assertEqual(lines[4][10], "╔", "the table's frame")
        self.end_with_keys()

    def test_frames_in_the_line_drawing_set_show_as_frames(self):
        latin1 = make_latin1_locale(self.locales.name)
        env = dict(latin1, TERM="tmux-256color")
        lines = self.run_in_tmux(env)  # the frame drawn with SO/SI is a frame in tmux
        self.assertEqual(lines[1][0], "┌", "the table's frame in the line-drawing set")
        self.end_with_keys()
        env["TERM"] = "screen"
        lines = self.run_in_tmux(env)
        self.assertEqual(lines[1][0], "┌")
        self.end_with_keys()


class AroundTheProgramTest(unittest.TestCase):
    def start(self, term="xterm-256color", rows=25, cols=80, env_extra=None, drop_term=False):
        env = base_environment(None if drop_term else term, {"LANG": "C.UTF-8"})
        env.update(env_extra or {})
        p = Program(env, rows, cols)
        self.addCleanup(p.close)
        return p

    def check_restored(self, p):
        for n, on in {n: on for n, on in p.screen.private}.items():
            if n not in (7, 25):
                self.assertFalse(on, "mode %d left on" % n)
        self.assertEqual(termios.tcgetattr(p.slave), p.cooked)

    def test_small_terminal_says_how_to_quit_and_ctrl_q_ends_in_order(self):
        p = self.start(rows=20, cols=60)
        p.wait_for(lambda: "Ctrl+Q to quit" in p.screen.all_text().replace("\n", " "),
                   "the request to enlarge")
        self.assertIn("Please enlarge", p.screen.all_text())
        # Other keys are not taken while the screen cannot be seen: the introduction stays.
        p.type(b"x")
        set_size(p.master, 25, 80)
        p.wait_for(lambda: "Welcome to Ostrelan" in p.screen.all_text(), "the introduction")
        set_size(p.master, 20, 60)
        p.wait_for(lambda: "Ctrl+Q to quit" in p.screen.all_text().replace("\n", " "),
                   "the request to enlarge again")
        p.type(b"\x11")
        self.assertEqual(p.wait_exit(), 0)
        self.check_restored(p)

    def test_ctrl_q_at_the_request_keeps_the_unsaved_data(self):
        p = self.start()
        p.first_screen()
        p.type(b"\x1b")  # the introduction closes; the table takes the entry
        p.wait_for(lambda: "Welcome to Ostrelan" not in p.screen.all_text(), "the table")
        p.type(b"0.05\r")
        recovery = os.path.join(p.dir, "Ostrelan.~^~")
        p.wait_for(lambda: os.path.exists(recovery), "the recovery file")
        set_size(p.master, 20, 60)  # the kernel sends SIGWINCH
        p.wait_for(lambda: "Ctrl+Q to quit" in p.screen.all_text().replace("\n", " "),
                   "the request to enlarge")
        p.type(b"\x11")
        self.assertEqual(p.wait_exit(), 0)
        self.check_restored(p)
        with open(recovery) as f:
            self.assertIn(".05", f.read(), "the study typed is in the recovery file")

    def test_larger_terminal_shows_the_screen_centred(self):
        p = self.start(rows=31, cols=100)
        p.first_screen(3, 10)  # 3 rows and 10 columns in
        grid = p.screen.all_text().splitlines()
        self.assertEqual(grid[0].strip(), "")
        self.assertEqual(grid[13][:10].strip(), "", "left of the screen blank")
        p.leave()
        self.assertEqual(p.wait_exit(), 0)

    def test_unknown_or_missing_term_is_said_after_the_end(self):
        for drop, term, words in ((False, "no-such-terminal", '"no-such-terminal"'),
                                  (True, None, "TERM was not set")):
            with self.subTest(term=term):
                p = self.start(term=term, drop_term=drop)
                p.first_screen()
                p.leave()
                self.assertEqual(p.wait_exit(), 0)
                raw = p.screen.raw
                notice = raw.rfind(b"ostrelan: ")
                self.assertGreater(notice, raw.rfind(b"\x1b[?1049l"), "after the restore")
                line = raw[notice:].decode().strip()
                self.assertIn(words, line)
                self.assertIn("ANSI terminal with 8 colours", line)
                self.assertEqual(line.count("\n"), 0)

    def test_known_term_says_nothing(self):
        p = self.start()
        p.first_screen()
        p.leave()
        self.assertEqual(p.wait_exit(), 0)
        self.assertNotIn(b"ostrelan:", p.screen.raw)

    def test_every_ending_signal_restores_the_terminal(self):
        for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGPIPE,
                    signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGRTMIN,
                    signal.SIGRTMAX, signal.SIGQUIT):
            with self.subTest(signal=sig):
                p = self.start()
                p.wait_for(lambda: p.screen.mode(1049) and p.screen.mode(1002), "the modes")
                os.kill(p.pid, sig)
                self.assertEqual(p.wait_exit(), -sig)
                self.check_restored(p)

    def test_a_signal_ignored_by_the_parent_stays_ignored(self):
        p = self.start(env_extra={"OSTRELAN_TEST_IGNORE": "%d" % signal.SIGUSR1})
        p.first_screen()
        os.kill(p.pid, signal.SIGUSR1)  # an ignored signal is dropped as it is sent
        self.assertIsNone(p.proc.poll(), "an ignored signal does not end the program")
        self.assertTrue(p.screen.mode(1049))
        p.leave()
        self.assertEqual(p.wait_exit(), 0, "ended by File > Exit, not by the signal")


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    SOURCE = os.path.abspath(sys.argv.pop(1))
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
