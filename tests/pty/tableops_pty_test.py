#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal and uses the table's operations by their keys:
F7 and F8 (the row clipboard, also across a visit to the menu), Delete and Insert (the cell
clipboard), F5 fill, F12 and F11 erase with their questions on row 25, F4 Find with its scroll,
its miss and Escape, the Edit menu's Delete Row, Find Datum, Delete Column and Delete Here&Down,
and File > Print Table into the printer file given with --printer.

Usage: tableops_pty_test.py PATH-TO-OSTRELAN
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

EXE = None
DOWN, UP, RIGHT = b"\x1b[B", b"\x1b[A", b"\x1b[C"
HOME, END = b"\x1b[H", b"\x1b[F"
F4, F5 = b"\x1bOS", b"\x1b[15~"
F7, F8, F11, F12 = b"\x1b[18~", b"\x1b[19~", b"\x1b[23~", b"\x1b[24~"
DELETE, INSERT = b"\x1b[3~", b"\x1b[2~"
ESC = b"\x1b"
ALT_F, ALT_E, F3 = b"\x1bf", b"\x1be", b"\x1bOR"
TEST_LINE = " " * 13 + "\r"  # what each printer check sends
EXPECTED_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "spreadma", "ops")
STAMP = re.compile(r"[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$")

NORMAL, ORIGIN1, QUESTION, CURSOR = 31, 27, 112, 112


class OperationsInTerminal(unittest.TestCase):
    def setUp(self):
        self.app = Ostrelan(EXE, args=["--printer=table.prn"])

    def tearDown(self):
        self.app.close()

    def text(self, row, c1, c2):
        return self.app.screen.text(row, c1, c2)

    def status(self):
        return self.text(25, 1, 80).strip()

    def wait_text(self, row, c1, c2, want, what):
        self.app.wait_for(lambda: self.text(row, c1, c2) == want, what + ": " + repr(want))

    def wait_status(self, want):
        self.app.wait_for(lambda: self.status() == want, "the status " + repr(want))

    def t_of(self, screen_row):
        return self.text(screen_row, 28, 35).strip()

    def open_table(self):
        """Escape closes the introduction over the table (the table's first call)."""
        a = self.app
        a.wait_for(lambda: "F1=KeyChart" in self.status() and self.text(4, 2, 5) == "Test"
                   and "Welcome to Ostrelan" in a.screen.all_text(),
                   "the table with its introduction")
        a.type(ESC)
        a.wait_for(lambda: "Welcome to Ostrelan" not in a.screen.all_text()
                   and self.text(19, 2, 4) == "15 ", "the study rows")

    def type_t_values(self, values):
        """Types t values into rows 1, 2, ... (the cursor starts on row 1, column p)."""
        a = self.app
        a.type(RIGHT + RIGHT)
        self.wait_text(3, 2, 17, "   1 t          ", "the entry line on t")
        for i, v in enumerate(values):
            a.type(v + DOWN)
            self.wait_text(5 + i, 28, 35, v.decode().rjust(8), "t of study %d" % (i + 1))

    def test_row_and_cell_clipboards(self):
        a = self.app
        self.open_table()
        self.type_t_values([b"1", b"2", b"3"])
        a.type(UP + UP)
        self.wait_text(3, 2, 17, "   2 t          ", "the cursor on row 2")

        # F7: row 2 goes to the row clipboard, the rows below move up.
        a.type(F7)
        self.wait_status("ClipBoard:  Row 2")
        self.assertEqual(self.t_of(6), "3")
        self.assertEqual(self.t_of(7), "")
        # F8 puts it back at the cursor, with its typed colour.
        a.type(F8)
        self.wait_text(6, 28, 35, "       2", "study 2 back in row 2")
        self.assertEqual(self.t_of(7), "3")
        a.type(DOWN)
        self.wait_text(3, 2, 17, "   3 t          ", "the cursor on row 3")
        self.assertEqual(a.screen.attr(6, 35), ORIGIN1, "the inserted t is a typed one")

        # Delete cuts row 3's t; Insert pastes it into row 5 as a typed entry, converted.
        a.type(DELETE)
        self.wait_status("ClipBoard: 3")
        self.assertEqual(self.t_of(7), "")
        self.assertEqual(self.text(7, 46, 53).strip(), "9", "the row is not converted: F stays")
        a.type(DOWN + DOWN + INSERT)
        self.wait_text(9, 28, 35, "       3", "the pasted t in row 5")
        self.wait_text(9, 46, 53, "       9", "F converted from the pasted t")
        self.assertEqual(self.status(), "ClipBoard: 3")
        self.assertEqual(a.screen.problems, [])

    def test_deleted_row_survives_a_visit_to_the_menu(self):
        a = self.app
        self.open_table()
        self.type_t_values([b"1", b"2", b"3"])
        a.type(UP + UP)
        self.wait_text(3, 2, 17, "   2 t          ", "the cursor on row 2")
        a.type(F7)
        self.wait_status("ClipBoard:  Row 2")
        # Escape leaves the table for the menu bar (its titles move one column left when it is
        # active): two at start-up, where the first ends the table's first call and the start-up
        # calls it again (typed together they are two Escapes). Escape at the bar goes back.
        a.type(ESC + ESC)
        self.wait_text(1, 4, 7, "File", "the active menu bar")
        a.type(ESC)
        self.wait_text(1, 5, 8, "File", "the table's dimmed menu-bar line")
        a.type(F8)
        self.wait_text(6, 28, 35, "       2", "study 2 back in row 2")
        self.assertEqual(self.t_of(7), "3")
        self.assertEqual(self.text(6, 46, 53).strip(), "4", "its F came back with it")

    def edit_command(self, letter):
        """Alt+E from the table, then the Edit item of the hot letter."""
        a = self.app
        a.type(ALT_E)
        a.wait_for(lambda: "Delete Row" in a.screen.all_text(), "the Edit list")
        a.type(letter)

    def test_edit_commands_reach_the_operations(self):
        a = self.app
        self.open_table()
        self.type_t_values([b"1", b"2", b"3"])
        a.type(UP + UP)
        self.wait_text(3, 2, 17, "   2 t          ", "the cursor on row 2")
        self.edit_command(b"r")  # Delete Row
        self.wait_status("ClipBoard:  Row 2")
        self.assertEqual(self.t_of(6), "3")
        self.edit_command(b"f")  # Find Datum
        self.wait_text(3, 2, 22, " Find numerical data:", "the Find prompt")
        a.type(b"1\r")  # row 1 holds 1 in t and in F: the rightmost wins
        self.wait_text(3, 2, 17, "   1 F          ", "the cursor on the 1 found")
        self.edit_command(b"c")  # Delete Column
        question = "ARE YOU SURE you want to erase the F column (Y/N) ?"
        self.wait_text(25, 1, len(question), question, "the erase-column question")
        a.type(b"y")
        self.wait_status("Column Erased")
        self.assertEqual(self.text(5, 46, 53).strip(), "")
        self.assertEqual(self.t_of(5), "1")
        self.edit_command(b"h")  # Delete Here&Down
        question = "ARE YOU SURE you want to erase all from Row 1 down (Y/N) ?"
        self.wait_text(25, 1, len(question), question, "the erase-rows question")
        a.type(b"y")
        self.wait_status("Rows Erased")
        self.assertEqual(self.t_of(5), "")
        self.assertEqual(self.t_of(6), "")

    def test_print_table_writes_the_printer_file(self):
        a = self.app
        self.open_table()
        # Study 1: t 2.5 and N 20 typed (the rest computed); study 3: z 1.5 typed; F3.
        a.type(RIGHT + RIGHT)
        self.wait_text(3, 2, 17, "   1 t          ", "the entry line on t")
        a.type(b"2.5\r" + RIGHT * 5)
        self.wait_text(3, 2, 17, "   1 N          ", "the entry line on N")
        a.type(b"20" + DOWN + DOWN)
        self.wait_text(5, 73, 78, "    20", "N of study 1")
        a.type(b"\x1b[D")  # Left, to z
        self.wait_text(3, 2, 17, "   3 z          ", "the entry line on z of row 3")
        a.type(b"1.5\r" + F3)
        self.wait_text(21, 2, 5, " Wtd", "the result lines")
        a.type(ALT_F)
        a.wait_for(lambda: "Print Table" in a.screen.all_text(), "the File list")
        a.type(b"p")
        self.wait_status("Printing Done")
        with open(os.path.join(a.dir, "table.prn"), "rb") as f:
            printed = f.read().decode("utf-8")
        # The shell checks the printer before it sends the command, the table again.
        self.assertTrue(printed.startswith(TEST_LINE * 2), "the printer checks' lines first")
        lines = printed[2 * len(TEST_LINE):].split("\r\n")
        self.assertEqual(lines[-1], "", "every line ends in CR LF")
        with open(os.path.join(EXPECTED_DIR, "print_pty.txt"), encoding="utf-8") as f:
            expected = f.read().split("\n")
        if os.environ.get("OSTRELAN_REGENERATE") == "1":
            with open(os.path.join(EXPECTED_DIR, "print_pty.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            return
        self.assertEqual([STAMP.sub("", x) for x in lines], [STAMP.sub("", x) for x in expected])
        self.assertEqual(a.screen.problems, [])

    def test_fill_and_erase_ask_on_row_25(self):
        a = self.app
        self.open_table()
        self.type_t_values([b"1", b"2"])
        a.type(UP)
        self.wait_text(3, 2, 17, "   2 t          ", "the cursor on row 2")

        a.type(F5)
        question = "  Set t for all branches to  2 (Y/N) ?"
        self.wait_text(25, 1, len(question), question, "the first fill question")
        self.assertEqual(a.screen.attr(25, 1), QUESTION)
        a.type(b"y")
        question = "Overwrite all existing t data (Y/N) ?"
        self.wait_text(25, 1, len(question), question, "the second fill question")
        a.type(b"y")
        self.wait_status("Column Filled")
        for row in range(5, 20):
            self.assertEqual(self.t_of(row), "2", "row %d filled" % (row - 4))
        self.assertEqual(a.screen.attr(7, 35), NORMAL, "a filled cell keeps its computed colour")

        # F12 answered N changes nothing; answered y it erases the column.
        a.type(F12)
        question = "ARE YOU SURE you want to erase the t column (Y/N) ?"
        self.wait_text(25, 1, len(question), question, "the erase-column question")
        a.type(b"n")
        a.wait_for(lambda: a.screen.attr(25, 1) == NORMAL, "the question line gone")
        self.assertEqual(self.t_of(10), "2")
        a.type(F12 + b"y")
        self.wait_status("Column Erased")
        self.assertEqual(self.t_of(10), "")

        # F11 on row 2 erases rows 2 down; row 1 keeps its F.
        a.type(F11)
        question = "ARE YOU SURE you want to erase all from Row 2 down (Y/N) ?"
        self.wait_text(25, 1, len(question), question, "the erase-rows question")
        a.type(b"Y")
        self.wait_status("Rows Erased")
        self.assertEqual(self.text(5, 46, 53).strip(), "1")
        self.assertEqual(self.text(6, 46, 53).strip(), "")

    def test_find_scrolls_to_the_number_and_misses(self):
        a = self.app
        self.open_table()
        # 7 in t of the last row (100), then back to the top.
        a.type(END + RIGHT + RIGHT)
        self.wait_text(3, 2, 17, " 100 t          ", "the cursor on row 100, t")
        a.type(b"7\r")
        self.wait_text(19, 28, 35, "       7", "t of study 100")
        a.type(HOME)
        self.wait_text(3, 2, 17, "   1 p          ", "the cursor on row 1, p")

        a.type(F4)
        self.wait_text(3, 2, 22, " Find numerical data:", "the Find prompt")
        a.type(b"7\r")
        self.wait_status("Datum Found")
        self.wait_text(3, 2, 17, " 100 t          ", "the cursor on the cell found")
        self.assertEqual(self.text(5, 2, 3), "86", "the view shows rows 86-100")
        self.assertEqual(a.screen.attr(19, 28), CURSOR)

        # A number held nowhere: the message, any key for the prompt again, Escape to go back.
        a.type(F4 + b"12\r")
        self.wait_text(3, 22, 35, "Data Not Found", "the miss")
        self.assertEqual(self.status(), "Press Any Key")
        a.type(b"x")
        self.wait_text(3, 2, 22, " Find numerical data:", "the prompt again")
        a.type(b"12\r")
        self.wait_text(3, 22, 35, "Data Not Found", "the second miss")
        a.type(ESC)
        self.wait_text(3, 2, 17, " 100 t          ", "back on the starting cell")
        self.assertEqual(a.screen.problems, [])


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
