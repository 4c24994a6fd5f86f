/*
 * Shows a topic of the help file in a dialog box and prints it on request. ShowHelp searches the
 * configured directories in order, reads the topic into 16 display lines, or puts a message in
 * their place, and runs the box over them. The print button hands the same lines to PrintTopic, so
 * the paper matches the box without reading the file again. Printing goes through PrinterCheck
 * first, and a failure of either send ends in the same tone and information box.
 */
#include "dialogma/help.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <system_error>

#include "console/dos_files.h"
#include "dialogma/dialog.h"

namespace dialogma {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrinterNotResponding = "Printer Not Responding";

// The box's markup: title, the two buttons, the 16 display lines (lines 3-18) and a last
// empty row.
TextArray HelpMarkup(const HelpTopicLines& lines) {
  TextArray markup(20, " ");
  markup[0] = "Help";
  markup[1] = "< OK >";
  markup[2] = "< Print >";
  // The copy does no bounds check: 3 entries, 16 lines and the last row make up the 20 above, so a
  // change of kHelpTopicLines needs a change there too.
  std::copy(lines.begin(), lines.end(), markup.begin() + 3);
  return markup;
}

// The topic's display lines, or the one-line message that stands in their place (on the box's
// third text row) when the help file or the topic is missing.
HelpTopicLines TopicOrMessage(std::string_view topic, const HelpConfig& config) {
  HelpTopicLines lines;
  lines.fill(" ");
  const std::optional<fs::path> path = FindHelpFile(config);
  std::ifstream in;
  if (path) in.open(*path, std::ios::binary);
  // Covers both no path found and a file that vanished or became unreadable since FindHelpFile
  // probed it.
  if (!in.is_open()) {
    lines[2] = std::string(kHelpFileMissing);
    return lines;
  }
  if (std::optional<HelpTopicLines> found = ReadHelpTopic(in, topic)) return *found;
  lines[2] = std::string(kHelpUnavailable);
  return lines;
}

// Tone and the information box of a printer that does not respond.
void ReportPrinterNotResponding(console::Console& con) {
  con.Tone(450, 2);
  TextArray lines(6);
  lines[5] = std::string(kPrinterNotResponding);
  std::int16_t result = 0;
  ShowDialog(con, "Info", " ", result, lines);
}

// Prints the topic after the printer check. A printer that stops part-way is reported like one
// that never answered, so a lost print-out does not pass for a finished one.
void PrintTopic(console::Console& con, const HelpTopicLines& lines, const HelpConfig& config) {
  std::int16_t ready = 0;
  PrinterCheck(con, ready);
  // PrinterCheck has already told the user, so a report here would show the box twice.
  if (ready != -1) return;
  // An empty std::function would throw when called, hence the fallback to the local date.
  const CalendarDate today = config.today ? config.today() : LocalDate();
  const std::string printout = HelpPrintout(lines, today, con.clock().TimeOfDay());
  int sent = -1;
  con.SendToPrinter(1, printout, sent);
  if (sent != -1) ReportPrinterNotResponding(con);
}

// The error_code overload turns a file system error into false instead of an exception. The type
// test comes first because a stream can open a directory on Linux; opening the file then tests the
// read permission.
bool IsReadableFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream probe(path, std::ios::binary);
  return static_cast<bool>(probe);
}

}  // namespace

CalendarDate LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Returns an empty path when neither source works; DefaultHelpDirectories then leaves out the
// places derived from the executable.
fs::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self;
  if (argv0 != nullptr && *argv0 != '\0') {
    fs::path given = fs::absolute(argv0, ec);
    if (!ec) return given.lexically_normal();
  }
  return {};
}

std::vector<fs::path> DefaultHelpDirectories(const fs::path& executable) {
  std::vector<fs::path> dirs{fs::path(".")};
  auto add = [&dirs](const fs::path& dir) {
    if (dir.empty()) return;
    // Normalising makes equal places compare equal as text, without touching the disk:
    // /opt/x/bin/../share/ostrelan becomes /opt/x/share/ostrelan.
    const fs::path normal = dir.lexically_normal();
    if (std::find(dirs.begin(), dirs.end(), normal) == dirs.end()) dirs.push_back(normal);
  };
  if (!executable.empty()) {
    fs::path exeDir = executable.parent_path();
    if (exeDir.empty()) exeDir = ".";
    add(exeDir);
    add(exeDir / ".." / "share" / "ostrelan");
  }
#ifdef OSTRELAN_HELP_INSTALL_DIR
  add(fs::path(OSTRELAN_HELP_INSTALL_DIR));
#endif
  return dirs;
}

HelpConfig DefaultHelpConfig() {
  HelpConfig config;
  config.directories = DefaultHelpDirectories(ExecutablePath());
  return config;
}

// Both spellings are tried in one directory before the next, so a file in other letter case in an
// earlier directory wins over an exact name in a later one.
std::optional<fs::path> FindHelpFile(const HelpConfig& config) {
  for (const fs::path& dir : config.directories) {
    const fs::path exact = dir / kHelpFileName;
    if (IsReadableFile(exact)) return exact;
    const fs::path anyCase = console::ResolveFileName(exact.string());
    if (anyCase != exact && IsReadableFile(anyCase)) return anyCase;
  }
  return std::nullopt;
}

void ShowHelp(console::Console& con, std::string_view topic, const HelpConfig& config) {
  const HelpTopicLines lines = TopicOrMessage(topic, config);
  TextArray markup = HelpMarkup(lines);
  TextArray values;
  TextArray items;
  con.screen().Locate(2, 2);
  con.MouseHide();
  std::int16_t atCursor = 1;
  std::int16_t result = 0;
  RunDialog(con, result, markup, values, items, atCursor,
            {.style = 11, .attr = con.scheme().HelpColor});
  // Button 2 is "< Print >"; a message standing in for a missing topic is printed like any other
  // text.
  if (result == 2) PrintTopic(con, lines, config);
  con.screen().Locate(1, 2);
  con.screen().SetCursorShape(7, con.screen().CursorState().endLine);
  con.MouseShow();
}

// The search list is rebuilt on each call, so a help file that appears while the program runs is
// found next time.
void ShowHelp(console::Console& con, std::string_view topic) {
  ShowHelp(con, topic, DefaultHelpConfig());
}

void PrinterCheck(console::Console& con, std::int16_t& result) {
  int sent = 0;
  con.SendToPrinter(1, std::string(13, ' ') + "\r", sent);
  result = static_cast<std::int16_t>(sent);
  if (sent != -1) ReportPrinterNotResponding(con);
}

}  // namespace dialogma
