// The command-line mode that draws the forest or funnel plot of a file of studies:
//   ostrelan plot FILE --forest|--funnel [-o OUT] [--width IN] [--height IN] [--dpi N] [--all]
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelan {

inline constexpr std::string_view kPlotUsage =
    "  ostrelan plot FILE --forest|--funnel [-o OUT] [--width IN] [--height IN]\n"
    "                [--dpi N] [--all]\n"
    "      Draw the forest or funnel plot of FILE: with -o a figure for a paper\n"
    "      (OUT ending in .svg, .pdf or .png; 7 inches wide, 1.2 + 0.25 per study\n"
    "      high for a forest plot, 5 for a funnel plot; PNG at 300 dpi; at most\n"
    "      200 studies unless --all), without -o the plot as text on standard\n"
    "      output, as wide as $COLUMNS (80 when unset). Exit status as report's.\n";

// True for the word that starts the mode.
bool IsPlotCommand(std::string_view word);

// Runs the mode: args are the words after the program's name ("plot", "FILE", ...).
int RunPlotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrelan
