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
    "      List every result the text reports (t(28) = 2.10, F(1, 48) = 5.20,\n"
    "      r(98) = .31, chi2(1, N = 120) = 4.30, z = 2.33, d = 0.45, p = .045,\n"
    "      N = 40) with the two-tailed p that follows from it and a verdict:\n"
    "      consistent, inconsistent, decision inconsistent (the two p on\n"
    "      different sides of .05), no p reported. With --csv, a CSV file of\n"
    "      studies that report, convert and Open Data read. Exit status: 0 no\n"
    "      result inconsistent (also none found); 1 some result inconsistent;\n"
    "      2 the file cannot be read or is not text.\n";

// True for the word that starts the mode.
bool IsExtractCommand(std::string_view word);

// Runs the mode: args are the words after the program's name ("extract", "FILE", ...). Writes
// the results to out and every error to err; returns the exit status.
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrelan
