// The help file's format and the pure parts of the help viewer: the scrambling of the stored
// lines, the topic search, the display-line guard and the print-out layout. Nothing here touches
// the screen, so the build tool that writes the help file uses it too.
//
// The help file is text, one line per CR LF. A topic is a line holding exactly its name, then
// its 16 display lines; the name line must be among the first 425 lines. Every character of a
// stored line whose code is above kScrambleThreshold is stored lowered by kScrambleShift.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace dialogma {

inline constexpr int kHelpTopicLines = 16;
inline constexpr int kHelpNameLineLimit = 425;
// Longest display line: the box (longest line + 6, centred on column 51) and its shadow then
// still fit on the screen.
inline constexpr std::size_t kHelpLineWidth = 50;
inline constexpr unsigned kScrambleThreshold = 27;
inline constexpr unsigned kScrambleShift = 4;

inline constexpr std::string_view kHelpUnavailable = "Help unavailable for this function";
inline constexpr std::string_view kHelpFileMissing = "No Help because Ostrelan.HLP not found";

// Every topic the program asks for: the shell's Help menu and Insert heading, the data table
// (its introduction and F1), and the "< Help >" buttons of the dialogs.
inline constexpr std::array<std::string_view, 23> kProgramHelpTopics = {
    "Insert",  "KeyHelp",     "Welcome",    "QuickTip1", "SavingData", "Meta-Analysis",
    "Method1", "Method2",     "Definition", "Heirarchy", "Scope",      "Why Do It?",
    "About",   "IntroScreen", "YNCH",       "PairedBox", "MeanBox",    "MeanDiffBox",
    "NBox",    "ChiBox",      "FOpen",      "TOpen",     "FSaveAs"};

using HelpTopicLines = std::array<std::string, kHelpTopicLines>;

// A calendar date for the print-outs' heading.
struct CalendarDate {
  int year = 2000;
  int month = 1;
  int day = 1;
};

// The stored form of a line of text characters (codes 32-255): each code lowered by the shift.
std::string ScrambleHelpLine(std::string_view text);
// Undoes the scrambling in place: every code above the threshold is raised by the shift
// (modulo 256, so stray bytes of a damaged file cannot overflow).
void UnscrambleHelpLine(std::string& line);

// True when the markup would take a line starting like this for a control ("<", "[", "(",
// "{" or "|").
bool StartsLikeControl(std::string_view line);

// A display line made safe for the help box: control bytes (codes below 32, and 127) become
// blanks, a line the markup would take for a control gets a blank in front, and the line is cut
// to kHelpLineWidth characters.
std::string SafeHelpDisplayLine(std::string_view line);

// Reads one line (up to LF, a CR before it dropped) from in. At most maxKept bytes are kept;
// `whole` tells whether the line fitted. False at the end of the input with nothing read.
bool ReadHelpFileLine(std::istream& in, std::string& line, bool& whole, std::size_t maxKept = 4096);

// Searches the first kHelpNameLineLimit lines of the help file for the line equal to the topic
// (whole and case-sensitive, after unscrambling) and returns its 16 display lines, unscrambled
// and made safe; lines the file does not hold stay one blank. nullopt when the topic's name line
// is not among those lines.
std::optional<HelpTopicLines> ReadHelpTopic(std::istream& in, std::string_view topic);

// The print-out of a topic: the date (mm-dd-yyyy), the time (hh:mm:ss, rounded to the second),
// "Help" from column 35, six carriage returns, each display line from column 40 - length \ 2,
// then a form feed; every line ends in CR LF.
std::string HelpPrintout(const HelpTopicLines& lines, const CalendarDate& date,
                         double secondsOfDay);

}  // namespace dialogma
