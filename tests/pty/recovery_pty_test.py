#!/usr/bin/env python3
"""Starts the built ostrelan in a real pseudo-terminal to check that one Escape cannot lose a
crashed session's work: a study typed before kill -9 is offered at the next start; Escape there
keeps the recovery file (Exit, start again: offered again), and that run keeps its own new work
in a second file; only No, confirmed, deletes a file; the second file is offered in turn.

Usage: recovery_pty_test.py PATH-TO-OSTRELAN
"""
import os
import shutil
import signal
import sys
import tempfile
import unittest

from ptyterm import Ostrelan

EXE = None
FIRST = "Ostrelan.~^~"
SECOND = "Ostrelan-2.~^~"
QUESTION = "Unsaved Data Found.  Load into Ostrelan?"


def first_p(path):
    """Study 1's p in a data file (after the row and column counts and the 24 result cells)."""
    with open(path, "rb") as f:
        return float(f.read().decode("ascii").split("\r\n")[26])


class RecoveryPtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []
        self.dir = tempfile.mkdtemp(prefix="ostrelan-recovery-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def tearDown(self):
        for a in self.apps:
            a.close()

    def start(self):
        a = Ostrelan(EXE, cwd=self.dir, env={"LANG": "C.UTF-8"})
        self.apps.append(a)
        self.wait_text(a, "Welcome to Ostrelan")
        return a

    def keys(self, a, *chunks):
        for c in chunks:
            a.type(c)
            a.pump(0.1)

    def wait_text(self, a, what, seconds=10):
        a.wait_for(lambda: what in a.screen.all_text(), repr(what), seconds)

    def path(self, name):
        return os.path.join(self.dir, name)

    def wait_p(self, a, name, p):
        a.wait_for(lambda: os.path.exists(self.path(name)) and first_p(self.path(name)) == p,
                   "%s in %s" % (p, name))

    def offer(self, a, question=QUESTION):
        """Closes the introduction and leaves the table: the offer comes now."""
        self.keys(a, b"\x1b")
        a.wait_for(lambda: "Welcome to Ostrelan" not in a.screen.all_text(), "the table")
        self.keys(a, b"\x1b")
        self.wait_text(a, question)

    def kill(self, a):
        a.signal(signal.SIGKILL)
        a.wait_exit()

    def test_escape_keeps_the_file_and_only_no_confirmed_deletes_it(self):
        # A crash with a study typed.
        a = self.start()
        self.keys(a, b"\x1b", b".05\r")
        self.wait_p(a, FIRST, 0.05)
        self.kill(a)

        # Escape at the question keeps it; Exit (nothing of this run unsaved) asks nothing.
        a = self.start()
        self.offer(a)
        self.keys(a, b"\x1b")
        self.wait_text(a, "kept for the next start; this run's goes to " + SECOND)
        self.keys(a, b"\x1bf")
        self.wait_text(a, "Open Data")
        self.keys(a, b"x")
        self.assertEqual(a.wait_exit(), 0)
        self.assertEqual(first_p(self.path(FIRST)), 0.05)
        self.assertFalse(os.path.exists(self.path(SECOND)))

        # Offered again. No, then No at the confirmation: still kept. This run's own study goes
        # into the second file; then a crash again.
        a = self.start()
        self.offer(a)
        self.keys(a, b"n")
        self.wait_text(a, "Delete the unsaved data for good?")
        self.keys(a, b"n")
        self.wait_text(a, "kept for the next start")
        self.keys(a, b".25\r")
        self.wait_p(a, SECOND, 0.25)
        self.assertEqual(first_p(self.path(FIRST)), 0.05)
        self.kill(a)

        # Both offered in turn: No and its confirmation delete the first; Yes loads the second.
        a = self.start()
        self.offer(a)
        self.keys(a, b"n")
        self.wait_text(a, "Delete the unsaved data for good?")
        self.keys(a, b"y")
        self.wait_text(a, "Unsaved Data Found (" + SECOND + ").  Load?")
        self.assertFalse(os.path.exists(self.path(FIRST)))
        self.keys(a, b"y")
        a.wait_for(lambda: ".25" in a.screen.text(5, 1, 80), "the second file's study")
        self.assertEqual(first_p(self.path(SECOND)), 0.25)
        self.assertEqual(a.screen.problems, [])


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
