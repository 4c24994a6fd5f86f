#!/usr/bin/env python3
"""Runs the built ostrelan in a real pseudo-terminal and types as terminal users do: Alt+F right
after Save As and right after Open Data opens File (the key is never swallowed by the table's
hand-overs that follow a command); the mouse wheel (SGR codes 64 and 65) scrolls the table three
rows with the cursor and the viewer three lines; control keys the table has no use for only beep;
a decimal comma is refused with a word on the status line; a pasted block fills the table.

Usage: keys_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import unittest

from ptyterm import Ostrelan

EXE = None
INTRO_STATUS = "F1=KeyChart"
WHEEL_UP, WHEEL_DOWN = b"\x1b[<64;40;10M", b"\x1b[<65;40;10M"


class KeysPtyTest(unittest.TestCase):
    def setUp(self):
        self.a = Ostrelan(EXE)
        self.addCleanup(self.a.close)
        self.wait(lambda: "Welcome to Ostrelan" in self.text(), "the introduction")
        self.key(b"\r", lambda: "Welcome" not in self.text() and self.in_table(), "the table")

    def text(self):
        return self.a.screen.all_text()

    def row(self, r):
        return self.a.screen.text(r, 1, 80)

    def in_table(self):
        return self.row(1).startswith("▌")

    def wait(self, predicate, what):
        self.a.wait_for(predicate, what)

    def key(self, data, predicate, what):
        self.a.type(data)
        self.wait(predicate, what)

    def file_list_open(self):
        return self.row(3).startswith("╔│ New Data") or "│ New Data" in self.row(3)

    def check_alt_f_opens_file(self, after):
        self.key(b"\x1bf", self.file_list_open, "the File list at once after " + after)

    def test_alt_f_right_after_save_as_and_after_open_data(self):
        self.key(b".05\r", lambda: ".05" in self.row(5), "the study typed")
        self.key(b"\x1bf", self.file_list_open, "the File list")
        self.key(b"a", lambda: "Save File As" in self.text(), "the Save As dialog")
        self.key(b"STUDY\r", lambda: "STUDY.OL Saved" in self.row(25), "the save")
        self.check_alt_f_opens_file("Save As")
        self.key(b"o", lambda: "Open File" in self.text() and "STUDY.OL" in self.text(),
                 "the Open Data dialog")
        self.key(b"STUDY\r", lambda: "Open File" not in self.text() and self.in_table(),
                 "the file opened")
        self.check_alt_f_opens_file("Open Data")

    def test_a_click_on_file_right_after_save_as_opens_it(self):
        self.key(b".05\r", lambda: ".05" in self.row(5), "the study typed")
        self.key(b"\x1bf", self.file_list_open, "the File list")
        self.key(b"a", lambda: "Save File As" in self.text(), "the Save As dialog")
        self.a.type(b"STUDY\r")
        self.a.type(b"\x1b[<0;6;1M\x1b[<0;6;1m")  # a click on "File", typed ahead
        self.wait(self.file_list_open, "the File list after the click")

    def test_the_wheel_scrolls_the_table_three_rows_with_the_cursor(self):
        self.key(WHEEL_DOWN, lambda: self.row(5).startswith("║4 "), "the window from study 4")
        self.assertTrue(self.row(3).startswith("║   4 p"), "the cursor moved with it")
        self.assertEqual(self.a.screen.attr(5, 14), 0x70, "the cursor cell on the first row")
        self.key(WHEEL_DOWN + WHEEL_DOWN, lambda: self.row(5).startswith("║10"), "two notches")
        self.key(WHEEL_UP, lambda: self.row(5).startswith("║7 "), "one notch up")
        self.assertTrue(self.row(3).startswith("║   7 p"))
        self.assertEqual(self.a.screen.problems, [])

    def test_a_down_past_the_window_scrolls_the_terminal(self):
        # Fifteen converted studies, each its own p, the cursor on the window's last row.
        typed = b"".join(b".%03d\x1b[B" % (n * 7) for n in range(1, 15)) + b".2"
        self.key(typed, lambda: self.row(3).startswith("║  15 p"), "the cursor on row 15")
        self.key(b"\r", lambda: ".842" in self.row(19), "study 15 stored and converted")
        before = self.a.output_bytes
        self.key(b"\x1b[B", lambda: self.row(19).startswith("║16 ") and self.row(5).startswith("║2 "),
                 "the window from study 2")
        self.assertGreater(self.a.screen.scrolls, 0, "the terminal scrolled the rows")
        self.assertLess(self.a.output_bytes - before, 400, "bytes of the scrolling Down")
        self.assertTrue(self.row(6).startswith("║3 ") and self.row(18).startswith("║15 "))
        self.assertEqual(self.a.screen.attr(19, 14), 0x70, "the cursor cell highlighted")
        self.assertEqual(self.a.screen.problems, [])

    def test_the_wheel_scrolls_the_viewer_three_lines(self):
        with open(os.path.join(self.a.dir, "NOTES.TXT"), "w") as f:
            f.write("".join("note line %d\n" % n for n in range(1, 61)))
        self.key(b"\x1bf", self.file_list_open, "the File list")
        self.key(b"t", lambda: "NOTES.TXT" in self.text(), "the Open Text dialog")
        self.key(b"NOTES.TXT\r", lambda: "note line 1 " in self.text(), "the viewer")
        first = next(r for r in range(1, 26) if "note line 1 " in self.row(r))
        self.key(WHEEL_DOWN, lambda: "note line 4 " in self.row(first), "three lines down")
        self.key(WHEEL_DOWN + WHEEL_UP + WHEEL_DOWN,
                 lambda: "note line 7 " in self.row(first), "two notches more down, one up")
        self.key(b"\x1b", self.in_table, "the viewer closed")

    def test_a_decimal_comma_beeps_and_says_to_use_a_point(self):
        self.key(b"\x1b[C\x1b[C", lambda: self.row(3).startswith("║   1 t"), "the t cell")
        bells = self.a.raw.count(b"\x07")
        self.key(b"2,1", lambda: "Use a point for decimals (2.1, not 2,1)" in self.row(25),
                 "the word on the status line while the field is open")
        self.assertTrue(self.row(3).startswith("║   1 t           21 "), "the field shows 21")
        self.assertEqual(self.a.raw.count(b"\x07"), bells + 1, "one beep")
        self.key(b".5\r", lambda: "Use a point" not in self.row(25) and "21.5" in self.row(5),
                 "the entry stored as the field showed it")

    def test_statistics_more_results_opens_the_f6_box(self):
        self.key(b"\x1bs", lambda: "More Results  F6" in self.text(), "the Statistics list")
        self.key(b"o", lambda: "Fisher" in self.text() or "Studies (r, N" in self.text(),
                 "the more results box")
        self.key(b"x", lambda: "Studies (r, N" not in self.text() and self.in_table(),
                 "the box closed, the table again")

    def test_a_pasted_block_fills_the_table_with_one_refused_cell(self):
        # Cells copied from a spreadsheet: z and N of three studies, one z with a decimal comma.
        self.key(b"\x1b[C" * 6, lambda: self.row(3).startswith("║   1 z"), "the z cell")
        self.key(b"\x1b[200~1.96\t30\r\n2,1\t40\r\n1.5\t50\r\n\x1b[201~",
                 lambda: "5 cells pasted, 1 refused" in self.text(), "the box with the refusal")
        self.assertIn('row 2, z: "2,1" Use a point for decimals', self.text())
        self.key(b"x", lambda: "refused" not in self.text() and self.in_table(), "box closed")
        self.assertEqual(self.row(5).split()[-3:-1], ["1.96", "30"], self.row(5))
        self.assertEqual(self.row(6).split()[1:-1], ["40"], "study 2: only its N")
        self.assertEqual(self.row(7).split()[-3:-1], ["1.5", "50"], self.row(7))
        self.assertEqual(len(self.row(5).split()), 10, "study 1 converted: all its cells")
        self.assertEqual(self.a.screen.problems, [])


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main()
