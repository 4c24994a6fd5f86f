#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal and works in its data table: the window as
drawn, two studies typed (each row converted), F3 and the combined lines, the cells' colours by
origin, a mouse press choosing a cell, and Escape leaving the table.

Usage: table_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

EXE = None
DOWN, UP, RIGHT, LEFT = b"\x1b[B", b"\x1b[A", b"\x1b[C", b"\x1b[D"
F3, HOME, DELETE = b"\x1bOR", b"\x1b[H", b"\x1b[3~"
ESC = b"\x1b"
ALT_F, ALT_S = b"\x1bf", b"\x1bs"

NORMAL, ORIGIN1, ORIGIN2, HIGHLIGHT, CURSOR = 31, 27, 30, 48, 112


class TableTerminal:
    """The program started in a pseudo-terminal, with helpers to reach and read its table."""
    ARGS = ()

    def setUp(self):
        self.app = Ostrelan(EXE, args=self.ARGS)

    def tearDown(self):
        self.app.close()

    def text(self, row, c1, c2):
        return self.app.screen.text(row, c1, c2)

    def wait_text(self, row, c1, c2, want, what):
        self.app.wait_for(lambda: self.text(row, c1, c2) == want, what + ": " + repr(want))

    def open_table(self):
        """Escape closes the introduction help the table shows over itself at its first call."""
        a = self.app
        a.wait_for(lambda: "Welcome to Ostrelan" in a.screen.all_text(), "the introduction")
        a.type(ESC)
        a.wait_for(lambda: "Welcome to Ostrelan" not in a.screen.all_text()
                   and self.text(5, 2, 3) == "1 " and self.text(19, 2, 4) == "15 ",
                   "the study rows")

    def leave(self):
        """Escape leaves the table for the active menu bar (its titles from column 4). At
        start-up it takes two: the first ends the table's first call, after which the start-up
        calls the table again (nothing shows between them; typed together they are two
        Escapes)."""
        a = self.app
        a.type(ESC + ESC)
        a.wait_for(lambda: a.screen.text(1, 4, 7) == "File", "the active menu bar")
        self.assertIsNone(a.proc.poll())

    def menu_command(self, alt, shown, letter):
        """Alt and a menu's hot letter from the table, then an item's hot letter."""
        a = self.app
        a.type(alt)
        a.wait_for(lambda: shown in a.screen.all_text(), "the menu with " + repr(shown))
        a.type(letter)


class TableInTerminal(TableTerminal, unittest.TestCase):
    def test_two_studies_then_combination(self):
        a = self.app
        self.open_table()
        s = a.screen
        # The window: title, headings, both scroll bars, the dimmed menu-bar line.
        self.assertEqual(self.text(2, 36, 45), " Ostrelan ")
        self.assertEqual(self.text(1, 5, 8), "File")
        self.assertEqual(self.text(4, 2, 5), "Test")
        self.assertEqual(self.text(4, 6, 20).strip(), "p")
        self.assertEqual(self.text(20, 40, 40), "│")
        self.assertEqual(self.text(6, 80, 7), "")
        self.assertEqual(self.text(6, 80, 80), "▲")
        self.assertEqual(s.attr(4, 2), HIGHLIGHT)
        self.assertEqual(s.attr(5, 6), CURSOR, "the cursor cell is highlighted")
        self.assertEqual(self.text(3, 2, 17), "   1 p          ")

        # Study 1: t = 2 (Right twice to t), then N = 22 (Right x5 to N).
        a.type(RIGHT + RIGHT)
        self.wait_text(3, 2, 17, "   1 t          ", "the entry line on t")
        a.type(b"2\r")
        self.wait_text(5, 28, 35, "       2", "t of study 1")
        self.assertEqual(s.attr(5, 28), CURSOR)
        a.type(RIGHT * 5)
        self.wait_text(3, 2, 17, "   1 N          ", "the entry line on N")
        a.type(b"22" + DOWN)
        self.wait_text(5, 73, 78, "    22", "N of study 1")
        # The row is converted through r = 2 / sqrt(24) with 20 degrees of freedom.
        self.wait_text(5, 37, 44, "   .4082", "r of study 1")
        self.assertEqual(self.text(5, 19, 26), "   .8944")
        self.assertEqual(self.text(5, 46, 53), "       4")
        # Colours by origin, read on the digits (a terminal draws a blank's colour as its
        # background only).
        self.assertEqual(s.attr(5, 35), ORIGIN1, "a typed t")
        self.assertEqual(s.attr(5, 78), ORIGIN1, "a typed N")
        self.assertEqual(s.attr(5, 44), NORMAL, "a computed r")
        self.assertEqual(s.attr(6, 73), CURSOR, "the cursor moved down with the entry")

        # Study 2: N = 42 first, then z = 1 (Left to z); typed ahead in one burst.
        a.type(b"42\r" + LEFT + b"1\r")
        self.wait_text(6, 64, 71, "       1", "z of study 2")
        self.wait_text(6, 73, 78, "    42", "N of study 2")

        a.type(F3)
        self.wait_text(21, 2, 5, " Wtd", "the weighted line")
        self.wait_text(21, 73, 78, "    64", "the weighted N")
        self.assertEqual(self.text(22, 2, 5), "UWtd")
        self.assertEqual(self.text(23, 2, 5), "   N")
        # Weighted z: (20 z1 + 40 x 1) / sqrt(2000), z1 the normal deviate of study 1's p.
        self.assertRegex(self.text(21, 64, 71), r"^ +[0-9]\.[0-9]{3}$")
        self.assertEqual(self.text(23, 64, 71).strip(), "2", "two studies in z")
        self.assertEqual(self.text(23, 6, 18).strip(), "2", "two studies in p")
        self.assertEqual(s.attr(21, 2), HIGHLIGHT)
        self.assertEqual(s.problems, [])

        self.leave()

    def test_mouse_press_chooses_a_cell_and_idle_sleeps(self):
        a = self.app
        self.open_table()
        # A press on row 8 over the r column (columns 37-45), then the release.
        a.type(b"\x1b[<0;40;8M\x1b[<0;40;8m")
        self.wait_text(3, 2, 17, "   4 r          ", "the entry line on row 4, r")
        self.assertEqual(a.screen.attr(8, 37), CURSOR)
        # The ▼ of the vertical bar moves one row down.
        a.type(b"\x1b[<0;80;13M\x1b[<0;80;13m")
        self.wait_text(3, 2, 17, "   5 r          ", "one row down")
        ticks, woken, written = a.idle(1.0)
        print("idle table: %d CPU ticks, woken %d times, %d bytes in 1 s" % (ticks, woken, written))
        self.assertLessEqual(ticks, 1, "an idle table must sleep")
        self.assertLessEqual(woken, 2, "an idle table sleeps until input")
        self.assertEqual(written, 0, "an idle table writes nothing")
        self.leave()

    def test_a_refused_entry_explains_itself_and_f1_shows_the_keys(self):
        a = self.app
        self.open_table()
        a.type(b"1.2\r")  # a p above 1
        a.wait_for(lambda: "between -1 and +1" in a.screen.all_text(), "the refusal")
        self.assertIn("Number must be", a.screen.all_text())
        a.type(b"\r")
        a.wait_for(lambda: "between -1 and +1" not in a.screen.all_text(), "the box closed")
        self.wait_text(5, 6, 17, "         1.2", "the typed number, stored unconverted")
        a.type(b"\x1bOP")  # F1
        a.wait_for(lambda: "this chart" in a.screen.all_text(), "the key help over the table")
        a.type(ESC)
        a.wait_for(lambda: "this chart" not in a.screen.all_text(), "the table again")
        self.leave()


