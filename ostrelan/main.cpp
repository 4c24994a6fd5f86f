// Ostrelan: meta-analysis in a full-screen text window.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "console/console.h"
#include "console/printer_destination.h"
#include "console/terminal_backend.h"
#include "ostrelan/extract_command.h"
#include "ostrelan/options.h"
#include "ostrelan/plot_command.h"
#include "ostrelan/report_command.h"
#include "ostrelan/shell.h"

namespace {
const char* const KeptNote = "; the unsaved data is kept in Ostrelan.~^~";
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && ostrelan::IsReportCommand(argv[1])) {  // report and convert need no terminal
    return ostrelan::RunReportCommand({argv + 1, argv + argc}, std::cout, std::cerr);
  }
  if (argc > 1 && ostrelan::IsExtractCommand(argv[1])) {  // nor does extract
    return ostrelan::RunExtractCommand({argv + 1, argv + argc}, std::cout, std::cerr);
  }
  if (argc > 1 && ostrelan::IsPlotCommand(argv[1])) {  // nor does plot
    return ostrelan::RunPlotCommand({argv + 1, argv + argc}, std::cout, std::cerr);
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
  ostrelan::ShellOptions shellOptions;
  shellOptions.commandLine = ostrelan::DosCommandLine(commandLine);  // without the options
  shellOptions.startFile = commandLine.startFile;
  ostrelan::Shell shell(con, shellOptions);
  // Every way out keeps the unsaved data in the recovery file before the terminal is restored.
  try {
    shell.Run();
  } catch (const console::QuitRequested& quit) {
    shell.KeepUnsavedData();
    backend.reset();                 // gives the terminal back before the signal's usual end
    if (quit.signal == 0) return 0;  // the user asked to leave (Ctrl+Q)
    std::signal(quit.signal, SIG_DFL);
    std::raise(quit.signal);
    return 128 + quit.signal;
  } catch (const std::bad_alloc&) {
    const bool kept = shell.KeepUnsavedData();
    backend.reset();
    std::fprintf(stderr, "ostrelan: out of memory%s\n", kept ? KeptNote : "");
    return 1;
  } catch (const std::exception& e) {
    const bool kept = shell.KeepUnsavedData();
    backend.reset();
    std::fprintf(stderr, "ostrelan: %s%s\n", e.what(), kept ? KeptNote : "");
    return 1;
  } catch (...) {
    const bool kept = shell.KeepUnsavedData();
    backend.reset();
    std::fprintf(stderr, "ostrelan: stopped by an unknown error%s\n", kept ? KeptNote : "");
    return 1;
  }
  return 0;
}
