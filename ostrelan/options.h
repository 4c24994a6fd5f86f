// The command line: what the program is asked to do before it takes the terminal.
//
// Options start with "-". The DOS-style switches start with "/" ("/NOHI", "/B"); they are not
// options of this parser and go to the shell untouched, which looks for them in the command line
// as the menus specify. Other arguments are the shell's too (operands). --help, --version and
// every mistake are answered here, on standard output or standard error, without touching the
// terminal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ostrelan {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  std::string error;                  // with kError: one line, without the program's name
  std::string printer;                // the value of --printer=DEST, empty when not given
  std::vector<std::string> switches;  // the "/" arguments, in order, as typed
  std::vector<std::string> operands;  // the other arguments that are not options, in order
  std::vector<std::string> dosWords;  // the switches, in order
  std::string startFile;              // the one operand: a file to open at start
};

// Reads argv[1..argc-1]. The last of repeated options counts; "--" ends the options (what
// follows is a switch or an operand, whatever it starts with).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The DOS-style command line the shell searches for its switches ("anywhere in it"): the
// switches, joined by blanks (a file's name, "x/nohi.OL", is never taken for one). An option's
// value (a printer path with
// "/b" in it) is never taken for a switch.
std::string DosCommandLine(const CommandLine& commandLine);

// The text of --help (usage, options, environment, files) and of --version.
std::string HelpText();
std::string VersionText();
// The short usage lines that follow an error.
std::string UsageText();

// Answers --help, --version or a mistake: writes the text to out or err and returns the exit
// status (0, or 1 when the text could not be written; 2 for a mistake). Only for an action other
// than kRun.
int AnswerCommandLine(const CommandLine& commandLine, std::FILE* out, std::FILE* err);

}  // namespace ostrelan