class MenuCommandsInTerminal(TableTerminal, unittest.TestCase):
    """The menus' commands to the table: Statistics' inserts of t and X², File > Save (of data
    without a name: the Save As dialog) and File > Open Data of the file saved."""

    def test_insert_save_and_open(self):
        a = self.app
        self.open_table()
        # t from M∙SD∙N: "PairedBox" (UnPaired), "MeanBox" 10 2 / 8 2, "NBox" 10 and 10: t = 2.236068.
        self.menu_command(ALT_S, "t from M∙SD∙N", b"t")
        a.wait_for(lambda: "UnPaired" in a.screen.all_text(), "the t - Test box")
        a.type(b"\r")
        a.wait_for(lambda: "Group 2" in a.screen.all_text(), "the means box")
        a.type(b"10\t2\t8\t2\r")
        a.wait_for(lambda: "UnPaired t-Test" in a.screen.all_text()
                   and "S.D." not in a.screen.all_text(), "the N box")
        a.type(b"10\t10\r")
        self.wait_text(5, 28, 35, "   2.236", "the inserted t")
        self.wait_text(5, 73, 78, "    20", "N = N1 + N2")
        a.type(DOWN)
        self.wait_text(3, 2, 5, "   2", "the cursor on row 2")
        self.assertEqual(a.screen.attr(5, 35), ORIGIN2, "a t derived by the dialog")
        # X² from Counts in row 2: counts 30 and 20 give X² = 10.
        self.menu_command(ALT_S, "X² from Counts", b"x")
        a.wait_for(lambda: "Observed count" in a.screen.all_text(), "the X\u00b2 box")
        a.type(b"30\t20\r")
        self.wait_text(6, 55, 62, "      10", "the inserted X\u00b2")
        # File > Save of data without a name asks for one; the field's ".OL" deleted first.
        path = os.path.join(a.dir, "study.ol")
        self.menu_command(ALT_F, "Open Data ...", b"s")
        a.wait_for(lambda: "Save File As" in a.screen.all_text(), "the Save As dialog")
        a.type(DELETE * 3 + b"study.ol\r")
        a.wait_for(lambda: os.path.exists(path), "the saved file")
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[0], b" 100 ")
        self.assertEqual(lines[26 + 2 * 2], b" 2.236068 ")  # study 1, t
        self.assertEqual(lines[26 + 2 * 2 + 1], b" 2 ")      # its origin flag
        self.assertEqual(lines[26 + 16 + 2 * 5], b" 10 ")    # study 2, X²
        self.wait_text(2, 68, 78, "╡study.ol╞═", "the table named after its file (as spelled)")
        # "Make BackUp" (ticked) copies a first save to study.o~ the moment the save has
        # reached the disk, while the table is still in front. A copy drops the keys typed
        # ahead: the next keys wait for it, and for the Escape to be taken on its own.
        backup = path[:-1] + "~"
        a.wait_for(lambda: os.path.exists(backup) and os.path.getsize(backup) > 0, "the backup")
        a.type(ESC)
        a.pump(0.3)
        # Change the table, then File > Open Data opens the file again (the change given up):
        # the saved numbers come back.
        a.type(HOME + b".5\r")
        self.wait_text(5, 6, 17, "          .5", "a p typed over")
        self.menu_command(ALT_F, "Open Data ...", b"o")
        a.wait_for(lambda: "OK to lose?" in a.screen.all_text(), "the question of the change")
        a.type(b"y")
        a.wait_for(lambda: "Open File" in a.screen.all_text(), "the Open File dialog")
        a.type(DELETE * 3 + b"study.ol\r")
        self.wait_text(5, 6, 17, "   1.912E-02", "the file opened, its p back")
        self.wait_text(5, 28, 35, "   2.236", "the t read back")
        self.wait_text(6, 55, 62, "      10", "the X\u00b2 read back")
        self.assertEqual(a.screen.problems, [])
        # The data just opened is saved data: File > Exit ends the program without a question.
        self.menu_command(ALT_F, "Open Data ...", b"x")
        self.assertEqual(a.wait_exit(), 0)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
