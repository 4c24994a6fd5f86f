#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal and enters studies as papers report them:
a sentence pasted into Statistics > Reported Result goes into the cursor's row.

Usage: reported_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_keys import open_menu  # noqa: E402
from ptyterm import Ostrelan  # noqa: E402

EXE = None
ESC, DOWN, F7 = b"\x1b", b"\x1b[B", b"\x1b[18~"
ALT_F, ALT_S = b"\x1bf", b"\x1bs"
PAPER = ("Study 1 found the effect, t(28) = 2.10, p = .045. Study 2 found it too,\n"
         "F(1, 48) = 5.20, p = .027; a third sample (N = 40) gave p = .03 in all.\n"
         "The fourth effect, r(98) = .31, p = .002, was also clear.\n")
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"


class ReportedResultsInTerminal(unittest.TestCase):
    def setUp(self):
        self.app = Ostrelan(EXE, env={"ESCDELAY": "25"})

    def tearDown(self):
        self.app.close()

    def row(self, r):
        return self.app.screen.text(r, 1, 80)

    def cells(self, screen_row):
        """The study row's cells p, d, t, r, F, X2, z, N as the table shows them."""
        return self.row(screen_row)[5:78].split()

    def menu(self, alt, item_text):
        open_menu(self, self.app, alt, item_text)

    def start(self):
        a = self.app
        a.wait_for(lambda: "F1=KeyChart" in self.row(25), "the table with its introduction")
        a.type(ESC)
        a.wait_for(lambda: "Welcome" not in a.screen.all_text(), "the introduction closed")

    def test_a_pasted_sentence_enters_the_row(self):
        a = self.app
        self.start()
        self.menu(ALT_S, "Reported Result")
        a.type(b"r")
        a.wait_for(lambda: "Type or paste the result" in a.screen.all_text(), "the dialog")
        a.type(PASTE_START + "F(1, 48) = 5.20, p = .027".encode() + PASTE_END + b"\r")
        a.wait_for(lambda: "consistent" in a.screen.all_text(), "what was read")
        text = a.screen.all_text()
        self.assertIn("F = 5.20 with 1 and 48 df: N = 50; reported p = .027,", text)
        self.assertIn("The effect is in the expected direction", text)
        a.type(b"\r")
        a.wait_for(lambda: self.cells(5)[-1:] == ["50"], "the row converted\n" + self.row(5))
        p, d, t, r, f, x2, z, n = self.cells(5)
        self.assertEqual(f, "5.2")
        self.assertEqual(t, "2.28")
        # The next result, against the expected direction, into the next row.
        a.type(DOWN)
        self.menu(ALT_S, "Reported Result")
        a.type(b"r")
        a.wait_for(lambda: "Type or paste the result" in a.screen.all_text(), "the dialog again")
        a.type(b"\x1bc")  # Alt+C clears the field, which keeps the last sentence
        a.type(PASTE_START + b"p = .03, N = 40" + PASTE_END + b"\r")
        a.wait_for(lambda: "against it" in a.screen.all_text(), "the direction choice")
        a.type(b"\x1b[B\r")  # Down selects "against it"; Enter accepts
        a.wait_for(lambda: self.cells(6)[-1:] == ["40"], "the second row\n" + self.row(6))
        self.assertEqual(self.cells(6)[0], "-.015", self.row(6))
        # As a PDF gives it: the Greek chi, thin spaces and a minus sign, each as its stand-in.
        a.type(DOWN)
        self.menu(ALT_S, "Reported Result")
        a.type(b"r")
        a.wait_for(lambda: "Type or paste the result" in a.screen.all_text(), "the dialog, third")
        a.type(b"\x1bc")
        a.type(PASTE_START + "χ²(1, N\u2009=\u2009120) = 4.30, p = .038 (d = \u22120.38)".encode()
               + PASTE_END + b"\r")
        a.wait_for(lambda: "consistent" in a.screen.all_text(), "the chi-square read")
        self.assertIn("X² = 4.30 with 1 df: N = 120; reported p = .038,", a.screen.all_text())
        a.type(b"\r")
        a.wait_for(lambda: self.cells(7)[-1:] == ["120"], "the third row\n" + self.row(7))
        self.assertEqual(self.cells(7)[5], "4.3", self.row(7))

    def test_the_viewers_list_enters_results_into_rows(self):
        a = self.app
        with open(os.path.join(a.dir, "paper.txt"), "w", encoding="utf-8") as f:
            f.write(PAPER)
        self.start()
        self.menu(ALT_F, "Open Text")
        a.type(b"t")
        a.wait_for(lambda: "File Name" in a.screen.all_text(), "the Open Text dialog")
        a.type(b"paper.txt\r")
        a.wait_for(lambda: "F7=Results" in a.screen.all_text() and "Study 1 found" in
                   a.screen.all_text(), "the viewer with the F7 hint")
        for row in (1, 2):
            a.type(F7)
            a.wait_for(lambda: "Reported results: 4" in a.screen.all_text(), "the list")
            self.assertIn("t(28) = 2.10, p = .045", a.screen.all_text())
            a.type(b"\r")  # the list starts at the result after the one chosen last
            a.wait_for(lambda: "The effect is in the expected direction" in a.screen.all_text(),
                       "the direction box")
            a.type(b"\r")
            a.wait_for(lambda: ("Row %d:" % row) in self.row(25), "row %d entered" % row)
            self.assertIn("Study 1 found", a.screen.all_text(), "back in the viewer")
        a.type(ESC)
        a.wait_for(lambda: self.cells(6)[-1:] == ["50"], "the table\n" + a.screen.all_text())
        self.assertEqual(self.cells(5)[2], "2.1")
        self.assertEqual(self.cells(5)[-1], "30")
        self.assertEqual(self.cells(6)[4], "5.2")


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main()
