#!/usr/bin/env python3
"""Starts the built ostrelan in a pseudo-terminal, types three studies, deletes one with F7,
pastes a block of two more, undoes four steps with Ctrl+Z (and Alt+Backspace), redoes two with
Ctrl+Y (and one with the Edit menu) and reads the rows back from the screen each time.

Usage: undo_pty_test.py PATH-TO-OSTRELAN
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_keys import open_menu  # noqa: E402
from ptyterm import Ostrelan  # noqa: E402

EXE = None
ESC, DOWN, F7 = b"\x1b", b"\x1b[B", b"\x1b[18~"
CTRL_Z, CTRL_Y, ALT_BACKSPACE = b"\x1a", b"\x19", b"\x1b\x7f"
ALT_E = b"\x1be"
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"
RECOVERY = "Ostrelan.~^~"


class UndoInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.app = Ostrelan(EXE, env={"ESCDELAY": "25"}, cwd=self.dir.name)

    def tearDown(self):
        self.app.close()
        self.dir.cleanup()

    def row(self, r):
        return self.app.screen.text(r, 1, 80)

    def rows(self):
        """Study rows 1-4 as the table shows them (screen rows 5-8), cells only."""
        return [self.row(r)[5:78].split() for r in range(5, 9)]

    def status(self):
        return self.row(25).strip()

    def wait_status(self, text):
        self.app.wait_for(lambda: self.status() == text, "status " + repr(text) + "\n" +
                          self.app.screen.all_text())

    def test_three_studies_f7_paste_undone_and_redone(self):
        a = self.app
        a.wait_for(lambda: "F1=KeyChart" in self.row(25), "the table with its introduction")
        a.type(ESC)
        a.wait_for(lambda: "Welcome" not in a.screen.all_text(), "the introduction closed")
        for n, p in enumerate((".01", ".02", ".03")):
            a.type(p.encode() + DOWN)
            a.wait_for(lambda: len(self.rows()[n]) == 3, "study %d converted" % (n + 1))  # p, X², z
        three = self.rows()
        self.assertEqual(three[3], [])
        a.type(b"\x1b[A\x1b[A")  # up to row 2
        a.wait_for(lambda: self.row(3)[1:].split()[:2] == ["2", "p"], "the cursor on row 2\n" + self.row(3))
        a.type(F7)
        self.wait_status("ClipBoard:  Row 2")
        self.assertEqual(self.rows()[:2], [three[0], three[2]])
        a.type(DOWN)  # row 3, now empty
        a.type(PASTE_START + b".04\r\n.05\r\n" + PASTE_END)  # a block: rows 3 and 4
        a.wait_for(lambda: len(self.rows()[3]) == 3, "the pasted block\n" + a.screen.all_text())
        pasted = self.rows()
        self.assertTrue(os.path.exists(os.path.join(self.dir.name, RECOVERY)))

        a.type(CTRL_Z)
        self.wait_status("Undone: paste in rows 3-4   Undo: delete of row 2")
        self.assertEqual(self.rows(), [three[0], three[2], [], []])
        a.type(CTRL_Z)
        self.wait_status("Undone: delete of row 2   Undo: entry in row 3, p")
        self.assertEqual(self.rows(), three)
        a.type(ALT_BACKSPACE)
        self.wait_status("Undone: entry in row 3, p   Undo: entry in row 2, p")
        a.type(CTRL_Z)
        self.wait_status("Undone: entry in row 2, p   Undo: entry in row 1, p")
        self.assertEqual(self.rows(), [three[0], [], [], []])

        a.type(CTRL_Y)
        self.wait_status("Redone: entry in row 2, p   Redo: entry in row 3, p")
        a.type(CTRL_Y)
        self.wait_status("Redone: entry in row 3, p   Redo: delete of row 2")
        self.assertEqual(self.rows(), three)

        # The Edit menu names the next undo and redo while it is open; its Redo row redoes.
        open_menu(self, a, ALT_E, "Undo      Ctrl+Z")
        self.wait_status("Undo: entry in row 3, p   Redo: delete of row 2")
        a.type(b"e")
        a.wait_for(lambda: self.rows()[:2] == [three[0], three[2]], "F7 redone\n" +
                   a.screen.all_text())
        self.assertNotEqual(self.rows(), pasted)  # the paste is still to redo
        # Back at the start: nothing to undo, the data saved, no recovery file.
        for _ in range(4):
            a.type(CTRL_Z)
        self.wait_status("Undone: entry in row 1, p")
        a.wait_for(lambda: not os.path.exists(os.path.join(self.dir.name, RECOVERY)),
                   "the recovery file removed")
        a.type(CTRL_Z)
        self.wait_status("Nothing to undo")
        self.assertEqual(self.rows(), [[], [], [], []])


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main()
