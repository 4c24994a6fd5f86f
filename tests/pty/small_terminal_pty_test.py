#!/usr/bin/env python3
"""Runs the built ostrelan in a real pseudo-terminal of 80 x 24, the size most terminal windows
open at: start-up, the table, each menu, a file dialog, help, the viewer, More Results and the
plot windows, compared with golden screens of what the terminal shows (row 24 of the program's
screen, the table's bottom frame line, gives way to the status line) or, for the boxes whose
contents change with other work, checked to close their frame above row 24; a box that would
reach row 24 stands one row higher; a click on the terminal's last row is a click on the status
line's row; and a resize to 25 rows brings the whole screen back.

Usage: small_terminal_pty_test.py PATH-TO-OSTRELAN
With OSTRELAN_REGENERATE=1 the golden screens are written anew (on purpose only).
"""
import os
import sys
import unittest

from ptyterm import Ostrelan, Screen, set_size

EXE = None
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
ROWS, COLS = 24, 80
INTRO_STATUS = "F1=KeyChart"
VIEWER_STATUS = "Escape Key or Mouse Click to Return"


def dump(screen):
    """The terminal's characters, "--", and each cell's PC attribute as two hex digits."""
    text = [screen.text(r, 1, COLS) for r in range(1, ROWS + 1)]
    attrs = ["".join("%02X" % screen.attr(r, c) for c in range(1, COLS + 1))
             for r in range(1, ROWS + 1)]
    return "\n".join(text + ["--"] + attrs) + "\n"


class SmallTerminalPtyTest(unittest.TestCase):
    def setUp(self):
        self.a = Ostrelan(EXE, rows=ROWS, cols=COLS)
        self.addCleanup(self.a.close)
        with open(os.path.join(self.a.dir, "NOTES.TXT"), "w") as f:
            f.write("".join("note line %d\n" % n for n in range(1, 41)))
        self.wait(lambda t: "Welcome to Ostrelan" in t and INTRO_STATUS in self.row(24),
                  "the introduction over the table")

    def row(self, r):
        return self.a.screen.text(r, 1, COLS)

    def wait(self, predicate, what):
        self.a.wait_for(lambda: predicate(self.a.screen.all_text()), what)

    def key(self, data, predicate, what):
        self.a.type(data)
        self.wait(predicate, what)

    def check_golden(self, name):
        path = os.path.join(GOLDEN, "short_%s.golden" % name)
        got = dump(self.a.screen)
        if os.environ.get("OSTRELAN_REGENERATE") == "1":
            with open(path, "w", encoding="utf-8") as f:
                f.write(got)
            return
        with open(path, encoding="utf-8") as f:
            want = f.read()
        if got != want:
            diff = [(i + 1, w, g) for i, (w, g) in
                    enumerate(zip(want.split("\n"), got.split("\n"))) if w != g]
            self.fail("screen %s differs from its golden file on lines %s" %
                      (name, ", ".join("%d:\n  want %r\n  got  %r" % d for d in diff[:4])))
        self.assertEqual(self.a.screen.problems, [])

    def check_box_above_row_24(self, title):
        """The box titled so closes its frame above row 24 (what it holds may still change)."""
        rows = [self.row(r) for r in range(1, ROWS + 1)]
        top = next(i for i, r in enumerate(rows) if title in r)
        left = rows[top].index("┌") if "┌" in rows[top] else rows[top].index("╔")
        bottom = next(i for i in range(top + 1, ROWS) if rows[i][left] in "└╚")
        self.assertLessEqual(bottom + 1, 23, "the box %r ends above row 24" % title)

    def to_table(self):
        self.key(b"\r", lambda t: "Welcome" not in t, "the introduction closed")

    def test_start_up_table_and_help(self):
        self.check_golden("intro")
        self.to_table()
        self.check_golden("table")
        self.assertTrue(self.row(23).startswith("║   N"), "the last result row is on row 23")
        self.key(b"\x1bOP", lambda t: "this chart" in t, "the key chart")
        self.check_golden("key_chart")
        self.key(b"\x1b", lambda t: "this chart" not in t, "the key chart closed")
        self.key(b"\x1bh", lambda t: "Keyboard Help" in t, "the Help list")
        self.key(b"\x1b[B" * 4 + b"\r", lambda t: "Keyboard Help" not in t and "< OK >" in t,
                 "the topic on meta-analysis")
        self.check_golden("help_topic")

    def test_each_menu_opens_whole(self):
        self.to_table()
        menus = [(b"f", "Exit"), (b"e", "Column Width"), (b"s", "Funnel Plot"),
                 (b"t", "ReDraw Screen"), (b"h", "About")]
        for letter, last in menus:
            with self.subTest(menu=letter):
                self.key(b"\x1b" + letter, lambda t, l=last: l in t, "the list ending " + last)
                self.check_golden("menu_" + letter.decode())
                self.key(b"\x1b", lambda t, l=last: l not in t, "the list closed")
                self.key(b"\x1b", lambda t: self.row(1).startswith("▌"), "the table again")

    def test_file_dialog_viewer_and_more_results(self):
        self.to_table()
        self.key(b"\x1bf", lambda t: "Open Text" in t, "the File list")
        self.key(b"t", lambda t: "Open File" in t and "NOTES.TXT" in t, "the Open Text dialog")
        self.check_box_above_row_24("Open File")
        self.assertIn("< Cancel >", self.a.screen.all_text(), "its buttons")
        self.key(b"NOTES.TXT\r", lambda t: "note line 19" in t and VIEWER_STATUS in t,
                 "the viewer")
        self.check_golden("viewer")
        self.key(b"\x1b", lambda t: "note line" not in t and self.row(1).startswith("▌"),
                 "the viewer closed, the table again")
        self.key(b"\x1b[17~", lambda t: "More Results" in t, "the F6 box")
        self.check_box_above_row_24("More Results")
        self.key(b"x", lambda t: "More Results" not in t, "the F6 box closed")
        for plot in ("Forest Plot", "Funnel Plot"):
            self.key(b"\x1bs", lambda t: "Funnel Plot" in t, "the Statistics list")
            self.key(b"f" if plot == "Forest Plot" else b"u", lambda t, p=plot: p in self.row(1),
                     "the window of the " + plot)
            self.check_box_above_row_24(plot)
            self.assertIn("P Print  Esc", self.row(23), "the keys on the window's frame")
            self.key(b"\x1b", lambda t, p=plot: p not in t and self.row(1).startswith("▌"),
                     "the window closed")

    def test_a_click_on_the_last_row_is_on_the_status_line_and_25_rows_restore_the_frame(self):
        self.to_table()
        # A press on terminal row 24 is on screen row 25: nothing in the table moves (a press
        # on row 24, the table's bottom frame, would not be on the study rows either).
        self.a.type(b"\x1b[<0;10;24M\x1b[<0;10;24m")
        self.key(b"\x1b[<0;12;8M\x1b[<0;12;8m", lambda t: self.row(3).startswith("║   4 p"),
                 "study 4's p chosen by a click on terminal row 8")
        self.a.screen = Screen(25, 80)  # the program paints the whole terminal anew
        set_size(self.a.master, 25, 80)
        self.wait(lambda t: self.row(24).startswith("╚"), "the bottom frame line on row 24")
        self.a.screen = Screen(24, 80)
        set_size(self.a.master, 24, 80)
        self.wait(lambda t: INTRO_STATUS in self.row(24), "the status line on row 24 again")


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main()
