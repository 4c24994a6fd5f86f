// The command-line modes that run without the full-screen terminal:
//   ostrelan report FILE [--csv | --results | --json]
//                                  the converted table, the combined lines and more results
//   ostrelan convert IN OUT        a CSV file into a data file, or a data file into a CSV file
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "spreadma/data/table_model.h"

namespace ostrelan {

// The usage text of the two modes, for --help and the manual page.
inline constexpr std::string_view kReportUsage =
    "  ostrelan report FILE [--csv | --results | --json]\n"
    "      Print the table of FILE with every study converted, the three combined\n"
    "      result lines (Wtd, UWtd, N) and the pooled r (fixed-effect and\n"
    "      DerSimonian-Laird random-effects, 95% CI), Cochran's Q, I2, tau2,\n"
    "      Rosenthal's fail-safe N, the tests of publication bias (Egger, Begg and\n"
    "      Mazumdar, trim-and-fill), robustness (prediction interval, REML with\n"
    "      Knapp-Hartung, leave-one-out) and p-curve, as aligned text; --csv: one\n"
    "      line per study (row, study, further columns, statistics, origins, yi,\n"
    "      vi); --results: the results as statistic,value,lower,upper,df,p,k,note;\n"
    "      --json: one document with the studies and the results.\n"
    "  ostrelan convert IN OUT\n"
    "      Turn a CSV file of studies into a data file, or a data file into a CSV\n"
    "      file: a name ending in .csv (any case) is a CSV file, any other a data\n"
    "      file.\n"
    "  FILE and IN are data files, or CSV files when their names end in .csv.\n"
    "  Refused entries and other remarks go to standard error as\n"
    "  FILE:LINE: column t: text.\n"
    "  Exit status: 0 done; 1 done, but entries of the CSV file were refused;\n"
    "  2 unusable input, or the output could not be written.\n";

// Exit statuses of the two modes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUnusable = 2;

// Reads the studies of a data file or (by its name) a CSV file into data, with the CSV's study
// labels by row; notes and refused entries go to err as FILE:LINE: text. Returns kExitDone,
// kExitRefused (read, but entries were refused) or kExitUnusable (nothing read).
int LoadStudies(const std::string& path, spreadma::TableData& data,
                std::vector<std::string>& labels, std::ostream& err);

// A text from a file or the command line as it may go to a terminal: control characters and
// bytes that are not UTF-8 as '?'.
std::string SafeText(std::string_view text);

// True when the first word after the program's name starts one of the two modes.
bool IsReportCommand(std::string_view word);

// Runs a mode: args are the words after the program's name ("report", "FILE", ...). Writes
// the report (or the usage for --help) to out and every error and remark to err; returns the
// exit status.
int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrelan
