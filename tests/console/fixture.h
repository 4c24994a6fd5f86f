// A console on the headless back end, with helpers to read the screen.
#pragma once

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"

struct HeadlessConsole {
  console::TestClock clock;
  console::HeadlessBackend input{clock};
  console::MemoryPrinter printer;
  console::Console con{input, clock, printer};

  console::Screen& screen() { return con.screen(); }
  // The screen's characters of row r, columns c1..c2, as UTF-8.
  std::string Text(int r, int c1, int c2) {
    return console::Utf8FromCp437(screen().Text(r, c1, c2));
  }
  int Attr(int r, int c) { return screen().At(r, c).attr; }
};
