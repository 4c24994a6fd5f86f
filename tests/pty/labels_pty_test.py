#!/usr/bin/env python3
"""A researcher's own CSV file of studies in the built ostrelan, in a pseudo-terminal: opened,
edited (a number, a label), saved, edited again, killed with SIGKILL, recovered in a new run
and saved again. The file on disk keeps every column it had, column by column, with only what
was changed changed. Also: the three outputs of `ostrelan report` read back by Python's csv and
json modules, and no control byte of a file's label reaching standard output.

Usage: labels_pty_test.py PATH-TO-OSTRELAN
"""
import csv
import io
import json
import math
import os
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyterm import Ostrelan  # noqa: E402

EXE = None
ESC = b"\x1b"
DOWN, RIGHT, END, DELETE = b"\x1b[B", b"\x1b[C", b"\x1b[F", b"\x1b[3~"
CTRL_E = b"\x05"
ALT_F = b"\x1bf"

STUDIES = (b"study,year,r,N,quality\r\n"
           b"Smith 2001,2001,.3,40,high\r\n"
           b"\"Lee, K.\",1999,.1,25,low\r\n"
           b"Ng,2010,.5,30,\r\n")
TEXT_COLUMNS = ("row", "study", "year", "quality")
STATISTICS = ("p", "d", "t", "r", "F", "X2", "z", "N")


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


