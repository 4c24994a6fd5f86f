// A console on the headless back end with a test clock and a memory printer, and helpers to read
// its screen. Tests script input on `input` and look at the cells afterwards.
#pragma once

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "console/printer.h"

namespace test_common {

struct HeadlessConsole {
  console::TestClock clock;
  console::HeadlessBackend input{clock};
  console::MemoryPrinter printer;
  console::Console con{input, clock, printer};

  console::Screen& screen() { return con.screen(); }
  // The characters of row r, columns c1..c2, as UTF-8.
  std::string Text(int r, int c1, int c2) {
    return console::Utf8FromCp437(screen().Text(r, c1, c2));
  }
  // Row r as UTF-8.
  std::string Row(int r) { return console::Utf8FromCp437(screen().RowText(r)); }
  int Ch(int r, int c) { return screen().At(r, c).ch; }
  int Attr(int r, int c) { return screen().At(r, c).attr; }
  // The column where the text (UTF-8) first starts on row r, or 0.
  int FindOnRow(int r, const std::string& utf8) {
    const auto at = screen().RowText(r).find(console::Cp437(utf8));
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
  // The first row holding the text, or 0.
  int FindRow(const std::string& utf8) {
    for (int r = 1; r <= console::kRows; ++r)
      if (FindOnRow(r, utf8) != 0) return r;
    return 0;
  }
};

}  // namespace test_common
