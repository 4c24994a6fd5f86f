#!/usr/bin/env python3
"""Starts the built ostrelan in a real pseudo-terminal and reads its screen through a small
terminal model: the title box's characters and colours, the terminal restored after a key, after
SIGTERM and around a stop, the request to enlarge a small terminal, and an idle program's CPU.

Usage: ostrelan_pty_test.py PATH-TO-OSTRELAN
"""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

EXE = None

# PC colour numbers of the ANSI ones (ANSI 1 red is PC 4, ANSI 4 blue is PC 1, ...).
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

TITLE = [" ┌────────────┐ ", " │  Ostrelan  │ ", " └────────────┘ "]

# Runs the program as a job-control shell runs a job: in its own process group, made the
# terminal's foreground group, with this launcher (the session leader) waiting for it. So a stop
# signal stops it (a session leader's group would be orphaned, and stops there are discarded).
# The launcher ends as the program ended.
LAUNCHER = r"""
import os, signal, sys
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[1], sys.argv[1:])
_, status = os.waitpid(pid, 0)
if os.WIFSIGNALED(status):
    signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.WEXITSTATUS(status))
"""


class Screen:
    """A terminal model: UTF-8 text, CSI cursor moves, SGR colours, clears, private modes and
    the alternate screen. Anything else it is sent is recorded as a problem."""

    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.grid = self._blank()
        self.saved_main = None
        self.row = self.col = 1
        self.fg, self.bg, self.bold, self.blink = 37, 40, False, False
        self.modes = {}
        self.problems = []
        self.pending = b""

    def _blank(self):
        return [[(" ", 37, 40, False, False) for _ in range(self.cols)] for _ in range(self.rows)]

    def attr(self, row, col):
        """The PC attribute byte the cell's colours stand for."""
        _, fg, bg, bold, blink = self.grid[row - 1][col - 1]
        f = PC_OF_ANSI[fg - 90] + 8 if fg >= 90 else PC_OF_ANSI[fg - 30] + (8 if bold else 0)
        return f | (PC_OF_ANSI[bg - 40] << 4) | (0x80 if blink else 0)

    def text(self, row, c1, c2):
        return "".join(self.grid[row - 1][c - 1][0] for c in range(c1, c2 + 1))

    def all_text(self):
        return "\n".join(self.text(r, 1, self.cols) for r in range(1, self.rows + 1))

    def mode(self, n, default=False):
        return self.modes.get(n, default)

    def _put(self, ch):
        if 1 <= self.row <= self.rows and 1 <= self.col <= self.cols:
            self.grid[self.row - 1][self.col - 1] = (ch, self.fg, self.bg, self.bold, self.blink)
        if self.col < self.cols:
            self.col += 1

    def _sgr(self, params):
        for v in params or [0]:
            if v == 0:
                self.fg, self.bg, self.bold, self.blink = 37, 40, False, False
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif v == 5:
                self.blink = True
            elif v == 25:
                self.blink = False
            elif 30 <= v <= 37 or 90 <= v <= 97:
                self.fg = v
            elif 40 <= v <= 47:
                self.bg = v
            elif v == 39:
                self.fg = 37
            elif v == 49:
                self.bg = 40
            elif v not in (4, 7, 24, 27):
                self.problems.append("SGR %d" % v)

    def _private(self, params, on):
        for n in params:
            if n == 1049 and on != self.mode(1049):
                if on:
                    self.saved_main = self.grid
                    self.grid = self._blank()
                else:
                    self.grid = self.saved_main or self._blank()
            self.modes[n] = on

    def _csi(self, marker, params_text, inter, final):
        params = [int(p) if p else 0 for p in params_text.split(";")] if params_text else []
        if marker == "?" and final in "hl":
            self._private(params, final == "h")
        elif inter == " " and final == "q":
            pass  # cursor shape
        elif marker or inter:
            self.problems.append("CSI %s%s%s%s" % (marker, params_text, inter, final))
        elif final == "H":
            self.row = min(max(params[0] if params and params[0] else 1, 1), self.rows)
            self.col = min(max(params[1] if len(params) > 1 and params[1] else 1, 1), self.cols)
        elif final == "C":
            self.col = min(self.cols, self.col + (params[0] if params and params[0] else 1))
        elif final == "J" and params == [2]:
            self.grid = [[(" ", self.fg, self.bg, self.bold, self.blink) for _ in range(self.cols)]
                         for _ in range(self.rows)]
        elif final == "m":
            self._sgr(params)
        else:
            self.problems.append("CSI %s%s" % (params_text, final))

    def feed(self, data):
        data = self.pending + data
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                if i + 1 >= len(data):
                    break
                if data[i + 1] != ord("["):
                    self.problems.append("ESC %r" % data[i + 1:i + 2])
                    i += 2
                    continue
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
                    break
                self._csi(marker, data[ps:is_].decode(), data[is_:j].decode(), chr(data[j]))
                i = j + 1
            elif b == 0x07:
                i += 1
            elif b < 0x20 or b == 0x7F:
                self.problems.append("control byte %d" % b)
                i += 1
            else:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + n > len(data):
                    break
                try:
                    ch = data[i:i + n].decode("utf-8")
                except UnicodeDecodeError:
                    self.problems.append("bad UTF-8")
                    ch = "?"
                self._put(ch)
                i += n
        self.pending = data[i:]


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class Ostrelan:
    """The program running in a pseudo-terminal, with the model of what it shows."""

    def __init__(self, rows=25, cols=80):
        self.master, self.slave = os.openpty()
        set_size(self.slave, rows, cols)
        self.cooked = termios.tcgetattr(self.slave)
        self.screen = Screen()
        self.output_bytes = 0
        env = dict(os.environ, TERM="xterm-256color")
        env.pop("NO_COLOR", None)
        self.dir = tempfile.TemporaryDirectory()
        self.proc = subprocess.Popen(
            [sys.executable, "-c", LAUNCHER, EXE], stdin=self.slave, stdout=self.slave, stderr=self.slave, env=env,
            cwd=self.dir.name, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))

        self.pid = self._program_pid()

    def _program_pid(self):
        children = "/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            with open(children) as f:
                pids = f.read().split()
            if pids:
                return int(pids[0])
            time.sleep(0.01)  # polling for the launcher's fork
        raise AssertionError("the program did not start")

    def signal(self, sig):
        os.kill(self.pid, sig)

    def close(self):
        if self.proc.poll() is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)
        self.dir.cleanup()

    def pump(self, seconds):
        """Reads what the program writes for the given time (or until nothing can come)."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            r, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if r:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                self.output_bytes += len(data)
                self.screen.feed(data)

    def wait_for(self, predicate, what, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if predicate():
                return
            self.pump(0.05)
        raise AssertionError("timed out waiting for " + what + "\n" + self.screen.all_text())

    def type(self, data):
        os.write(self.master, data)

    def modes(self):
        return termios.tcgetattr(self.slave)

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def state(self):
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def wait_exit(self, seconds=10):
        end = time.monotonic() + seconds
        while self.proc.poll() is None and time.monotonic() < end:
            self.pump(0.05)
        self.pump(0.1)
        return self.proc.poll()


class PtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []

    def tearDown(self):
        for a in self.apps:
            a.close()

    def start(self, rows=25, cols=80):
        a = Ostrelan(rows, cols)
        self.apps.append(a)
        return a

    def title_shown(self, a):
        s = a.screen
        return all(s.text(11 + i, 27, 42) == TITLE[i] for i in range(3))

    def check_title(self, a):
        a.wait_for(lambda: self.title_shown(a), "the title box")
        for row in range(11, 14):
            for col in range(27, 43):
                self.assertEqual(a.screen.attr(row, col), 31, "row %d col %d" % (row, col))
        self.assertFalse(a.screen.mode(25, True), "cursor hidden")
        self.assertEqual(a.screen.problems, [])

    def check_restored(self, a):
        s = a.screen
        for mode in (1049, 1002, 1006, 1036, 2004):
            self.assertFalse(s.mode(mode), "mode %d left on" % mode)
        self.assertTrue(s.mode(25), "cursor shown again")
        self.assertTrue(s.mode(7), "autowrap on again")
        now = a.modes()
        self.assertEqual(now[0], a.cooked[0], "input modes")
        self.assertEqual(now[1], a.cooked[1], "output modes")
        self.assertEqual(now[3], a.cooked[3], "local modes")

    def test_title_box_then_any_key_ends_and_restores(self):
        a = self.start()
        self.check_title(a)
        self.assertTrue(a.screen.mode(1049) and a.screen.mode(1002) and a.screen.mode(1006))
        self.assertFalse(a.modes()[3] & termios.ICANON, "raw mode while running")

        # Input the program does not know changes nothing and ends nothing.
        a.type(b"\x1b[99~" b"\xe2\x82\xac" b"\x1b]11;rgb:0/0/0\x07" b"\x1b[<64;5;5M"
               b"\x1b[<0;30;12M\x1b[<0;30;12m" b"\x1b[<0;10")

        # Idle: no output and no measurable CPU while it waits for a key.
        a.pump(0.5)
        before_bytes, before_ticks, t0 = a.output_bytes, a.cpu_ticks(), time.monotonic()
        a.pump(3.0)
        ticks, seconds = a.cpu_ticks() - before_ticks, time.monotonic() - t0
        hz = os.sysconf("SC_CLK_TCK")
        print("idle ostrelan: %d CPU ticks (1/%d s) in %.1f s" % (ticks, hz, seconds))
        self.assertLessEqual(ticks, 2, "an idle program must sleep")
        self.assertEqual(a.output_bytes, before_bytes, "an idle program writes nothing")
        self.assertIsNone(a.proc.poll(), "unknown input must not end the program")
        self.assertTrue(self.title_shown(a))
        self.assertEqual(a.screen.problems, [])

        a.type(b"x")
        self.assertEqual(a.wait_exit(), 0)
        self.check_restored(a)

    def test_signals_end_it_with_the_terminal_restored(self):
        # SIGTERM and SIGHUP end the program in order; the others are fatal and restore the
        # terminal from the handler before the signal takes its usual course.
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGSEGV, signal.SIGABRT, signal.SIGINT):
            with self.subTest(signal=sig.name):
                a = self.start()
                self.check_title(a)
                a.signal(sig)
                self.assertEqual(a.wait_exit(), -sig)
                self.check_restored(a)

    def test_small_terminal_asks_to_enlarge_then_shows_the_title(self):
        a = self.start(20, 60)
        a.wait_for(lambda: "Please enlarge" in a.screen.all_text(), "the request to enlarge")
        self.assertFalse(self.title_shown(a))
        set_size(a.master, 25, 80)  # the kernel sends SIGWINCH
        self.check_title(a)
        self.assertNotIn("Please enlarge", a.screen.all_text())
        a.type(b"\r")
        self.assertEqual(a.wait_exit(), 0)
        self.check_restored(a)

    def test_stop_gives_the_terminal_back_and_continue_takes_it_again(self):
        a = self.start()
        self.check_title(a)
        a.signal(signal.SIGTSTP)
        a.wait_for(lambda: a.state() == "T", "the program to stop")
        a.wait_for(lambda: not a.screen.mode(1049), "the normal screen")
        self.check_restored(a)
        a.signal(signal.SIGCONT)
        a.wait_for(lambda: a.screen.mode(1049) and self.title_shown(a), "the repainted title")
        self.assertFalse(a.modes()[3] & termios.ICANON, "raw mode again")
        a.type(b"q")
        self.assertEqual(a.wait_exit(), 0)
        self.check_restored(a)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