class ResearchersRoundTrip(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.path = os.path.join(self.dir, "studies.csv")
        with open(self.path, "wb") as f:
            f.write(STUDIES)
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.close()
        self.tmp.cleanup()

    def start(self):
        self.app = Ostrelan(EXE, cwd=self.dir)
        a = self.app
        a.wait_for(lambda: "Ostrelan" in a.screen.all_text(), "the title box")
        a.type(b" ")
        a.wait_for(lambda: a.screen.text(4, 2, 5) == "Test", "the table window")
        return a

    def entry_label(self):
        return self.app.screen.text(3, 40, 79).strip()

    def wait_shown(self, want, what):
        a = self.app
        a.wait_for(lambda: want in a.screen.all_text(), what + ": " + repr(want))

    def choose(self, letter, dialog):
        a = self.app
        a.type(ALT_F)
        a.wait_for(lambda: "New Data" in a.screen.all_text(), "the File menu")
        a.type(letter)
        self.wait_shown(dialog, "the file dialog")

    def type_name(self, name):
        self.app.type(DELETE * 3 + name + b"\r")  # the field starts with ".OL"

    def expected(self, changes):
        """The export of the original file with the changes (row -> {column: text}), made by
        `ostrelan convert` from the user's columns alone."""
        source = os.path.join(self.dir, "expected-in.csv")
        target = os.path.join(self.dir, "expected.csv")
        rows = rows_of(self.path + ".orig")
        with open(source, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f)
            w.writerow(("study", "year", "r", "N", "quality"))
            for i, row in enumerate(rows, 1):
                row.update(changes.get(i, {}))
                w.writerow((row["study"], row["year"], row["r"], row["N"], row["quality"]))
        subprocess.run([EXE, "convert", source, target], check=True)
        return rows_of(target)

    def assert_file(self, changes):
        saved, want = rows_of(self.path), self.expected(changes)
        self.assertEqual(list(saved[0].keys()), list(want[0].keys()))
        self.assertEqual(list(saved[0].keys())[-2:], ["year", "quality"])
        self.assertEqual(len(saved), len(want))
        for got, exp in zip(saved, want):
            for column in TEXT_COLUMNS:
                self.assertEqual(got[column], exp[column], column)
            for column in STATISTICS:
                g, e = got[column], exp[column]
                if e == "" or g == "":
                    self.assertEqual(g, e, column)
                else:
                    self.assertAlmostEqual(float(g), float(e), delta=abs(float(e)) * 2e-6,
                                           msg=column)
                self.assertEqual(got[column + "_origin"], exp[column + "_origin"], column)

    def test_open_edit_save_kill_recover_save(self):
        os.link(self.path, self.path + ".orig")
        a = self.start()
        a.type(ESC)  # the introduction
        a.wait_for(lambda: a.screen.text(19, 2, 4) == "15 ", "the study rows")
        self.choose(b"o", "Open File")
        self.type_name(b"studies.csv")
        a.wait_for(lambda: self.entry_label() == "Smith 2001", "the label of row 1")

        # N of study 2 becomes 50; the label moves with the cursor.
        a.type(DOWN)
        a.wait_for(lambda: self.entry_label() == "Lee, K.", "the label of row 2")
        a.type(RIGHT * 7 + b"50\r")
        a.wait_for(lambda: a.screen.text(6, 73, 78) == "    50", "N of study 2")
        with open(self.path + ".orig", "rb") as f:
            self.assertEqual(f.read(), STUDIES)
        os.unlink(self.path)  # the save writes a new file; .orig keeps the original
        self.choose(b"s", "")
        a.wait_for(lambda: os.path.exists(self.path), "the saved file")
        a.wait_for(lambda: "Saved" in a.screen.text(25, 1, 80), "the save's message")
        self.assert_file({2: {"N": "50"}})

        # A later edit: study 3's label, and r of study 1; then the program is killed.
        a.type(DOWN * 2)  # the save drew the window anew, the cursor at row 1, column p
        a.wait_for(lambda: self.entry_label() == "Ng", "the label of row 3")
        a.type(CTRL_E)
        self.wait_shown("Study Label", "the label dialog")
        self.assertIn("│Ng  ", a.screen.all_text())
        a.type(END + b" et al.\r")
        a.wait_for(lambda: self.entry_label() == "Ng et al.", "the new label")
        # The further columns: Columns in the label dialog, year first.
        a.type(CTRL_E)
        self.wait_shown("Study Label", "the label dialog")
        a.type(b"\t\t\r")
        self.wait_shown("Row 3: columns 1-2 of 2", "the columns dialog")
        a.type(END + b"b\r")
        self.wait_shown("Study Label Changed", "the change")
        a.type(b"\x1b[A" * 2 + RIGHT * 3 + b".35\r")
        a.wait_for(lambda: a.screen.text(5, 37, 44) == "     .35", "r of study 1")
        companion = os.path.join(self.dir, "Ostrelan.~^~.csv")
        a.wait_for(lambda: os.path.exists(companion) and b"Ng et al." in open(companion, "rb").read(),
                   "the recovery file's companion")
        a.signal(signal.SIGKILL)
        a.wait_exit()
        a.close()

        # The next run offers the data; the labels and columns come back with it.
        a = self.app = self.start()
        a.type(ESC)
        self.wait_shown("Unsaved Data Found.  Load into Ostrelan?", "the offer")
        a.type(b"y")
        a.wait_for(lambda: self.entry_label() == "Smith 2001", "the recovered label of row 1")
        a.wait_for(lambda: a.screen.text(5, 37, 44) == "     .35", "the recovered r")
        a.type(DOWN * 2)
        a.wait_for(lambda: self.entry_label() == "Ng et al.", "the recovered label of row 3")

        # A data file has no place for them: the question first (Cancel keeps all as it is).
        self.choose(b"a", "Save")
        self.type_name(b"studies.ol")
        self.wait_shown("Study labels and other columns are kept only in a CSV file.", "the question")
        self.assertIn("Save without them?", a.screen.all_text())
        a.type(ESC)
        a.wait_for(lambda: "Save without them?" not in a.screen.all_text(), "the question closed")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "studies.ol")))

        self.choose(b"a", "Save")
        self.type_name(b"studies.csv")
        self.wait_shown("exists.  Overwrite?", "the overwrite question")
        a.type(b"y")
        a.wait_for(lambda: "Saved" in a.screen.text(25, 1, 80), "the save's message")
        self.assert_file({1: {"r": ".35"}, 2: {"N": "50"}, 3: {"study": "Ng et al.", "year": "2010b"}})
        # The companion goes and comes with the recovery file.
        recovery = os.path.join(self.dir, "Ostrelan.~^~")
        self.assertEqual(os.path.exists(companion), os.path.exists(recovery))
        self.assertEqual(a.screen.problems, [])


