#!/usr/bin/env python3
"""Runs ground_probe (the real terminal back end, console and file services, and the dialogs) in a
real pseudo-terminal: repeats while a mouse button is held, presenting during long work, the safe
save of a linked file, a FIFO and a directory with stale temporary files, and a dialog whose
markup is larger than the screen.

The built program itself saves its data file (File > Save As) through a link, into a directory
with a stale temporary file, and refuses a FIFO.

Usage: ground_pty_test.py PATH-TO-GROUND-PROBE PATH-TO-OSTRELAN
"""
import os
import re
import shutil
import stat
import sys
import tempfile
import time
import unittest

from ptyterm import Ostrelan

PROBE = None
OSTRELAN = None


class GroundPtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []

    def tearDown(self):
        for a in self.apps:
            a.close()

    def start(self, *args):
        a = Ostrelan(PROBE, args=list(args))
        self.apps.append(a)
        return a

    def row(self, a, r):
        return a.screen.text(r, 1, 80).rstrip()

    def test_held_button_repeats_every_100_ms_and_the_idle_program_sleeps(self):
        a = self.start("hold")
        a.wait_for(lambda: self.row(a, 1) == "hold: 0", "the counter")
        a.type(b"\x1b[<0;10;5M")  # left button pressed at column 10, row 5
        a.pump(0.55)
        a.type(b"\x1b[<0;10;5m")  # released
        a.settle()
        repeats = int(self.row(a, 1).split()[1])
        # One at the press, then one each 100 ms: about 6 in 0.55 s on a machine under load.
        self.assertGreaterEqual(repeats, 4, self.row(a, 1))
        self.assertLessEqual(repeats, 8, self.row(a, 1))
        ticks, woken, _ = a.idle(1.0)
        self.assertEqual(self.row(a, 1), "hold: %d" % repeats, "no repeats once released")
        self.assertLessEqual(ticks, 1, "an idle program sleeps")
        self.assertLessEqual(woken, 1, "an idle program sleeps until input")
        a.type(b"q")
        self.assertEqual(a.wait_exit(), 0)

    def test_long_work_is_presented_at_most_every_100_ms(self):
        a = self.start("work")
        seen = set()
        end = time.monotonic() + 10
        while time.monotonic() < end and not self.row(a, 1).startswith("Done"):
            a.pump(0.02)
            m = re.match(r"Calculating Row (\d+)$", self.row(a, 2))
            if m and not self.row(a, 1).startswith("Done"):
                seen.add(int(m.group(1)))
        done = self.row(a, 1)
        self.assertTrue(done.startswith("Done"), done)
        self.assertEqual(self.row(a, 2), "Calculating Row " + done.split()[2])
        # 1.5 s of work gives some 15 presents; every one of them shows a newer row.
        self.assertGreaterEqual(len(seen), 5, sorted(seen))
        self.assertLessEqual(len(seen), 17, sorted(seen))
        a.type(b"x")
        self.assertEqual(a.wait_exit(), 0)

    def save(self, name, cwd):
        a = Ostrelan(PROBE, args=["save", name], cwd=cwd)
        self.apps.append(a)
        a.wait_for(lambda: self.row(a, 1) != "", "the outcome")
        shown = self.row(a, 1)
        a.type(b"x")
        self.assertEqual(a.wait_exit(), 0)
        return shown

    def test_safe_save_of_a_link_a_fifo_and_into_a_directory_with_stale_files(self):
        d = tempfile.mkdtemp(prefix="ostrelan-ground-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "real.ol"), "w") as f:
            f.write("old")
        os.symlink("real.ol", os.path.join(d, "link.ol"))
        os.mkfifo(os.path.join(d, "pipe.ol"))
        dead = os.fork()
        if dead == 0:
            os._exit(0)
        os.waitpid(dead, 0)
        stale = ".real.ol.ostrelan-%d-0.tmp" % dead
        with open(os.path.join(d, stale), "w") as f:
            f.write("left by a save that was killed")

        self.assertEqual(self.save("link.ol", d), "File link.ol Saved")
        self.assertTrue(os.path.islink(os.path.join(d, "link.ol")))
        with open(os.path.join(d, "real.ol"), newline="") as f:
            self.assertEqual(f.read(), "saved by the probe\r\n")
        self.assertFalse(os.path.exists(os.path.join(d, stale)))

        self.assertEqual(self.save("pipe.ol", d), "Not saved: Access denied (not a regular file)")
        self.assertTrue(os.path.exists(os.path.join(d, "pipe.ol")))
        self.assertEqual(sorted(os.listdir(d)), ["link.ol", "pipe.ol", "real.ol"])

    def program_saves(self, name, d, done, exists=True):
        """Starts the program in d and saves its table with File > Save As under name, answering
        Yes to the overwrite question when the name is of an existing file; done(app) tells when
        the save is over."""
        a = Ostrelan(OSTRELAN, cwd=d)
        self.apps.append(a)
        shown = a.screen.all_text
        a.wait_for(lambda: "Welcome to Ostrelan" in shown(), "the introduction")
        a.type(b"\x1b")  # closes the introduction
        a.wait_for(lambda: "Welcome to Ostrelan" not in shown(), "the introduction closed")
        a.type(b"\x1bf")  # Alt+F: the File menu
        a.wait_for(lambda: "Save As ..." in shown(), "the File list")
        a.type(b"a")
        a.wait_for(lambda: "Save File As" in shown(), "the Save As dialog")
        a.type(b"\x1b[3~" * 3 + name.encode() + b"\r")  # the offered ".OL" deleted first
        if exists:
            a.wait_for(lambda: "exists.  Overwrite?" in shown(), "the overwrite question")
            a.type(b"y")
        a.wait_for(lambda: done(a), "the save")
        return a

    def test_the_program_saves_through_a_link_and_refuses_a_fifo(self):
        d = tempfile.mkdtemp(prefix="ostrelan-ground-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "real.ol"), "w") as f:
            f.write("old")
        os.symlink("real.ol", os.path.join(d, "link.ol"))
        os.mkfifo(os.path.join(d, "pipe.ol"))
        dead = os.fork()
        if dead == 0:
            os._exit(0)
        os.waitpid(dead, 0)
        stale = ".real.ol.ostrelan-%d-3.tmp" % dead
        with open(os.path.join(d, stale), "w") as f:
            f.write("left by a save that was killed")

        real = os.path.join(d, "real.ol")

        def saved(a):
            with open(real, "rb") as f:
                return (f.read().startswith(b" 100 \r\n 8 \r\n")
                        and "File link.ol Saved" in a.screen.text(25, 1, 80))

        self.program_saves("link.ol", d, saved)
        self.assertTrue(os.path.islink(os.path.join(d, "link.ol")), "the link stays a link")
        self.assertFalse(os.path.exists(os.path.join(d, stale)), "the stale copy removed")
        with open(os.path.join(d, "link.o~")) as f:
            self.assertEqual(f.read(), "old", "Make BackUp: the file before the save")

        refused = "Access denied (not a regular file)"
        # A FIFO is no file to overwrite: no question, and the save refused.
        self.program_saves("pipe.ol", d, lambda a: refused in a.screen.all_text(), exists=False)
        self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(d, "pipe.ol")).st_mode))
        lock = ".Ostrelan.~^~.lock"  # held by the program still running
        self.assertEqual(sorted(set(os.listdir(d)) - {lock}), ["link.ol", "link.o~", "pipe.ol", "real.ol"])

    def test_oversized_dialog_keeps_its_controls_inside_the_screen(self):
        a = self.start("dialog")
        labels = ("< OK >", "< Cancel >", "[ ] First box", "[ ] Second box", "Name")
        a.wait_for(lambda: "Oversized" in a.screen.all_text()
                   and all(label in a.screen.all_text() for label in labels), "the dialog")
        s = a.screen
        rows = [s.text(r, 1, 80) for r in range(1, 26)]
        top = next(r for r in range(25) if "Oversized" in rows[r])
        bottom = max(r for r in range(25) if "└" in rows[r])
        right = rows[bottom].index("┘")
        for r in range(top + 1, bottom):
            self.assertIn(rows[r][right], "│┤", "row %d: %r" % (r + 1, rows[r]))
        text = "\n".join(rows)
        for label in labels:
            self.assertIn(label, text)
        self.assertIn("Line 1", text)
        self.assertNotIn("Line 30", text)  # the last text lines are left out
        self.assertEqual(s.problems, [])
        a.type(b"\r")
        a.wait_for(lambda: self.row(a, 1) == "result 1", "the result")
        a.type(b"x")
        self.assertEqual(a.wait_exit(), 0)


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    OSTRELAN = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
