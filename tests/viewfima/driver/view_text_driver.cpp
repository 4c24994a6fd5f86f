// Test driver for the pseudo-terminal test of the text viewer: views one file on the real
// terminal the way the shell's Open Text does (frame corner at row 4, column 5, 71 columns of 19
// rows, attribute 112, strip flag 0). The screen around it is filled with dots so that its
// restoring shows. When the view ends, the status line tells the file services' error text, or
// "Viewer closed"; then any key ends the driver.
//
// Usage: view_text_driver FILE
#include <csignal>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/dos_files.h"
#include "console/printer.h"
#include "console/terminal_backend.h"
#include "viewfima/viewer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: view_text_driver FILE\n");
    return 2;
  }
  console::TerminalOptions options;
  std::string error;
  auto backend = console::OpenTerminalBackend(options, error);
  if (!backend) {
    std::fprintf(stderr, "view_text_driver: %s\n", error.c_str());
    return 1;
  }
  console::MemoryPrinter printer;
  console::SteadyClock clock;
  console::Console con(*backend, clock, printer);
  try {
    con.MouseInit();
    for (int row = 1; row < console::kRows; ++row) {
      con.screen().WriteTextAt(std::string(console::kColumns, '.'), row, 1, 7);
    }
    viewfima::TextViewer viewer;
    std::string name = argv[1];
    int width = 71, rows = 19, attribute = 112, strip = 0, mode = 0;
    con.screen().Locate(4, 5);
    viewer.ViewText(con, name, width, rows, attribute, strip, mode);
    if (con.files().DosFailed()) {
      con.ShowStatus(console::DosErrorText(con.files().DosErrorNumber()));
    } else {
      con.ShowStatus("Viewer closed");
    }
    con.WaitKey();
  } catch (const console::QuitRequested& quit) {
    backend.reset();  // gives the terminal back before the signal's usual end
    std::signal(quit.signal, SIG_DFL);
    std::raise(quit.signal);
    return 128 + quit.signal;
  }
  return 0;
}
