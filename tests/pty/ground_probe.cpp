// A small program on the real terminal back end and the program's own libraries, for the
// pseudo-terminal tests of pieces the program's screens do not reach yet: the wait with a
// deadline while a mouse button is held, presenting during long work, the safe file write and
// a dialog whose markup is larger than the screen.
//
//   ground_probe hold          counts repeats every 100 ms while a button is held; q ends
//   ground_probe work          20 ms steps of work for 1.5 s, "Calculating Row n" each step
//   ground_probe save NAME     writes NAME safely and shows the outcome; any key ends
//   ground_probe dialog        a dialog of 30 long text lines, check boxes and a field
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dos_files.h"
#include "console/printer.h"
#include "console/terminal_backend.h"
#include "dialogma/dialog.h"

namespace {

void Show(console::Console& con, int row, const std::string& text) {
  con.screen().WriteTextAt(text + std::string(40, ' '), row, 1, 7);
}

// Repeats once at the press and then every 100 ms while a button is held, as a scroll bar's
// arrow does; sleeps in the console's waits throughout.
int Hold(console::Console& con) {
  con.MouseInit();
  con.MouseShow();
  int repeats = 0;
  Show(con, 1, "hold: 0");
  while (true) {
    if (con.InKey() == "q") return 0;
    int col = 0, row = 0, buttons = 0;
    con.MouseReadCell(col, row, buttons);
    if (buttons == 0) {
      con.WaitForInput();
      continue;
    }
    Show(con, 1, "hold: " + std::to_string(++repeats));
    con.WaitForInputUntil(con.DeadlineIn(100));
  }
}

// Long work that never waits: every step draws its row number, and the screen is presented at
// most every 100 ms.
int Work(console::Console& con) {
  using Clock = std::chrono::steady_clock;
  Show(con, 1, "Please Wait");
  con.Present();
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  int step = 0;
  volatile double sink = 0;
  while (Clock::now() < end) {
    const auto stepEnd = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < stepEnd) sink = sink + 1;  // the work itself
    Show(con, 2, "Calculating Row " + std::to_string(++step));
    con.PresentIfDue();
  }
  Show(con, 1, "Done after " + std::to_string(step) + " steps");
  con.WaitKey();
  return 0;
}

int Save(console::Console& con, std::string_view name) {
  const int error = console::WriteFileSafely(name, "saved by the probe\r\n");
  Show(con, 1,
       error == 0 ? "File " + std::string(name) + " Saved"
                  : "Not saved: " + console::WriteErrorMessage(name, error));
  con.WaitKey();
  return 0;
}

int Dialog(console::Console& con) {
  dialogma::TextArray markup = {"Oversized", "< OK >", "< Cancel >"};
  for (int i = 1; i <= 30; ++i)
    markup.push_back("Line " + std::to_string(i) + std::string(90, '.'));
  markup.insert(markup.end(), {"[ ] First box", "[ ] Second box", "{20} Name"});
  dialogma::TextArray values, items;
  std::int16_t result = 0, atCursor = 0;
  con.MouseInit();
  dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  Show(con, 1, "result " + std::to_string(result));
  con.WaitKey();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string error;
  auto backend = console::OpenTerminalBackend({}, error);
  if (!backend) {
    std::fprintf(stderr, "ground_probe: %s\n", error.c_str());
    return 1;
  }
  console::SteadyClock clock;
  console::MemoryPrinter printer;
  console::Console con(*backend, clock, printer);
  try {
    if (mode == "hold") return Hold(con);
    if (mode == "work") return Work(con);
    if (mode == "save" && argc > 2) return Save(con, argv[2]);
    if (mode == "dialog") return Dialog(con);
  } catch (const console::QuitRequested&) {
    return 1;
  }
  return 2;
}
