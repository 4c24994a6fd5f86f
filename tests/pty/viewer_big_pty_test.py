#!/usr/bin/env python3
"""Runs the text viewer (the view_text_driver test program) in a pseudo-terminal on big files:
a sparse file of 16 GiB without a line end shows its first page at once, and Escape stops End
while it scans (the viewer then takes the next key at once and stays open); the lines after a
line of 8 MiB are shown when the scan in the background has passed it.

Usage: viewer_big_pty_test.py PATH-TO-VIEW_TEXT_DRIVER
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

DRIVER = None
END, ESC, RIGHT = b"\x1b[F", b"\x1b", b"\x1b[C"


class ViewerBigFilePtyTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.close()
        self.dir.cleanup()

    def view(self, name):
        self.app = Ostrelan(DRIVER, args=[name], cwd=self.dir.name)
        return self.app

    def row(self, i):
        return self.app.screen.text(4 + i, 6, 76)

    def test_escape_stops_end_on_a_file_of_sixteen_gigabytes(self):
        path = os.path.join(self.dir.name, "huge.txt")
        with open(path, "wb") as f:
            f.write(b"first line of text ")
            f.truncate(16 << 30)  # the rest a hole: no disk space, no line end
        v = self.view("huge.txt")
        v.wait_for(lambda: self.row(1).startswith("first line of text"), "the first page")
        # End scans 16 GiB (seconds); Escape stops it, so Right is the viewer's next key. (The
        # terminal tells a lone Escape from Alt with the next key by the pause after it.)
        v.type(END + ESC)
        v.pump(0.3)
        v.type(RIGHT)
        v.wait_for(lambda: self.row(1).startswith("irst line of text"), "Right after Escape",
                   seconds=5)
        self.assertNotIn("Viewer closed", v.screen.text(25, 1, 80))
        v.type(ESC)
        v.wait_for(lambda: "Viewer closed" in v.screen.text(25, 1, 80), "the view to close")
        v.type(b"q")
        self.assertEqual(v.wait_exit(), 0)

    def test_lines_after_a_very_long_line_come_with_the_background_scan(self):
        with open(os.path.join(self.dir.name, "long.txt"), "wb") as f:
            f.write(b"x" * (8 << 20) + b"\n" + b"".join(b"line %d\n" % i for i in range(1, 40)))
        v = self.view("long.txt")
        v.wait_for(lambda: self.row(1) == "x" * 71, "the long line")
        v.wait_for(lambda: self.row(2).rstrip() == "line 1", "the line after it")
        self.assertEqual(self.row(19).rstrip(), "line 18")
        v.type(ESC)
        v.wait_for(lambda: "Viewer closed" in v.screen.text(25, 1, 80), "the view to close")
        v.type(b"q")
        self.assertEqual(v.wait_exit(), 0)


if __name__ == "__main__":
    DRIVER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
