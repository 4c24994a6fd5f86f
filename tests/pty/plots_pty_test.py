#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal, opens a data file of 40 studies, and uses
Statistics > Forest Plot (scrolls, sorts, prints into the printer file, closes) and
Statistics > Funnel Plot.

Usage: plots_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_keys import open_menu  # noqa: E402
from ptyterm import Ostrelan  # noqa: E402

EXE = None
ESC, PGDN, END, DELETE = b"\x1b", b"\x1b[6~", b"\x1b[F", b"\x1b[3~"
ALT_F, ALT_S = b"\x1bf", b"\x1bs"


class PlotsInTerminal(unittest.TestCase):
    def setUp(self):
        self.app = Ostrelan(EXE, args=["--printer=plot.prn"], env={"ESCDELAY": "25"})
        lines = ["study,r,N"] + ["S%02d,%.2f,%d" % (i, (i % 9) / 20.0, 20 + 3 * i)
                                 for i in range(1, 41)]
        with open(os.path.join(self.app.dir, "forty.csv"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def tearDown(self):
        self.app.close()

    def row(self, r):
        return self.app.screen.text(r, 1, 80)

    def menu(self, alt, item_text):
        open_menu(self, self.app, alt, item_text)

    def open_forty(self):
        a = self.app
        a.wait_for(lambda: "F1=KeyChart" in self.row(25), "the table with its introduction")
        a.type(ESC)
        a.wait_for(lambda: "Welcome" not in a.screen.all_text(), "the introduction closed")
        self.menu(ALT_F, "Open Data")
        a.type(b"o")
        a.wait_for(lambda: "File Name" in a.screen.all_text(), "the Open Data dialog")
        a.type(b"forty.csv" + DELETE * 3 + b"\r")  # the offered .OL taken away
        a.wait_for(lambda: "forty.csv" in self.row(2).lower(), "the table of forty.csv")

    def test_forest_plot_scrolls_sorts_prints_and_closes(self):
        a = self.app
        self.open_forty()
        self.menu(ALT_S, "Forest Plot")
        a.type(b"f")
        a.wait_for(lambda: "Forest Plot" in self.row(1) and "S01 " in self.row(3),
                   "the forest plot window")
        self.assertIn("Weight", self.row(2))
        self.assertIn("of 40", self.row(24))
        a.type(PGDN)
        a.wait_for(lambda: self.row(3).startswith("\u2551S16 "), "a page further\n" + self.row(3))
        a.type(END)
        a.wait_for(lambda: self.row(17).startswith("\u2551S40 "), "the last study")
        a.type(b"s")
        a.wait_for(lambda: "Study (by r)" in self.row(2), "sorted by r")
        a.type(b"p")
        a.wait_for(lambda: "Plot Printed" in self.row(25), "the print-out")
        with open(os.path.join(a.dir, "plot.prn"), encoding="utf-8") as f:
            printed = f.read()
        self.assertIn("S40 ", printed)
        self.assertIn("Random effects", printed)
        a.type(ESC)
        a.wait_for(lambda: "Forest Plot" not in self.row(1) and "forty.csv" in self.row(2).lower(),
                   "the table again")

    def test_funnel_plot_opens_and_closes(self):
        a = self.app
        self.open_forty()
        self.menu(ALT_S, "Funnel Plot")
        a.type(b"u")
        a.wait_for(lambda: "Funnel Plot" in self.row(1), "the funnel plot window")
        self.assertIn("k = 40", a.screen.all_text())
        a.type(ESC)
        a.wait_for(lambda: "forty.csv" in self.row(2).lower(), "the table again")


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main()
