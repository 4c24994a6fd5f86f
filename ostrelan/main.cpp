// Ostrelan: meta-analysis in a full-screen text window.
#include <csignal>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/printer_destination.h"
#include "console/terminal_backend.h"
#include "ostrelan/options.h"
#include "ostrelan/title.h"

int main(int argc, char** argv) {
  const ostrelan::CommandLine commandLine = ostrelan::ParseCommandLine(argc, argv);
  if (commandLine.action != ostrelan::CommandLine::Action::kRun)
    return ostrelan::AnswerCommandLine(commandLine, stdout, stderr);  // the terminal untouched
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
    con.WaitKey();
  } catch (const console::QuitRequested& quit) {
    backend.reset();                 // gives the terminal back before the signal's usual end
    if (quit.signal == 0) return 0;  // the user asked to leave (Ctrl+Q)
    std::signal(quit.signal, SIG_DFL);
    std::raise(quit.signal);
    return 128 + quit.signal;
  }
  return 0;
}
