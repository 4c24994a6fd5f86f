#!/usr/bin/env python3
"""Runs the text viewer on the real terminal back end (the view_text_driver test program, which
views one file as File > Open Text does) in a pseudo-terminal, and reads the screen through the
terminal model of ptyterm.py: a file full of escape sequences is shown as glyphs and
leaves the terminal's state (alternate screen, title, colours, cursor) untouched; the search
highlights a match; files that cannot be opened give the error text on the status line.

Usage: viewer_pty_test.py PATH-TO-VIEW_TEXT_DRIVER
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

DRIVER = None

# Bytes that would change the terminal if they reached it: leave the alternate screen, set the
# window title, colours, show the cursor, clear, reset, switch mouse reporting off, a C1 CSI.
ESCAPES = (b"\x1b[?1049l\x1b]0;HACKED\x07\x1b[31;44mred\x1b[0m\x1b[?25h\x1b[2J\x1bc"
           b"\x1b[?1002l\x1b[H\x07bell\x08\x0b\x0c\x7f")

DOWN, ESC, F6 = b"\x1b[B", b"\x1b", b"\x1b[17~"


class ViewerPtyTest(unittest.TestCase):
    def setUp(self):
        self.apps = []
        self.dirs = []

    def tearDown(self):
        for a in self.apps:
            a.close()
        for d in self.dirs:
            d.cleanup()

    def open(self, name, content=None, setup=None):
        """Starts the driver on name, in a new directory that holds content as name, or what
        setup(directory) made."""
        d = tempfile.TemporaryDirectory()
        self.dirs.append(d)
        if content is not None:
            with open(os.path.join(d.name, name), "wb") as f:
                f.write(content)
        if setup:
            setup(d.name)
        v = Ostrelan(DRIVER, args=[name], cwd=d.name)
        self.apps.append(v)
        return v

    def check_restored(self, v):
        s = v.screen
        for mode in (1049, 1002, 1006, 1036, 2004):
            self.assertFalse(s.mode(mode), "mode %d left on" % mode)
        self.assertTrue(s.mode(25), "cursor shown again")
        now = v.modes()
        for i, what in ((0, "input"), (1, "output"), (3, "local")):
            self.assertEqual(now[i], v.cooked[i], what + " modes")

    def window_row(self, v, i):
        return v.screen.text(4 + i, 6, 76)

    def test_escape_sequences_in_a_file_are_glyphs_and_change_nothing(self):
        content = (ESCAPES + b"\n" + b"\xe2\x94\x8c\xe2\x94\x80 caf\xc3\xa9 \xe4\xb8\xad\n"
                   + ESCAPES + b"\n")
        v = self.open("escapes.txt", content)
        s = v.screen
        v.wait_for(lambda: "escapes.txt" in s.text(4, 1, 80), "the viewer's frame")
        v.wait_for(lambda: "HACKED" in self.window_row(v, 1), "the first line")
        self.assertEqual(self.window_row(v, 1).rstrip(),
                         "←[?1049l←]0;HACKED•←[31;44mred←[0m←[?25h←[2J←c←[?1002l←[H•bell◘♂♀⌂")
        self.assertEqual(self.window_row(v, 2).rstrip(), "┌─ café ?")
        self.assertEqual(s.text(4, 5, 19), "╔═╡ Search=F6 ╞")
        # The terminal is as the program set it: alternate screen and mouse on, cursor hidden,
        # no sequence it does not send itself (a title would show here as an unknown ESC ]).
        self.assertEqual(s.problems, [])
        self.assertTrue(s.mode(1049) and s.mode(1002) and s.mode(1006))
        self.assertFalse(s.mode(25, True), "the cursor stays hidden")
        self.assertNotIn(b"\x1b]", bytes(v.raw))
        self.assertNotIn(b"HACKED\x07", bytes(v.raw))
        for col in (6, 20, 76):
            self.assertEqual(s.attr(5, col), 112, "window colours, column %d" % col)
        self.assertEqual(s.text(1, 1, 80), "." * 80)

        # The search finds the second HACKED (after the first) and paints it inverse.
        v.type(F6)
        v.wait_for(lambda: "Enter Search Text:" in s.text(6, 1, 80), "the search box")
        v.type(b"hacked\r")
        v.wait_for(lambda: s.attr(5, 18) == 7, "the first match painted")
        self.assertEqual([s.attr(5, c) for c in (17, 18, 23, 24)], [112, 7, 7, 112])
        v.type(F6 + b"\r")
        v.wait_for(lambda: s.attr(7, 18) == 7, "the next match painted")
        self.assertEqual(s.problems, [])

        v.type(ESC)
        v.wait_for(lambda: "Viewer closed" in s.text(25, 1, 80), "the view to close")
        for row in range(1, 25):
            self.assertEqual(s.text(row, 1, 80), "." * 80, "row %d restored" % row)
        v.type(b"q")
        self.assertEqual(v.wait_exit(), 0)
        self.check_restored(v)

    def test_bytes_that_are_not_utf8_are_code_page_glyphs(self):
        v = self.open("latin1.txt", b"caf\xe9 \x9b31m \x1b[5m\x00end\n")
        v.wait_for(lambda: "end" in self.window_row(v, 1), "the line")
        self.assertEqual(self.window_row(v, 1).rstrip(), "cafΘ ¢31m ←[5m end")
        self.assertEqual(v.screen.problems, [])
        v.type(DOWN + ESC)
        v.wait_for(lambda: "Viewer closed" in v.screen.text(25, 1, 80), "the view to close")
        v.type(b"q")
        self.assertEqual(v.wait_exit(), 0)

    def test_a_big_file_scans_in_the_background_then_the_viewer_sleeps(self):
        lines = b"".join(b"line %d of the file\n" % i for i in range(1, 200001))  # 4.5 MB
        v = self.open("big.txt", lines)
        s = v.screen
        v.wait_for(lambda: self.window_row(v, 1).startswith("line 1 "), "the first page")
        v.type(b"\x1b[F")  # End
        v.wait_for(lambda: self.window_row(v, 19).startswith("line 200000 "), "the last page")
        self.assertTrue(self.window_row(v, 1).startswith("line 199982 "))
        v.wait_for(lambda: s.text(22, 77, 77) == "▒", "the vertical marker at the end")
        # Idle once the scan is done: no output, no measurable CPU, no wake-up.
        v.settle()
        ticks, woken, written = v.idle(1.0)
        self.assertLessEqual(ticks, 1, "an idle viewer must sleep")
        self.assertLessEqual(woken, 1, "an idle viewer sleeps until input")
        self.assertEqual(written, 0)
        v.type(ESC)
        v.wait_for(lambda: "Viewer closed" in s.text(25, 1, 80), "the view to close")
        v.type(b"q")
        self.assertEqual(v.wait_exit(), 0)
        self.check_restored(v)

    def test_files_that_cannot_be_opened_give_the_error_text(self):
        cases = [("missing.txt", None, "File not found"),
                 ("pipe", lambda d: os.mkfifo(os.path.join(d, "pipe")), "Access denied"),
                 ("folder", lambda d: os.mkdir(os.path.join(d, "folder")), "Access denied"),
                 ("/dev/zero", None, "Access denied")]
        for name, setup, text in cases:
            with self.subTest(name=name):
                v = self.open(name, None, setup)
                v.wait_for(lambda: text in v.screen.text(25, 1, 80), "the error text")
                self.assertEqual(v.screen.text(5, 1, 80), "." * 80, "no window left")
                v.type(b"q")
                self.assertEqual(v.wait_exit(), 0)
                self.check_restored(v)


if __name__ == "__main__":
    DRIVER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
