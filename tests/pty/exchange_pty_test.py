#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal with a CSV file of studies as its data file:
File > Open Data imports the studies (a refused entry listed in a box), F3 combines them, F6
shows the pooled r, Q, I², tau² and the fail-safe N, and File > Save writes the table back as a CSV
file.

Usage: exchange_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

EXE = None
ESC = b"\x1b"
F3 = b"\x1bOR"
DOWN, RIGHT, LEFT = b"\x1b[B", b"\x1b[C", b"\x1b[D"
F6 = b"\x1b[17~"
ALT_F = b"\x1bf"
DELETE = b"\x1b[3~"

STUDIES = (b"study,N,t\r\n"
           b"Smith 2001,22,2\r\n"
           b"Jones,42,1.5\r\n"
           b"\"Lee, K.\",30,-0.5\r\n"
           b"Tiny,2.9,1\r\n")


class CsvInTerminal(unittest.TestCase):
    def setUp(self):
        self.app = Ostrelan(EXE)

    def tearDown(self):
        self.app.close()

    def text(self, row, c1, c2):
        return self.app.screen.text(row, c1, c2)

    def entry_line(self):
        return self.text(3, 2, 17)

    def wait_text(self, row, c1, c2, want, what):
        self.app.wait_for(lambda: self.text(row, c1, c2) == want, what + ": " + repr(want))

    def wait_shown(self, want, what):
        self.app.wait_for(lambda: want in self.app.screen.all_text(), what + ": " + repr(want))

    def wait_gone(self, gone, what):
        self.app.wait_for(lambda: gone not in self.app.screen.all_text(), what)

    def open_table(self):
        """Escape closes the introduction over the table."""
        a = self.app
        self.wait_shown("Welcome to Ostrelan", "the introduction over the table")
        a.type(ESC)
        self.wait_gone("Welcome to Ostrelan", "the introduction closed")
        self.wait_text(19, 2, 4, "15 ", "the study rows")

    def file_command(self, letter, what):
        """Alt+F from the table, then the File item of the hot letter."""
        a = self.app
        a.type(ALT_F)
        self.wait_shown("Open Data ...", "the File list")
        a.type(letter)
        if what:
            self.wait_shown(what, "the box of File's command")

    def test_more_results_of_typed_studies(self):
        a = self.app
        self.open_table()
        # Three studies, N then t each: 22 and 2, 42 and 1.5, 30 and -.5.
        a.type(RIGHT * 7)
        for row, (n, t) in enumerate(((b"22", b"2"), (b"42", b"1.5"), (b"30", b"-.5"))):
            screen_row = 5 + row
            a.type(n + b"\r")
            self.wait_text(screen_row, 73, 78, n.decode().rjust(6), "N of study %d" % (row + 1))
            a.type(LEFT * 5 + t + b"\r")
            self.wait_text(screen_row, 28, 35, t.decode().rjust(8), "t of study %d" % (row + 1))
            a.type(DOWN + RIGHT * 5)
            self.wait_text(3, 2, 17, "%4d N          " % (row + 2), "the cursor on the next N")
        a.type(F3)
        self.wait_text(21, 2, 5, " Wtd", "the weighted line")
        a.type(F6)
        self.wait_shown(" More Results ", "the box of F6")
        shown = a.screen.all_text()
        for line in ("Studies (r, N > 3) 3",
                     "Fixed-effect r     .173  95% CI -.0378 to .3691",
                     "Random-effects r   .1767  95% CI -.1023 to .4299  (DerSimonian-Laird)",
                     "Cochran's Q        3.369  df 2  p .1855419",
                     "I²                 40.6 %",
                     "τ²                 .0252",
                     "Fail-safe N        1  (Rosenthal, 1-tailed α .05, k = 3)",
                     "↑↓ PgUp PgDn Tab  P Print  Esc Close"):
            self.assertIn(line, shown)
        a.type(b" ")
        self.wait_gone(" More Results ", "the box closed")
        self.wait_text(5, 28, 35, "       2", "the table under the box restored")
        self.assertEqual(a.screen.problems, [])

    def test_open_combine_more_results_and_save(self):
        a = self.app
        path = os.path.join(a.dir, "studies.csv")
        with open(path, "wb") as f:
            f.write(STUDIES)
        self.open_table()

        # File > Open Data imports the studies as typed; the refused N of line 5 is listed. The
        # name field offers ".OL": Delete takes it away before the name is typed.
        self.file_command(b"o", "Open File")
        a.type(DELETE * 3 + b"studies.csv\r")
        self.wait_shown(" CSV File ", "the box of refused entries")
        self.assertIn("1 entry or line was refused:", a.screen.all_text())
        self.assertIn("line 5: column N: N must be over 2", a.screen.all_text())
        a.type(b" ")
        self.wait_gone(" CSV File ", "the box closed")
        self.wait_text(2, 65, 78, "╡studies.csv╞═", "the table named after the file (as spelled)")
        self.wait_text(5, 28, 35, "       2", "t of study 1")
        self.wait_text(5, 37, 44, "   .4082", "r of study 1, converted")
        self.wait_text(5, 73, 78, "    22", "N of study 1")
        self.wait_text(8, 73, 78, "     3", "the refused N of 2.9, kept in its cell")

        a.type(F3)
        self.wait_text(21, 2, 5, " Wtd", "the weighted line")
        self.wait_text(23, 6, 17, "           4", "four studies with p")

        a.type(F6)
        self.wait_shown(" More Results ", "the box of F6")
        shown = a.screen.all_text()
        self.assertIn("Studies (r, N > 3) 3  (1 left out: N <= 3 or r = ±1)", shown)
        self.assertIn("Fixed-effect r     .173  95% CI -.0378 to .3691", shown)
        self.assertIn("Random-effects r   .1767  95% CI -.1023 to .4299", shown)
        self.assertIn("Cochran's Q        3.369  df 2  p .1855419", shown)
        self.assertIn("I²                 40.6 %", shown)
        self.assertIn("τ²                 .0252", shown)
        self.assertIn("Fail-safe N        1  (Rosenthal, 1-tailed α .05, k = 4)", shown)
        a.type(ESC)
        self.wait_gone(" More Results ", "the box closed")
        self.wait_text(5, 28, 35, "       2", "the table under the box restored")

        # File > Save writes the table under its CSV name as a CSV file again.
        os.remove(path)
        self.file_command(b"s", None)
        a.wait_for(lambda: os.path.exists(path), "the saved CSV file")
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        # The study labels are kept in their column.
        self.assertEqual(lines[0], b"row,study,p,d,t,r,F,X2,z,N,p_origin,d_origin,t_origin,"
                                   b"r_origin,F_origin,X2_origin,z_origin,N_origin")
        self.assertTrue(lines[1].startswith(b"1,Smith 2001,2.963277E-02,.8944272,2,.4082483,4,"),
                        lines[1])
        self.assertTrue(lines[3].startswith(b'3,"Lee, K.",'), lines[3])
        self.assertEqual(len(lines), 6)  # four studies and the final line end
        self.assertEqual(a.screen.problems, [])


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