class StoppedImport(unittest.TestCase):
    def test_escape_stops_a_long_import_and_leaves_the_table(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        with open(os.path.join(tmp.name, "big.csv"), "w") as f:
            f.write("study,t,N," + ",".join("c%d" % i for i in range(30)) + "\n")
            extra = ",".join("moderator%d" % i for i in range(30))
            for i in range(32000):
                f.write("Study number %d with a long name %s,1.5,40,%s\n" % (i, "x" * 150, extra))
        app = Ostrelan(EXE, cwd=tmp.name)
        self.addCleanup(app.close)
        app.wait_for(lambda: "Ostrelan" in app.screen.all_text(), "the title box")
        app.type(b" ")
        app.wait_for(lambda: app.screen.text(4, 2, 5) == "Test", "the table window")
        app.type(ESC)
        app.wait_for(lambda: app.screen.text(19, 2, 4) == "15 ", "the study rows")
        app.pump(0.3)
        app.type(b".05\r")
        app.wait_for(lambda: ".05" in app.screen.text(5, 2, 20), "a study typed")
        before = app.screen.text(5, 2, 79)
        app.type(ALT_F)
        app.wait_for(lambda: "New Data" in app.screen.all_text(), "the File menu")
        app.type(b"o")
        app.wait_for(lambda: "OK to lose?" in app.screen.all_text(), "the question")
        app.type(b"y")
        app.wait_for(lambda: "Open File" in app.screen.all_text(), "the file dialog")
        app.type(DELETE * 3 + b"big.csv\r" + ESC)
        app.wait_for(lambda: "Reading stopped: the table is as it was" in app.screen.all_text(),
                     "the stopped import")
        app.type(b"\r")
        app.wait_for(lambda: "Reading stopped" not in app.screen.all_text(), "the message closed")
        self.assertEqual(app.screen.text(5, 2, 79), before)
        self.assertEqual(app.screen.text(6, 2, 14).strip(), "2")


class ReportOutputs(unittest.TestCase):
    def run_report(self, *args):
        return subprocess.run([EXE, "report", *args], cwd=self.dir, capture_output=True)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        with open(os.path.join(self.dir, "s.csv"), "wb") as f:
            f.write(b"study,year,z,r,N\n\"Lee, K.\",1999,2,.3,40\nNg,2010,3,.5,30\n,2011,,,50\n")

    def tearDown(self):
        self.tmp.cleanup()

    def test_csv_is_one_tidy_table(self):
        run = self.run_report("s.csv", "--csv")
        self.assertEqual(run.returncode, 0, run.stderr)
        rows = list(csv.DictReader(io.StringIO(run.stdout.decode())))
        self.assertEqual(len(rows), 3)
        self.assertEqual(list(rows[0].keys())[:3], ["row", "study", "year"])
        self.assertEqual(list(rows[0].keys())[-2:], ["yi", "vi"])
        self.assertEqual(rows[0]["study"], "Lee, K.")
        self.assertEqual(rows[2]["study"], "")
        self.assertEqual(float(rows[1]["yi"]), math.atanh(struct.unpack("f", struct.pack("f", .5))[0]))
        self.assertEqual(float(rows[1]["vi"]), 1 / 27)
        self.assertEqual((rows[2]["yi"], rows[2]["vi"]), ("", ""))

    def test_results_and_json_hold_the_same_rows(self):
        run = self.run_report("s.csv", "--results")
        self.assertEqual(run.returncode, 0, run.stderr)
        rows = list(csv.DictReader(io.StringIO(run.stdout.decode())))
        self.assertEqual(list(rows[0].keys()),
                         ["statistic", "value", "lower", "upper", "df", "p", "k", "note"])
        self.assertEqual([r["statistic"] for r in rows[:9]],
                         ["Wtd p", "Wtd d", "Wtd t", "Wtd r", "Wtd F", "Wtd X2", "Wtd z", "Wtd N",
                          "UWtd p"])
        by_name = {r["statistic"]: r for r in rows}
        self.assertEqual(by_name["Q"]["df"], "1")
        self.assertEqual(by_name["Q"]["k"], "2")
        document = json.loads(self.run_report("s.csv", "--json").stdout)
        self.assertEqual(document["file"], "s.csv")
        self.assertEqual([s["study"] for s in document["studies"]], ["Lee, K.", "Ng", None])
        self.assertEqual(document["studies"][0]["columns"], {"year": "1999"})
        self.assertEqual(document["studies"][0]["N_origin"], "typed")
        self.assertIsNone(document["studies"][2]["z"])
        results = {r["statistic"]: r for r in document["results"]}
        self.assertEqual(len(document["results"]), len(rows))
        for name in ("fixed_effect_r", "Q", "I2", "tau2", "fail_safe_N"):
            self.assertIn(name, results)
        # Full double precision: the text reads back as the same double in both outputs.
        self.assertEqual(float(by_name["Q"]["value"]), results["Q"]["value"])
        self.assertEqual(float(by_name["Q"]["p"]), results["Q"]["p"])

    def test_no_control_byte_of_a_file_reaches_the_output(self):
        with open(os.path.join(self.dir, "e.csv"), "wb") as f:
            f.write(b'study,N\n"\x1b]0;X\x07\x1b[2J",5\n')
        for form in ("--csv", "--results", "--json", None):
            run = self.run_report("e.csv", *([form] if form else []))
            out = run.stdout + run.stderr
            self.assertFalse([b for b in out if b < 32 and b not in (9, 10, 13)], form)
            self.assertNotIn(b"\x7f", out)
        with open(os.path.join(self.dir, "big.csv"), "wb") as f:
            f.write(b"z\n1e10\n1e10\n")
        run = self.run_report("big.csv", "--results")
        fail_safe = [r for r in csv.DictReader(io.StringIO(run.stdout.decode()))
                     if r["statistic"] == "fail_safe_N"][0]
        self.assertGreater(float(fail_safe["value"]), 1e20)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
