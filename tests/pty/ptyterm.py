"""The shared pieces of the pseudo-terminal tests: a small terminal model that reads what the
program writes (UTF-8 text, cursor moves, SGR colours, clears, private modes, the alternate screen)
and a runner that starts the built program in a real pseudo-terminal as a job-control shell would.

    from ptyterm import Ostrelan, set_size
    app = Ostrelan(exe, args=["--printer=out.prn"], env={"LANG": "C.UTF-8"})
    app.wait_for(lambda: "File" in app.screen.text(1, 1, 80), "the menu bar")
    app.type(b"\x1b[A")
    app.close()
"""
import fcntl
import glob
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

# The ESCDELAY (milliseconds) the tests run the program with.
ESCDELAY_MS = "20"

# PC colour numbers of the ANSI ones (ANSI 1 red is PC 4, ANSI 4 blue is PC 1, ...).
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# Runs the program as a job-control shell runs a job: in its own process group, made the
# terminal's foreground group, with this launcher (the session leader) waiting for it. So a stop
# signal stops it (a session leader's group would be orphaned, and stops there are discarded).
# The launcher ends as the program ended.
LAUNCHER = r"""
import os, signal, sys
pid = os.fork()
if pid == 0:
    # Python ignores these; the program under test starts with their defaults, as from a shell.
    # OSTRELAN_TEST_IGNORE lists signals to start it with ignored instead.
    for sig in (signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(sig, signal.SIG_DFL)
    for sig in os.environ.pop("OSTRELAN_TEST_IGNORE", "").split():
        signal.signal(int(sig), signal.SIG_IGN)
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
        self.margins = (1, rows)
        self.scrolls = 0  # scroll operations seen (SU, SD, an index at the region's edge)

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
        elif final == "r":  # the scroll region; the cursor goes home
            top = params[0] if params and params[0] else 1
            bottom = params[1] if len(params) > 1 and params[1] else self.rows
            self.margins = (top, bottom) if top < bottom <= self.rows else (1, self.rows)
            self.row = self.col = 1
        elif final in "ST":
            n = params[0] if params and params[0] else 1
            self._scroll(n if final == "S" else -n)
        else:
            self.problems.append("CSI %s%s" % (params_text, final))

    def _scroll(self, n):
        """Moves the scroll region's rows n up (down when negative); blank rows come in."""
        self.scrolls += 1
        top, bottom = self.margins
        blank = [(" ", self.fg, self.bg, self.bold, self.blink) for _ in range(self.cols)]
        band = self.grid[top - 1:bottom]
        for _ in range(abs(n)):
            band = band[1:] + [list(blank)] if n > 0 else [list(blank)] + band[:-1]
        self.grid[top - 1:bottom] = band

    def feed(self, data):
        data = self.pending + data
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                if i + 1 >= len(data):
                    break
                if data[i + 1] == ord("M"):  # reverse index
                    if self.row == self.margins[0]:
                        self._scroll(-1)
                    elif self.row > 1:
                        self.row -= 1
                    i += 2
                    continue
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
            elif b == 0x0A:  # index
                if self.row == self.margins[1]:
                    self._scroll(1)
                elif self.row < self.rows:
                    self.row += 1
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

    def __init__(self, exe, rows=25, cols=80, args=(), env=None, cwd=None, screen=None,
                 environment=None):
        """Starts exe with args in a rows x cols pseudo-terminal. env entries are added to the
        environment (TERM is xterm-256color unless given; NO_COLOR is removed; a value None
        removes that variable); environment, when given, is the whole environment instead.
        cwd defaults to a new temporary directory, self.dir. screen: the terminal model fed
        with the output (a Screen by default)."""
        self.master, self.slave = os.openpty()
        set_size(self.slave, rows, cols)
        self.cooked = termios.tcgetattr(self.slave)
        self.screen = screen or Screen(rows, cols)
        self.output_bytes = 0
        self.raw = bytearray()  # everything the program wrote
        if environment is None:
            # A short Escape delay: a lone Escape is taken as such after 20 ms, not the usual 50.
            environment = dict(os.environ, TERM="xterm-256color", ESCDELAY=ESCDELAY_MS)
            environment.pop("NO_COLOR", None)
            for k, v in (env or {}).items():
                if v is None:
                    environment.pop(k, None)
                else:
                    environment[k] = v
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = cwd or self.tmp.name
        self.proc = subprocess.Popen(
            # -S: no site packages to look through, a quicker start
            [sys.executable, "-S", "-c", LAUNCHER, exe, *args], stdin=self.slave, stdout=self.slave,
            stderr=self.slave, env=environment, cwd=self.dir, start_new_session=True,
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
            if self.proc.poll() is not None:
                return None  # the program has ended already
            time.sleep(0.01)  # polling for the launcher's fork
        raise AssertionError("the program did not start")

    def signal(self, sig):
        os.kill(self.pid, sig)

    def close(self):
        if self.proc.poll() is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except (ProcessLookupError, TypeError):
                pass
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)
        self.tmp.cleanup()

    def _read(self, timeout):
        """Reads what the program has written, waiting at most timeout seconds for something;
        False when nothing came (or nothing can come)."""
        r, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not r:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        self.output_bytes += len(data)
        self.raw += data
        self.screen.feed(data)
        return True

    def pump(self, seconds):
        """Reads what the program writes for the given time."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            self._read(min(left, 0.05))

    def drain(self):
        """Reads what the program has written so far."""
        while self._read(0):
            pass

    def asleep(self):
        """True when no thread of the program is running (or it has ended)."""
        try:
            for path in glob.glob("/proc/%d/task/*/stat" % self.pid):
                with open(path) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] in "RD":
                        return False
        except (OSError, TypeError):
            pass
        return True

    def _finish_reacting(self, longest=0.2):
        """Reads on while the program still runs (a screen may come in several presents), until
        it sleeps with nothing more written, or for at most `longest` seconds (work in the
        background that goes on); False when output came meanwhile."""
        end = time.monotonic() + longest
        before = self.output_bytes
        while time.monotonic() < end and not self.asleep():
            self._read(0.005)
        self.drain()
        return self.output_bytes == before

    def wait_for(self, predicate, what, seconds=10):
        """Reads the program's output until predicate() holds: it is asked again once all the
        output there is has been read (so never over half a frame that has been written
        whole), after each piece of output, and every 20 ms for what does not show on the
        screen (files, the process)."""
        end = time.monotonic() + seconds
        while True:
            self.drain()
            if predicate() and self._finish_reacting():
                return
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out waiting for " + what + "\n" +
                                     self.screen.all_text())
            self._read(min(left, 0.02))

    def type(self, data):
        os.write(self.master, data)

    def modes(self):
        return termios.tcgetattr(self.slave)

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def wakeups(self):
        """How often the program's threads have been switched to so far (voluntary and
        involuntary context switches): a program asleep until input does not wake at all."""
        n = 0
        for path in glob.glob("/proc/%d/task/*/status" % self.pid):
            with open(path) as f:
                n += sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
        return n

    def settle(self, quiet=0.1, seconds=10):
        """Waits until the program has not woken for `quiet` seconds: it has taken all that was
        typed and sleeps, where what was typed changes nothing on the screen to wait for."""
        end = time.monotonic() + seconds
        woken = self.wakeups()
        still_since = time.monotonic()
        while time.monotonic() < end:
            self.pump(0.02)
            now = self.wakeups()
            if now != woken:
                woken, still_since = now, time.monotonic()
            elif time.monotonic() - still_since >= quiet:
                return
        raise AssertionError("the program never went to sleep\n" + self.screen.all_text())

    def idle(self, seconds=1.0):
        """Watches the program for the given time while nothing is typed: (CPU ticks used,
        times woken, bytes written). An idle program gives (0, 0, 0), give or take a tick of
        work that was still finishing."""
        ticks, woken, written = self.cpu_ticks(), self.wakeups(), self.output_bytes
        self.pump(seconds)
        return (self.cpu_ticks() - ticks, self.wakeups() - woken, self.output_bytes - written)

    def state(self):
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def wait_exit(self, seconds=10):
        """The program's exit status (as subprocess gives it) once it has ended, with all it
        wrote read; None when it still runs after the given time."""
        end = time.monotonic() + seconds
        while self.proc.poll() is None and time.monotonic() < end:
            self._read(0.02)
        self.drain()
        return self.proc.poll()
