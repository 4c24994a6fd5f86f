#!/usr/bin/env python3
"""Runs the built ostrelan in a real terminal emulator (a tmux pane, 80 x 25 and 80 x 24) and
scrolls the table with Down, Up, Page keys and the wheel, so that the frame writer scrolls rows
on the terminal: what the pane then shows must be what a full redraw (Ctrl+L) shows, cell for
cell, except the status line that Ctrl+L writes.

Usage: scroll_tmux_pty_test.py PATH-TO-OSTRELAN
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

EXE = None


class ScrollInTmuxTest(unittest.TestCase):
    def start(self, rows):
        self.socket = "ostrelan-scroll-%d-%d" % (os.getpid(), rows)
        self.addCleanup(lambda: subprocess.run(self.tmux("kill-server"), capture_output=True))
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        subprocess.run(self.tmux("new-session", "-d", "-s", "t", "-x", "80", "-y", str(rows),
                                 "-c", self.dir.name, "env TERM=tmux-256color " + EXE), check=True)
        self.wait(lambda p: "Welcome to Ostrelan" in "".join(p), "the introduction")

    def tmux(self, *args):
        return ["tmux", "-u", "-L", self.socket, "-f", "/dev/null"] + list(args)

    def pane(self):
        out = subprocess.run(self.tmux("capture-pane", "-p", "-t", "t"), capture_output=True,
                             text=True).stdout
        return out.split("\n")

    def wait(self, predicate, what, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if predicate(self.pane()):
                return
            time.sleep(0.02)  # polling tmux for the pane's contents
        self.fail("timed out waiting for %s\n%s" % (what, "\n".join(self.pane())))

    def send(self, *keys):
        subprocess.run(self.tmux("send-keys", "-t", "t", *keys), check=True)

    def check_scrolls(self, rows):
        self.start(rows)
        self.send("Enter")
        self.wait(lambda p: "Welcome" not in "".join(p), "the table")
        for n in range(1, 31):  # thirty converted studies, each its own p
            self.send(".%03d" % (n * 7), "Down")
        self.wait(lambda p: p[2].startswith("║  31 p"), "the cursor on study 31")
        for keys in (["Up"] * 20, ["Down"] * 7, ["PageUp"], ["Down"] * 3, ["Up"] * 9):
            self.send(*keys)
        self.send("-l", "\x1b[<65;40;10M\x1b[<65;40;10M\x1b[<64;40;10M")  # wheel: 2 down, 1 up
        self.send("Right")  # a last key whose frame is easy to see: study 5, column d
        self.wait(lambda p: p[2].startswith("║   5 d"), "the last key done")
        scrolled = self.pane()
        self.send("C-l")
        self.wait(lambda p: "Screen Redraw is Complete" in p[rows - 1], "the redraw")
        redrawn = self.pane()
        self.assertEqual(scrolled[:rows - 1], redrawn[:rows - 1])

    def test_scrolled_rows_on_25_rows(self):
        self.check_scrolls(25)

    def test_scrolled_rows_on_24_rows(self):
        self.check_scrolls(24)


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main()
