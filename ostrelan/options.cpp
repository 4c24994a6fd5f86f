/*
 * Sorts the words of the command line into options, switches and operands, and answers the
 * requests that end before the window opens. ParseCommandLine gathers everything in one
 * CommandLine record and settles its action only after the loop, so an error outranks a request
 * for help or the version. The caller looks at the action: kRun goes on to the shell with
 * DosCommandLine's text, and anything else goes to AnswerCommandLine, whose result is the exit
 * status.
 */
#include "ostrelan/options.h"

#include <string_view>

#include "ostrelan/extract_command.h"
#include "ostrelan/plot_command.h"
#include "ostrelan/report_command.h"

#ifndef OSTRELAN_VERSION
// Lets a build that does not define the macro still compile. A definition must be a string
// literal, because VersionText joins it to its neighbours by literal concatenation.
#define OSTRELAN_VERSION "unknown"
#endif

namespace ostrelan {
namespace {

constexpr std::string_view kPrinterOption = "--printer";

// One argument that starts with "-"; false (with error set) when it is not an option.
bool ReadOption(std::string_view arg, CommandLine& c) {
  if (arg == "-h" || arg == "--help") {
    // Only kRun is replaced, so the first of the two requests wins: "--version --help" shows the
    // version. Reading goes on, and a later mistake still becomes the error.
    if (c.action == CommandLine::Action::kRun) c.action = CommandLine::Action::kHelp;
    return true;
  }
  if (arg == "-V" || arg == "--version") {
    if (c.action == CommandLine::Action::kRun) c.action = CommandLine::Action::kVersion;
    return true;
  }
  if (arg.starts_with(kPrinterOption)) {
    // For "--printer=lp" the rest is "=lp" and the value "lp". For "--printers" the rest is "s",
    // which passes neither test below and ends as an unknown option.
    const std::string_view rest = arg.substr(kPrinterOption.size());
    if (rest.size() > 1 && rest[0] == '=') {
      c.printer = std::string(rest.substr(1));
      return true;
    }
    // The value must be in the same word: "--printer FILE" leaves the rest empty and is refused
    // here.
    if (rest.empty() || rest == "=") {
      c.error = "option '--printer' needs a destination: --printer=FILE or --printer='|COMMAND'";
      return false;
    }
  }
  c.error = "unknown option '" + std::string(arg) + "'";
  return false;
}

// A DOS-style switch: "/" and letters only ("/NOHI", "/B"). Anything else that starts with "/"
// ("/home/me/data.OL") is a path.
bool IsSwitch(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '/') return false;
  // Plain ASCII ranges keep the answer independent of the locale. One digit, dot or further slash
  // is enough to make a path: "/B2" is an operand.
  for (char ch : arg.substr(1))
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return false;
  return true;
}

}  // namespace

// An argument is tried as the end mark, an option, a switch and an operand, in that order. A lone
// "-" is too short for an option and becomes an operand, as does a second "--".
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg.starts_with('-') && arg.size() > 1) {
      // Stops at the first bad option, so its message is the one shown.
      if (!ReadOption(arg, c)) break;
    } else if (IsSwitch(arg)) {
      c.switches.emplace_back(arg);
      c.dosWords.emplace_back(arg);
    } else {
      c.operands.emplace_back(arg);
    }
  }
  // An error already set by an option is kept; the count of files is judged only when the options
  // were in order.
  if (c.error.empty() && c.operands.size() > 1)
    c.error = "only one FILE can be opened at start ('" + c.operands[1] + "' is a second one)";
  if (c.error.empty() && c.operands.size() == 1) c.startFile = c.operands.front();
  // Overrides kHelp and kVersion too: "--help --bogus" ends as a mistake with status 2.
  if (!c.error.empty()) c.action = CommandLine::Action::kError;
  return c;
}

std::string DosCommandLine(const CommandLine& commandLine) {
  std::string line;
  // The blank goes before each word but the first: "/NOHI" and "/B" give "/NOHI /B". Without
  // switches the line stays empty.
  for (const std::string& s : commandLine.dosWords) line += (line.empty() ? "" : " ") + s;
  return line;
}

std::string UsageText() {
  return "Usage: ostrelan [--printer=DEST] [/NOHI [/B]] [FILE]\n"
         "       ostrelan report FILE [--csv]\n"
         "       ostrelan convert IN OUT\n"
         "       ostrelan extract TEXTFILE [--csv]\n"
         "       ostrelan plot FILE --forest|--funnel [-o OUT]\n"
         "       ostrelan --help | --version\n";
}

