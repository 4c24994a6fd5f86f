#!/usr/bin/env python3
"""Prints the tests of a pty test script, one Class.method a line, for CMake to register each
as a test of its own (so that they run side by side).

Usage: list_tests.py SCRIPT
"""
import importlib
import os
import sys
import unittest


def test_ids(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from test_ids(test)
        else:
            yield test.id().split(".", 1)[1]  # without the module's name


def main():
    script = os.path.abspath(sys.argv[1])
    sys.path.insert(0, os.path.dirname(script))
    module = importlib.import_module(os.path.splitext(os.path.basename(script))[0])
    for test_id in test_ids(unittest.defaultTestLoader.loadTestsFromModule(module)):
        print(test_id)


if __name__ == "__main__":
    main()
