#!/usr/bin/env python3
"""Starts the built ostrelan in a real pseudo-terminal and reads its screen through a small
terminal model: the first screen (the table with its introduction), the terminal restored after
File > Exit, after SIGTERM and around a stop, the request to enlarge a small terminal, and an idle
program's CPU.

Usage: ostrelan_pty_test.py PATH-TO-OSTRELAN
"""
import os
import signal
import sys
import termios
import unittest

from ptyterm import Ostrelan, set_size

EXE = None

INTRO_STATUS = "F1=KeyChart   Arrows=MoveCursor   NumberKeys=AddDatum   Alt=Menu"


class PtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []

    def tearDown(self):
        for a in self.apps:
            a.close()

    def start(self, rows=25, cols=80):
        a = Ostrelan(EXE, rows, cols)
        self.apps.append(a)
        return a

    def title_shown(self, a):
        """The first screen: the table's window with its status line."""
        s = a.screen
        return "File  Edit  Statistics" in s.text(1, 1, 30) and s.text(2, 1, 1) == "╔"

    def check_title(self, a):
        a.wait_for(lambda: self.title_shown(a), "the first screen")
        self.assertEqual(a.screen.problems, [])

    def quit(self, a):
        """Closes the introduction, leaves the table (called twice at start-up: two Escapes typed
        together are two Escapes) and chooses File > Exit by hot letters at the active menu
        bar (its titles from column 4)."""
        shown = a.screen.all_text
        a.type(b"\x1b")
        a.wait_for(lambda: "Welcome to Ostrelan" not in shown(), "the introduction closed")
        a.type(b"\x1b\x1b")
        a.wait_for(lambda: a.screen.text(1, 4, 7) == "File", "the active menu bar")
        a.type(b"f")
        a.wait_for(lambda: "Exit" in shown(), "the File list")
        a.type(b"x")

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

        # Idle, once that input is taken: no output, no measurable CPU and no wake-up while it
        # waits for a key (a program that polled, even every 100 ms, would wake 10 times).
        a.settle()
        ticks, woken, written = a.idle(1.0)
        hz = os.sysconf("SC_CLK_TCK")
        print("idle ostrelan: %d CPU ticks (1/%d s), woken %d times in 1 s" % (ticks, hz, woken))
        self.assertLessEqual(ticks, 1, "an idle program must sleep")
        self.assertLessEqual(woken, 1, "an idle program sleeps until input")
        self.assertEqual(written, 0, "an idle program writes nothing")
        self.assertIsNone(a.proc.poll(), "unknown input must not end the program")
        self.assertTrue(self.title_shown(a))
        self.assertEqual(a.screen.problems, [])

        self.quit(a)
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
        self.quit(a)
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
        a.wait_for(lambda: a.screen.mode(1049) and self.title_shown(a), "the repainted screen")
        self.assertFalse(a.modes()[3] & termios.ICANON, "raw mode again")
        self.quit(a)
        self.assertEqual(a.wait_exit(), 0)
        self.check_restored(a)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
