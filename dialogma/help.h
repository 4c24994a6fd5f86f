// The help viewer: ShowHelp finds a named topic in the help file Ostrelan.HLP, shows its 16
// lines in a box with "< OK >" and "< Print >", and prints the topic on request. PrinterCheck
// is the readiness test every print-out of the program runs first.
//
// The help file is looked for in a list of directories, in order (by default the current
// directory, then the executable's directory, then the installed data directory), so help
// works wherever the program is started from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "dialogma/help_file.h"

namespace dialogma {

inline constexpr std::string_view kHelpFileName = "Ostrelan.HLP";

// Today's date in local time.
CalendarDate LocalDate();

// Where ShowHelp looks for the help file and how it dates a print-out.
struct HelpConfig {
  std::vector<std::filesystem::path> directories;  // searched in this order
  std::function<CalendarDate()> today = LocalDate;
};

// The executable's own path (from the system; argv0 when the system cannot tell).
std::filesystem::path ExecutablePath(const char* argv0 = nullptr);
// The default search list for an executable at `executable`: the current directory ("."), the
// executable's directory, then the installed data directory (<prefix>/share/ostrelan, found
// beside the executable's bin directory, and the directory the build was configured to install
// to). Duplicates are left out.
std::vector<std::filesystem::path> DefaultHelpDirectories(const std::filesystem::path& executable);
// A configuration with DefaultHelpDirectories(ExecutablePath()).
HelpConfig DefaultHelpConfig();

// The first directory of the list that holds the help file as a regular file (matched without
// regard to letter case when no file has the exact name); nullopt when none does.
std::optional<std::filesystem::path> FindHelpFile(const HelpConfig& config);

// Shows the topic (its name compared whole and case-sensitively) in the help box, rows 2-22
// centred on column 51, until the user closes it; "< Print >" (or the key N) prints it after
// PrinterCheck. A missing file or topic shows a one-line message in the box instead.
void ShowHelp(console::Console& con, std::string_view topic, const HelpConfig& config);
// As above with DefaultHelpConfig().
void ShowHelp(console::Console& con, std::string_view topic);

// Sends a test line (13 blanks and a carriage return) to printer 1. result is -1 when the
// printer took it; otherwise the user hears a tone and sees "Printer Not Responding", and
// result holds another value.
void PrinterCheck(console::Console& con, std::int16_t& result);

}  // namespace dialogma
