#!/usr/bin/env python3
"""Starts the built ostrelan in a real pseudo-terminal with the file names other programs write:
molloy2014.csv, my-studies.OL, "Study 3.OL" and a UTF-8 name. Opens and saves each through the
File dialogs and by naming it on the command line, and checks the files on disk and the names on
the screen (as spelled, never upper-cased); a file named at start that cannot be opened gives the
message and an empty table; with unsaved data of an earlier run its question comes first; Open
Data lists the CSV files and the directories, and a directory chosen is listed in turn.

Usage: names_pty_test.py PATH-TO-OSTRELAN
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from ptyterm import Ostrelan

EXE = None
KEY_HELP = "F1=KeyChart"
UTF8_NAME = "Überblick Säure.OL"
CSV = "study,p,N\nMolloy,.05,20\nSmith,.01,35\n"


def first_p(path):
    """Study 1's p in a data file (after the row and column counts and the 24 result cells)."""
    with open(path, "rb") as f:
        return float(f.read().decode("ascii").split("\r\n")[26])


class NamesPtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []
        self.dir = tempfile.mkdtemp(prefix="ostrelan-names-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(self.dir, "molloy2014.csv"), "w") as f:
            f.write(CSV)
        subprocess.run([EXE, "convert", "molloy2014.csv", "my-studies.OL"], cwd=self.dir,
                       check=True, capture_output=True)

    def tearDown(self):
        for a in self.apps:
            a.close()

    def start(self, args=()):
        a = Ostrelan(EXE, args=args, cwd=self.dir, env={"LANG": "C.UTF-8"})
        self.apps.append(a)
        a.wait_for(lambda: KEY_HELP in a.screen.text(25, 1, 80) or "Unsaved" in self.text(a)
                   or "Bad filename:" in self.text(a), "the first screen")
        return a

    def keys(self, a, *chunks):
        """Types each chunk on its own, so a lone Escape stays Escape."""
        for c in chunks:
            a.type(c)
            a.pump(0.1)

    def text(self, a):
        return a.screen.all_text()

    def wait_text(self, a, what, seconds=10):
        a.wait_for(lambda: what in self.text(a), repr(what), seconds)

    def title(self, a):
        return a.screen.text(2, 1, 80)

    def wait_title(self, a, name):
        a.wait_for(lambda: "╡" + name + "╞" in self.title(a), "the title " + repr(name))

    def dialog(self, a, item, title):
        """From the table: Alt+F, the item; waits for the dialog's title."""
        self.keys(a, b"\x1bf")
        self.wait_text(a, "Open Data")
        self.keys(a, item)
        self.wait_text(a, title)

    def close_introduction(self, a):
        self.wait_text(a, "Welcome to Ostrelan")
        self.keys(a, b"\x1b")
        a.wait_for(lambda: "Welcome to Ostrelan" not in self.text(a), "the introduction closed")

    def open_data(self, a, typed):
        self.dialog(a, b"o", "Open File")
        self.keys(a, typed.encode("utf-8"), b"\r")

    def save_as(self, a, typed, overwrite=False):
        self.dialog(a, b"a", "Save File As")
        self.keys(a, typed.encode("utf-8"), b"\r")
        if overwrite:
            self.wait_text(a, "exists.  Overwrite?")
            self.keys(a, b"y")

    def exit(self, a):
        """File > Exit with nothing unsaved: the program ends (and gives its lock up)."""
        self.keys(a, b"\x1bf")
        self.wait_text(a, "Open Data")
        self.keys(a, b"x")
        self.assertEqual(a.wait_exit(), 0)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_open_and_save_through_the_dialogs(self):
        a = self.start()
        self.close_introduction(a)
        # molloy2014.csv typed in front of the offered ".OL": no ".OL" is added behind it.
        self.open_data(a, "molloy2014.csv")
        self.wait_title(a, "molloy2014.csv")
        self.assertIn("5.000E-02", a.screen.text(5, 1, 80))
        # A change: the recovery file keeps it.
        self.keys(a, b".07\r")
        recovery = self.path("Ostrelan.~^~")
        a.wait_for(lambda: os.path.exists(recovery), "the recovery file")
        # Saved as "Study 3.OL" (typed in front of the offered ".OL"). The moment the save has
        # reached the disk, still in the table, the recovery file is gone and the backup made.
        self.save_as(a, "Study 3")
        self.wait_text(a, "Save without them?")  # the study labels: a data file has no place
        self.keys(a, b"y")
        self.wait_text(a, "File Study 3.OL Saved")
        self.wait_title(a, "Study 3.OL")
        self.assertAlmostEqual(first_p(self.path("Study 3.OL")), 0.07, places=6)
        self.assertFalse(os.path.exists(recovery))
        self.assertTrue(os.path.exists(self.path("Study 3.O~")))
        # my-studies.OL typed whole: still one ".OL".
        self.open_data(a, "my-studies.OL")
        self.wait_title(a, "my-studies.OL")
        # A UTF-8 name, typed as UTF-8, is that name on disk and on the screen.
        self.save_as(a, UTF8_NAME)
        self.wait_text(a, "File " + UTF8_NAME + " Saved")
        self.wait_title(a, UTF8_NAME)
        self.assertAlmostEqual(first_p(self.path(UTF8_NAME)), 0.05, places=6)
        # And back over the CSV file, asked in its own spelling; it stays a CSV file.
        self.save_as(a, "molloy2014.csv", overwrite=True)
        self.wait_text(a, "File molloy2014.csv Saved")
        with open(self.path("molloy2014.csv")) as f:
            self.assertTrue(f.readline().startswith("row,p,"))
        # Each first save made its backup ("Make BackUp" starts ticked), named from the name.
        names = sorted(os.listdir(self.dir))
        self.assertEqual([n for n in names if not n.startswith(".")],
                         sorted(["molloy2014.csv", "molloy2014.cs~", "my-studies.OL",
                                 "Study 3.OL", "Study 3.O~", UTF8_NAME, UTF8_NAME[:-1] + "~"]))
        self.assertNotIn("MOLLOY2014.CSV", self.text(a))
        self.assertEqual(a.screen.problems, [])

    def test_open_data_lists_csv_files_and_directories(self):
        os.mkdir(self.path("older"))
        with open(self.path("older/meta_2024.OL"), "wb") as f, open(self.path("my-studies.OL"),
                                                                     "rb") as g:
            f.write(g.read())
        a = self.start()
        self.close_introduction(a)
        self.dialog(a, b"o", "Open File")
        self.wait_text(a, "*.OL and *.csv Files:")
        self.wait_text(a, "molloy2014.»")  # a long name is shown cut
        for shown in ("my-studies.»", "../", "older/"):
            self.assertIn(shown, self.text(a))
        # Into "older" by typing its name: the list shows what is there, the location says where.
        self.keys(a, b"\x7f")  # Backspace in the first cell: nothing, no message
        self.assertNotIn("Faulty File Name", self.text(a))
        self.keys(a, b"\x1b[3~" * 3, b"older\r")  # Delete the offered ".OL"
        self.wait_text(a, "meta_2024.OL")
        self.assertIn("older", self.text(a))
        self.keys(a, b"meta_2024\r")
        self.wait_title(a, "older/meta_2024.OL")
        self.assertEqual(a.screen.problems, [])

    def test_each_name_given_at_start(self):
        shutil.copy(self.path("my-studies.OL"), self.path("Study 3.OL"))
        shutil.copy(self.path("my-studies.OL"), self.path(UTF8_NAME))
        for name in ("molloy2014.csv", "my-studies.OL", "Study 3.OL", UTF8_NAME):
            with self.subTest(name=name):
                a = self.start([name])
                self.wait_title(a, name)
                self.assertIn("5.000E-02", a.screen.text(5, 1, 80))
                self.assertNotIn("Welcome to Ostrelan", self.text(a))  # no introduction
                # Saved under the same name: it reaches the disk in its own spelling.
                self.keys(a, b"\x1bf")
                self.wait_text(a, "Open Data")
                self.keys(a, b"s")
                self.wait_text(a, "File " + name + " Saved")
                self.assertEqual(a.screen.problems, [])
                self.exit(a)

    def test_a_name_at_start_that_cannot_be_opened(self):
        os.mkdir(self.path("folder.OL"))
        os.symlink("loop.OL", self.path("loop.OL"))
        with open(self.path("s.csv"), "w") as f:
            f.write(CSV)
        with open(self.path("S.CSV"), "w") as f:
            f.write(CSV)
        cases = [("missing.OL", "Cannot Be Opened"), ("folder.OL", "it is a directory"),
                 ("loop.OL", "symbolic links go round in a loop"),
                 ("s.Csv", "several files differ only in case: S.CSV, s.csv"),
                 ("bad\x1b[2Jname.OL", "bad?[2Jname.OL"), ("a\nb\tc.OL", "a?b?c.OL"),
                 ("x" * 10000 + ".OL", "...xxxxxxxxxx"), ("../../../../nothing.OL", "nothing.OL")]
        for name, why in cases:
            with self.subTest(name=name[:40]):
                a = self.start([name])
                self.wait_text(a, "Bad filename:")
                self.wait_text(a, why)
                self.keys(a, b"\r")
                a.wait_for(lambda: "Bad filename:" not in self.text(a), "the box closed")
                self.assertIn("║1  ", a.screen.text(5, 1, 80))
                self.assertIn("╡╞", self.title(a))  # an empty table without a name
                self.assertEqual(a.screen.problems, [])
                self.exit(a)

    def test_the_recovery_question_comes_before_the_file(self):
        shutil.copy(self.path("my-studies.OL"), self.path("Ostrelan.~^~"))
        a = self.start(["molloy2014.csv"])
        self.wait_text(a, "Unsaved Data Found.  Load into Ostrelan?")
        self.keys(a, b"y")
        self.wait_text(a, "molloy2014.csv not opened: the unsaved data was loaded")
        self.assertIn("5.000E-02", a.screen.text(5, 1, 80))
        self.assertNotIn("molloy2014.csv", self.title(a))


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
