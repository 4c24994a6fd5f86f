#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal, types five studies (N and t), and opens the
window of F6: its first screen holds the pooled results where the box showed them, the wheel, Tab,
the arrows and pages scroll through publication bias, robustness, p-curve and the leave-one-out
table, P prints the whole text to the printer file, and Escape closes it with the table restored.

Usage: more_results_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

EXE = None
ESC, TAB = b"\x1b", b"\t"
DOWN, RIGHT, LEFT = b"\x1b[B", b"\x1b[C", b"\x1b[D"
PGDN, END, HOME = b"\x1b[6~", b"\x1b[F", b"\x1b[H"
F6 = b"\x1b[17~"
WHEEL_UP, WHEEL_DOWN = b"\x1b[<64;40;12M", b"\x1b[<65;40;12M"
STUDIES = ((b"22", b"2.4"), (b"42", b"1.5"), (b"30", b"2.9"), (b"120", b"2.2"), (b"18", b"-.5"))


class MoreResultsWindow(unittest.TestCase):
    def setUp(self):
        self.app = Ostrelan(EXE, args=["--printer=out.prn"], env={"LANG": "C.UTF-8"})

    def tearDown(self):
        self.app.close()

    def text(self, row, c1, c2):
        return self.app.screen.text(row, c1, c2)

    def wait_text(self, row, c1, c2, want, what):
        self.app.wait_for(lambda: self.text(row, c1, c2) == want, what + ": " + repr(want))

    def wait_shown(self, want, what):
        self.app.wait_for(lambda: want in self.app.screen.all_text(), what + ": " + repr(want))

    def window_line(self, i):
        return self.text(9 + i, 5, 76).rstrip()

    def type_studies(self):
        """Escape closes the introduction; N then t of each study."""
        a = self.app
        self.wait_shown("Welcome to Ostrelan", "the introduction over the table")
        a.type(ESC)
        a.wait_for(lambda: "Welcome to Ostrelan" not in a.screen.all_text(), "the introduction")
        self.wait_text(19, 2, 4, "15 ", "the study rows")
        a.type(RIGHT * 7)
        for row, (n, t) in enumerate(STUDIES):
            a.type(n + b"\r")
            self.wait_text(5 + row, 73, 78, n.decode().rjust(6), "N of study %d" % (row + 1))
            a.type(LEFT * 5 + t + b"\r")
            self.wait_text(5 + row, 28, 35, t.decode().rjust(8), "t of study %d" % (row + 1))
            a.type(DOWN + RIGHT * 5)
            self.wait_text(3, 2, 17, "%4d N          " % (row + 2), "the cursor on the next N")

    def test_scroll_print_and_close(self):
        a = self.app
        self.type_studies()
        a.type(F6)
        self.wait_shown(" More Results ", "the window of F6")
        self.assertEqual(self.window_line(0), "Studies (r, N > 3) 5")
        self.assertTrue(self.window_line(1).startswith("Fixed-effect r     "), self.window_line(1))
        self.assertIn("Wtd of F3 is Stouffer's z weighted by N - 2", a.screen.all_text())
        self.assertIn("↑↓ PgUp PgDn Tab  P Print  Esc Close", a.screen.all_text())

        # The wheel scrolls three lines a notch.
        a.type(WHEEL_DOWN)
        a.wait_for(lambda: self.window_line(0).startswith("Cochran's Q"), "a notch down")
        a.type(WHEEL_DOWN)
        a.wait_for(lambda: self.window_line(0).startswith("Fail-safe N"), "two notches down")
        a.type(WHEEL_UP)
        a.wait_for(lambda: self.window_line(0).startswith("Cochran's Q"), "a notch up")
        a.type(HOME)
        a.wait_for(lambda: self.window_line(0).startswith("Studies (r, N > 3)"), "the top again")

        a.type(TAB)
        a.wait_for(lambda: self.window_line(0).startswith("── Publication bias"), "bias section")
        self.assertIn("Egger's test       intercept ", a.screen.all_text())
        self.assertIn("Begg's rank test   Kendall's τ ", a.screen.all_text())
        self.assertIn("Trim and fill, RE  ", a.screen.all_text())
        a.type(TAB + TAB)
        a.wait_for(lambda: self.window_line(0).startswith("── p-curve"), "p-curve section")
        self.assertIn("Right skew, full   Z ", a.screen.all_text())
        a.type(END)
        a.wait_for(lambda: self.window_line(12).startswith("row 5 "), "the last study")
        a.type(HOME + DOWN)
        a.wait_for(lambda: self.window_line(0).startswith("Fixed-effect r"), "one line down")
        a.type(PGDN)
        a.wait_for(lambda: self.window_line(0).startswith("Trim and fill, FE"), "a page down")

        a.type(b"p")
        printed = os.path.join(a.dir, "out.prn")
        a.wait_for(lambda: os.path.exists(printed) and b"\f" in open(printed, "rb").read(),
                   "the print-out")
        with open(printed, "rb") as f:
            out = f.read().decode("utf-8")
        for part in ("Ostrelan  More Results\r\n\r\nStudies (r, N > 3) 5\r\n",
                     "\r\n── Robustness ", "\r\nREML τ²            ", "\r\nrow 5          "):
            self.assertIn(part, out)
        self.wait_shown("Printing Done", "the status line")

        a.type(ESC)
        a.wait_for(lambda: " More Results " not in a.screen.all_text(), "the window closed")
        self.wait_text(9, 28, 35, "     -.5", "the table under the window restored")
        self.assertEqual(a.screen.problems, [])


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
