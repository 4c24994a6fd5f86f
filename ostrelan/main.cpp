// Ostrelan: meta-analysis in a full-screen text window.
#include <csignal>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/printer_destination.h"
#include "console/terminal_backend.h"
#include "ostrelan/title.h"
#include "spreadma/table_entry.h"

int main(int argc, char** argv) {
  console::TerminalOptions options;
  std::string error;
  auto backend = console::OpenTerminalBackend(options, error);
  if (!backend) {
    std::fprintf(stderr, "ostrelan: %s\n", error.c_str());
    return 1;
  }
  console::PrinterDestination printer(console::ChoosePrinterDestination(argc, argv));
  console::SteadyClock clock;
  console::Console con(*backend, clock, printer);
  try {
    ostrelan::ShowTitle(con);
    con.scheme() = console::ColorScheme::ForDisplayKind(con.DisplayKind());
    con.MouseInit();
    // Until the menus take over, the program is the table: Escape at the table ends it.
    spreadma::DataTable table(con);
    spreadma::SharedVariables shared;
    table.TableEntry(shared);
  } catch (const console::QuitRequested& quit) {
    backend.reset();  // gives the terminal back before the signal's usual end
    std::signal(quit.signal, SIG_DFL);
    std::raise(quit.signal);
    return 128 + quit.signal;
  }
  return 0;
}