std::string HelpText() {
  // The usage of the other modes comes from constants that their own headers declare, so a change
  // there shows here as well. They are string_views and need the conversion to std::string before
  // they can be added.
  return UsageText() +
         "\n"
         "Meta-analysis in a full-screen text window of 80 x 25 characters, driven by the\n"
         "keyboard and the mouse. It needs a terminal of at least 80 x 25.\n"
         "\n"
         "FILE, a data file or a CSV file (a name ending in .csv), is opened at start as\n"
         "File > Open Data opens it, without the introduction. When unsaved data of an\n"
         "earlier run is found, its question comes first: Yes loads that data and leaves\n"
         "FILE unopened; No opens FILE. (Name a file called \"report\" or \"convert\"\n"
         "after \"--\".)\n"
         "\n"
         "Without the full-screen window:\n" +
         std::string(kReportUsage) + std::string(kPlotUsage) + std::string(kExtractUsage) +
         "\n"
         "Options:\n"
         "  --printer=DEST  where print-outs go: a file, to which each one is appended,\n"
         "                  or '|COMMAND', whose standard input receives each one\n"
         "                  (e.g. '|lp'); default: Ostrelan.PRN in the current directory\n"
         "  /NOHI           the menus' hot letters: red on the bar, green highlighted\n"
         "  /B              with /NOHI: hot letters in the colour of the text around them\n"
         "  -h, --help      show this text and end\n"
         "  -V, --version   show the program's version and end\n"
         "\n"
         "Environment:\n"
         "  OSTRELAN_PRINTER  the printer destination when --printer is not given\n"
         "  OSTRELAN_CHARSET  utf8: the PC characters as UTF-8; ascii: only ASCII, with\n"
         "                    frames in the terminal's line-drawing set (default: from\n"
         "                    the locale; the \"C\" and \"POSIX\" locales count as UTF-8)\n"
         "  LC_ALL, LC_CTYPE, LANG  the locale whose character set decides the above\n"
         "  TERM              the terminal type, looked up in terminfo\n"
         "  NO_COLOR          when set and not empty: the monochrome colours\n"
         "  ESCDELAY          milliseconds a lone Escape waits for a following key (50)\n"
         "\n"
         "Files (in the current directory):\n"
         "  *.OL, *.csv     data files and CSV files of studies (any case); file names\n"
         "                  are this system's: long, any case, blanks, UTF-8\n"
         "  Ostrelan.~^~    the recovery file of unsaved data, offered at the next start\n"
         "  Ostrelan.HLP    the help file (also looked for beside the program and in its\n"
         "                  installed data directory)\n"
         "  Ostrelan.PRN    the default printer destination\n"
         "\n"
         "Keys: Alt+letter or F10 opens the menus, F1 shows help, F3 combines the\n"
         "studies, File > Exit ends the program. While the terminal is too small,\n"
         "Ctrl+Q ends it (unsaved data is kept in the recovery file).\n"
         "\n"
         "Exit status: 0 after File > Exit or Ctrl+Q, 1 when the terminal cannot be used,\n"
         "2 for a mistake on the command line; a signal that ends the program ends it as\n"
         "that signal does, after the terminal is restored.\n"
         "See ostrelan(1).\n";
}

std::string VersionText() {
  return "ostrelan " OSTRELAN_VERSION "\n";
}

int AnswerCommandLine(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  if (commandLine.action == CommandLine::Action::kError) {
    // The error can quote the user's own words. As an argument of %s, a percent sign in it is
    // printed as it stands.
    std::fprintf(err, "ostrelan: %s\n%sTry 'ostrelan --help' for more.\n",
                 commandLine.error.c_str(), UsageText().c_str());
    return 2;
  }
  // Whatever is not kHelp gets the version text here, so kRun must be kept out by the caller, as
  // main does.
  const std::string text =
      commandLine.action == CommandLine::Action::kHelp ? HelpText() : VersionText();
  // Output is buffered, so a full disk may show only at the flush; both results count before 0 is
  // returned.
  const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0;
  if (!written) std::fprintf(err, "ostrelan: cannot write to standard output\n");
  return written ? 0 : 1;
}

}  // namespace ostrelan
