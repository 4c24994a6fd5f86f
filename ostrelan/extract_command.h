// The command-line mode that reads the results a paper reports from its text:
//   ostrelan extract TEXTFILE [--csv]
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelan {

inline constexpr std::string_view kExtractUsage =
    "  ostrelan extract TEXTFILE [--csv]\n"
    "      List every result reported in the text (t(28) = 2.10, F(1, 48) = 5.20,\n"
    "      r(98) = .31, chi2(1, N = 120) = 4.30, z = 2.33, d = 0.45, p = .045, N = 40)\n"
    "      with the two-tailed p that follows from it and a verdict: consistent,\n"
    "      inconsistent, decision inconsistent (the two p on different sides of .05),\n"
    "      no p reported. With --csv, a CSV file of studies that report, convert and\n"
    "      Open Data read. Exit status: 0 no result inconsistent (also none found);\n"
    "      1 some result inconsistent; 2 the file cannot be read or is not text.\n";

// True for the word that starts the mode.
bool IsExtractCommand(std::string_view word);

// Runs the mode: args are the words after the program's name ("extract", "FILE", ...). Writes
// the results to out and every error to err; returns the exit status.
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrelan
