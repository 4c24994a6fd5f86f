#!/usr/bin/env python3
"""Starts the built ostrelan in a real pseudo-terminal and works its menus and shell: Alt+F opens
File, a drag from the bar down the Edit list, Save As writes the study to disk, a study typed
before kill -9 comes back from the recovery file marked unsaved, SIGTERM and SIGHUP keep it, a
second program in the same directory leaves it alone, DOS Visit and back, File > Open Text shows a
file in the viewer, Statistics inserts a t (and the recovery file has it), Exit with unsaved data
asks, and "/NOHI" colours the hot letters.

Usage: shell_pty_test.py PATH-TO-OSTRELAN
"""
import os
import signal
import sys
import termios
import unittest

from ptyterm import Ostrelan

EXE = None
RECOVERY = "Ostrelan.~^~"
INTRO_STATUS = "F1=KeyChart"
INTRO = "Welcome to Ostrelan"  # the introduction over the table at its first call
ESC, ALT_F = b"\x1b", b"\x1bf"


def first_p(path):
    """Study 1's p value and flag in a data file: after the row count, the column count and the
    24 result cells come each study's value and flag lines."""
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")
    return float(lines[26]), int(lines[27])


class ShellPtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []

    def tearDown(self):
        for a in self.apps:
            a.close()

    def start(self, args=(), cwd=None, env=None):
        a = Ostrelan(EXE, args=args, cwd=cwd, env=env)
        self.apps.append(a)
        a.wait_for(lambda: INTRO_STATUS in a.screen.text(25, 1, 80)
                   and INTRO in self.text(a), "the first screen")
        return a

    def text(self, a):
        return a.screen.all_text()

    def wait_text(self, a, what, seconds=10):
        a.wait_for(lambda: what in self.text(a), repr(what), seconds)

    def close_intro(self, a):
        """Escape closes the introduction over the table (the table's first call)."""
        a.type(ESC)
        a.wait_for(lambda: INTRO not in self.text(a), "the introduction closed")

    def to_menu_bar(self, a):
        """From the table's first call to the active menu bar (its titles from column 4): the
        first Escape ends that call, and the start-up calls the table again; typed together
        they are two Escapes."""
        a.type(ESC + ESC)
        a.wait_for(lambda: a.screen.text(1, 4, 7) == "File", "the active menu bar")

    def menu(self, a, keys, shown):
        """Types keys that open a menu and waits for a text of its list."""
        a.type(keys)
        self.wait_text(a, shown)

    def type_study(self, a):
        """Closes the introduction and types .05 into study 1's p cell."""
        self.close_intro(a)
        a.type(b".05\r")
        path = os.path.join(a.dir, RECOVERY)
        a.wait_for(lambda: os.path.exists(path) and first_p(path)[0] == 0.05,
                   "the entry in the recovery file")

    def check_restored(self, a):
        for mode in (1049, 1002, 1006):
            self.assertFalse(a.screen.mode(mode), "mode %d left on" % mode)
        self.assertEqual(a.modes()[3], a.cooked[3], "local modes restored")

    def test_alt_f_opens_file(self):
        a = self.start()
        self.close_intro(a)
        a.type(ALT_F)
        a.wait_for(lambda: a.screen.text(3, 2, 19) == "│ New Data       │", "the File list")
        self.assertEqual(a.screen.text(13, 2, 19), "│ Exit           │")
        self.assertEqual(a.screen.attr(3, 4), 15, "the current item's hot letter")
        self.assertEqual(a.screen.attr(3, 5), 7, "the current item highlighted")
        self.assertEqual(a.screen.attr(4, 4), 15 + 7 * 16, "a hot letter on a normal row")
        self.assertEqual(a.screen.problems, [])

    def test_a_drag_from_the_bar_down_the_edit_list(self):
        a = self.start()
        self.close_intro(a)
        a.type(b"\x1b[<0;11;1M")
        a.wait_for(lambda: "Delete Row" in a.screen.text(3, 1, 40), "the Edit list")
        a.type(b"\x1b[<32;11;3M" b"\x1b[<32;11;5M" b"\x1b[<32;11;7M")
        a.wait_for(lambda: a.screen.attr(7, 12) == 7, "Column Width highlighted under the pointer")
        a.type(b"\x1b[<0;11;7m")
        self.wait_text(a, "Column Width (minimum of 10)")

    def test_save_as_puts_the_study_on_disk(self):
        a = self.start()
        self.type_study(a)
        self.menu(a, ALT_F, "Save As ...")
        a.type(b"a")
        self.wait_text(a, "Save File As")
        a.type(b"STUDY\r")
        path = os.path.join(a.dir, "STUDY.OL")
        a.wait_for(lambda: os.path.exists(path), "STUDY.OL")
        self.assertEqual(first_p(path), (0.05, 1))
        a.type(ESC)  # leave the table: the saved data needs no recovery file
        a.wait_for(lambda: not os.path.exists(os.path.join(a.dir, RECOVERY)), "no recovery file")

    def test_a_study_typed_before_kill_9_comes_back_unsaved(self):
        a = self.start()
        self.type_study(a)
        a.signal(signal.SIGKILL)
        a.wait_exit()
        b = self.start(cwd=a.dir)
        self.close_intro(b)
        b.type(ESC)  # the table's first call ends: the offer comes
        self.wait_text(b, "Unsaved Data Found.  Load into Ostrelan?")
        b.type(b"y")
        b.wait_for(lambda: ".05" in b.screen.text(5, 1, 30), "the study back in the table")
        self.menu(b, ALT_F, "Save As ...")  # the first Alt key after the load is taken
        b.type(b"x")
        self.wait_text(b, "OK to lose changes to data?")  # recovered data is unsaved data

    def test_term_and_hangup_keep_the_study(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                a = self.start()
                self.type_study(a)
                path = os.path.join(a.dir, RECOVERY)
                os.remove(path)  # what the signal brings up to date
                a.signal(sig)
                self.assertEqual(a.wait_exit(), -sig)
                self.check_restored(a)
                self.assertEqual(first_p(path), (0.05, 1))

    def test_a_second_program_in_the_directory_leaves_the_file_alone(self):
        a = self.start()
        self.type_study(a)
        path = os.path.join(a.dir, RECOVERY)
        with open(path, "rb") as f:
            before = f.read()
        b = self.start(cwd=a.dir)
        self.close_intro(b)
        b.type(ESC)  # the table's first call ends
        self.wait_text(b, "Another Ostrelan keeps Ostrelan.~^~ here")
        self.assertNotIn("Unsaved Data Found", self.text(b))
        b.type(b".5\r")
        b.wait_for(lambda: ".5" in b.screen.text(5, 1, 30), "the study typed")
        self.menu(b, ALT_F, "Save As ...")
        b.type(b"x")
        self.wait_text(b, "OK to lose changes to data?")
        b.type(b"y")
        self.assertEqual(b.wait_exit(), 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_dos_visit_and_back(self):
        a = self.start(env={"SHELL": "/bin/sh"})
        self.type_study(a)
        self.menu(a, ALT_F, "DOS Visit")
        a.type(b"d")
        a.wait_for(lambda: not a.screen.mode(1049), "the terminal given back")
        self.assertTrue(a.modes()[3] & termios.ICANON, "the shell's ordinary mode")
        a.type(b"echo visited > visited.txt\r" b"exit\r")
        a.wait_for(lambda: a.screen.mode(1049) and "Wtd" in a.screen.text(21, 1, 10),
                   "the table drawn again")
        self.assertTrue(os.path.exists(os.path.join(a.dir, "visited.txt")))
        self.assertIn(".05", a.screen.text(5, 1, 30), "the data unchanged")

    def test_exit_with_unsaved_data_asks(self):
        a = self.start()
        self.type_study(a)
        self.menu(a, ALT_F, "Save As ...")
        a.type(b"x")
        self.wait_text(a, "OK to lose changes to data?")
        a.type(b"n")
        self.wait_text(a, "Select <FILE> and <SAVE> or <SAVE AS> to save data")
        self.assertIsNone(a.proc.poll())
        self.menu(a, ALT_F, "Save As ...")
        a.type(b"x")
        self.wait_text(a, "OK to lose changes to data?")
        a.type(b"y")
        self.assertEqual(a.wait_exit(), 0)
        self.check_restored(a)
        self.assertFalse(os.path.exists(os.path.join(a.dir, RECOVERY)))

    def test_open_text_views_a_file_and_returns(self):
        a = self.start()
        with open(os.path.join(a.dir, "notes.txt"), "w") as f:
            f.write("first line of the notes\nsecond line\n")
        self.close_intro(a)
        self.to_menu_bar(a)
        self.menu(a, b"f", "Open Text ...")  # a hot letter alone at the active bar
        a.type(b"t")
        self.wait_text(a, "Open File")
        a.type(b"notes.txt\r")
        self.wait_text(a, "first line of the notes")
        a.type(ESC)
        a.wait_for(lambda: "first line" not in self.text(a), "the viewer closed")
        self.assertIn("Wtd", a.screen.text(21, 1, 10))

    def test_statistics_menu_inserts_a_t_and_the_recovery_file_has_it(self):
        a = self.start()
        self.close_intro(a)
        self.menu(a, b"\x1bs", "t from M∙SD∙N")  # Alt+S: Statistics
        a.type(b"t")
        self.wait_text(a, "UnPaired")
        a.type(b"\r")
        self.wait_text(a, "Group 2")
        a.type(b"10\t2\t8\t2\r")
        a.wait_for(lambda: "S.D." not in self.text(a), "the N box")
        a.type(b"10\t10\r")
        a.wait_for(lambda: a.screen.text(5, 28, 35) == "   2.236", "the inserted t")
        path = os.path.join(a.dir, RECOVERY)
        a.wait_for(lambda: os.path.exists(path), "the recovery file")
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[26 + 2 * 2], b" 2.236068 ")  # study 1, t
        self.assertEqual(lines[26 + 2 * 2 + 1], b" 2 ")  # derived by the dialog

    def test_nohi_colours_the_hot_letters(self):
        a = self.start(args=["/nohi"])
        self.close_intro(a)
        self.to_menu_bar(a)
        a.type(b"\x1b[21~")  # F10 at the bar
        a.wait_for(lambda: a.screen.attr(1, 4) == 2, "File's letter green on the highlight")
        self.assertEqual(a.screen.attr(1, 10), 4 + 7 * 16, "Edit's letter red on the bar")


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
