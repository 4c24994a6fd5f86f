// Ostrelan: meta-analysis in a full-screen text window.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "console/console.h"
#include "console/printer_destination.h"
#include "console/terminal_backend.h"
#include "ostrelan/options.h"
#include "ostrelan/report_command.h"
#include "ostrelan/title.h"
#include "spreadma/table_entry.h"

namespace {

// The first argument that is not an option: the data file the interim keys open and save.
std::string DataFileArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-' && argv[i][0] != '/') return argv[i];
  }
  return {};
}

// Until the menu bar exists, a few Alt keys stand in for its commands: Alt+O opens and Alt+S
// saves the data file named on the command line, Alt+T inserts a t from means, Alt+X an X² from
// counts, Alt+M combines the studies. Any other Alt key goes back to the table.
void RunInterimCommand(spreadma::DataTable& table, spreadma::SharedVariables& shared,
                       const std::string& key) {
  const char letter =
      key.size() == 2 ? console::LetterOfAltScan(static_cast<unsigned char>(key[1])) : '\0';
  shared.TableState = 2;
  shared.TableCommand = 0;
  switch (letter) {
    case 'O':
      shared.TableState = 0;
      shared.TableCommand = spreadma::command::kLoad;
      break;
    case 'S':
      shared.TableState = 1;
      shared.TableCommand = spreadma::command::kSave;
      shared.DataSaved = 1;  // the table marks the data unsaved again if the save failed
      break;
    case 'T':
      shared.TableCommand = spreadma::command::kInsertT;
      break;
    case 'X':
      shared.TableCommand = spreadma::command::kInsertChiSquare;
      break;
    case 'M':
      shared.TableCommand = spreadma::command::kMetaAnalyze;
      break;
    default:
      break;
  }
  table.TableEntry(shared);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && ostrelan::IsReportCommand(argv[1])) {  // report and convert need no terminal
    return ostrelan::RunReportCommand({argv + 1, argv + argc}, std::cout, std::cerr);
  }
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
    con.scheme() = console::ColorScheme::ForDisplayKind(con.DisplayKind());
    con.MouseInit();
    // Until the menus take over, the program is the table: Escape at the table ends it.
    spreadma::DataTable table(con);
    spreadma::SharedVariables shared;
    shared.DataFileName = DataFileArgument(argc, argv);
    table.TableEntry(shared);
    while (con.AltHeld()) RunInterimCommand(table, shared, con.InKey());
  } catch (const console::QuitRequested& quit) {
    backend.reset();                 // gives the terminal back before the signal's usual end
    if (quit.signal == 0) return 0;  // the user asked to leave (Ctrl+Q)
    std::signal(quit.signal, SIG_DFL);
    std::raise(quit.signal);
    return 128 + quit.signal;
  }
  return 0;
}
