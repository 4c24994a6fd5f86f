// ShowHelp on the headless console: the box, its messages for a missing file or topic, the keys
// that close it, and printing through PrinterCheck to a memory printer and a printer file.
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/headless.h"
#include "console/printer_destination.h"
#include "dialogma/help.h"
#include "help_test_util.h"

namespace {

namespace fs = std::filesystem;
using console::ScriptEnded;

// The same date feeds the box through config.today and the expected print-out, so the results do
// not depend on the day the tests run.
constexpr dialogma::CalendarDate kToday{2024, 3, 7};

// A console on the headless back end whose help file lives in a temporary directory.
struct HelpScreen {
  // An override is held by reference and not owned, so it must outlive this object.
  explicit HelpScreen(console::Printer* printerOverride = nullptr)
      : con(backend, clock, printerOverride ? *printerOverride : printer) {
    con.MouseInit();
    // Only the temporary directory is searched, so a help file elsewhere on the machine cannot
    // change a result.
    config.directories = {dir.path()};
    config.today = [] { return kToday; };
  }
  void WriteHelp(const std::vector<std::string>& lines) {
    help_test::WriteFile(dir.path() / "Ostrelan.HLP", help_test::HelpFileOf(lines));
  }
  // Shows the topic until the script is used up with the box still open.
  void ShowOpen(std::string_view topic) {
    // The headless console throws ScriptEnded when input is wanted and none is left. The box has
    // then been drawn and not taken down, so the tests can read it from the screen.
    EXPECT_THROW(dialogma::ShowHelp(con, topic, config), ScriptEnded);
  }
  std::string Row(int r) { return console::Utf8FromCp437(con.screen().RowText(r)); }
  bool RowHas(int r, std::string_view text) { return Row(r).find(text) != std::string::npos; }
  // The column of the first character of text on row r, 0 when not there.
  int ColumnOf(int r, std::string_view text) {
    // The search runs on the code page 437 text, where one byte is one column. In UTF-8 a frame
    // character such as "┌" takes three bytes, and every column after it would come out too large.
    const std::size_t at = con.screen().RowText(r).find(console::Cp437(text));
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }

  // The order of these members matters: con is constructed with backend, clock and printer, and
  // backend with clock, so each must be declared before its user. They are then also destroyed
  // after it.
  console::TestClock clock;
  console::HeadlessBackend backend{clock};
  console::MemoryPrinter printer;
  console::Console con;
  help_test::TempDir dir;
  dialogma::HelpConfig config;
};

std::vector<std::string> ScopeFile() {
  return help_test::Join(help_test::Topic("About"), help_test::Topic("Scope"));
}

// These must stay the same as the display lines Topic("Scope") writes to the help file, since the
// expected print-out is built from them.
dialogma::HelpTopicLines ScopeLines() {
  dialogma::HelpTopicLines lines;
  for (int i = 0; i < dialogma::kHelpTopicLines; ++i) lines[i] = "Scope " + std::to_string(i + 1);
  return lines;
}

TEST(HelpViewer, ShowsTheTopicInABoxFromRow2ToRow22CentredOnColumn51) {
  HelpScreen h;
  h.WriteHelp(ScopeFile());
  h.ShowOpen("Scope");
  for (int k = 1; k <= dialogma::kHelpTopicLines; ++k) {
    // Display line k stands on row 2 + k, so the sixteen lines fill rows 3 to 18. The blank after
    // the number keeps "Scope 1" from matching "Scope 10".
    EXPECT_TRUE(h.RowHas(2 + k, "Scope " + std::to_string(k) + " ")) << h.Row(2 + k);
  }
  EXPECT_TRUE(h.RowHas(2, "Help"));
  const int left = h.ColumnOf(2, "┌");
  const int right = h.ColumnOf(2, "┐");
  ASSERT_GT(left, 0);
  // Adding 1 before halving rounds the middle up when the two frame columns have an odd sum.
  EXPECT_EQ((left + right + 1) / 2, 51);
  EXPECT_EQ(h.ColumnOf(22, "└"), left);
  // Rows 1 and 23 must be free of corners, which together with the corners on rows 2 and 22 fixes
  // the height at 21 rows.
  EXPECT_FALSE(h.RowHas(1, "┌"));
  EXPECT_FALSE(h.RowHas(23, "└"));
  EXPECT_TRUE(h.RowHas(21, "< OK >"));
  EXPECT_TRUE(h.RowHas(21, "< Print >"));
  EXPECT_EQ(h.con.screen().At(3, left + 1).attr, h.con.scheme().HelpColor);
}

TEST(HelpViewer, MissingFileOrTopicShowsItsMessageOnTheThirdRow) {
  struct Case {
    std::vector<std::string> file;  // empty: no help file at all
    std::string topic;
    std::string message;
  };
  const Case cases[] = {
      {{}, "Scope", "No Help because Ostrelan.HLP not found"},
      {ScopeFile(), "Method1", "Help unavailable for this function"},
      {ScopeFile(), "scope", "Help unavailable for this function"},
      {help_test::Join(help_test::Filler(425), help_test::Topic("Scope")), "Scope",
       "Help unavailable for this function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic + ": " + c.message);
    HelpScreen h;
    // An empty list must write nothing: an empty file would still be found and lead to the other
    // message.
    if (!c.file.empty()) h.WriteHelp(c.file);
    h.ShowOpen(c.topic);
    EXPECT_TRUE(h.RowHas(5, c.message)) << h.Row(5);
    EXPECT_TRUE(h.RowHas(21, "< Print >"));
  }
}

TEST(HelpViewer, TheTopicAtLine425IsShown) {
  HelpScreen h;
  h.WriteHelp(help_test::Join(help_test::Filler(424), help_test::Topic("Scope")));
  h.ShowOpen("Scope");
  EXPECT_TRUE(h.RowHas(3, "Scope 1"));
}

TEST(HelpViewer, DamagedHelpFileKeepsTheBoxOnTheScreen) {
  std::vector<std::string> lines = help_test::Topic("Scope");
  // Index 0 is the topic name, so these three land on rows 3, 4 and 5 of the screen.
  lines[1] = std::string(300, 'W');
  lines[2] = "{99} would be a field";
  lines[3] = "< Not a button >";
  HelpScreen h;
  std::string file = help_test::HelpFileOf(lines);
  // The length 8 is given because the bytes include a NUL, at which the string would otherwise
  // end.
  file += std::string("\x01\x02\x1b[2J\x00\x1a", 8);  // binary rubbish after the topic
  help_test::WriteFile(h.dir.path() / "Ostrelan.HLP", file);
  h.ShowOpen("Scope");
  // Damaged text may be cut or changed, but nothing may be written outside the screen, and the
  // frame's right edge must stay at column 78 or before.
  EXPECT_EQ(h.con.screen().BoundsViolations(), 0u);
  EXPECT_LE(h.ColumnOf(2, "┐"), 78);
  EXPECT_TRUE(h.RowHas(3, std::string(50, 'W')));
  EXPECT_FALSE(h.RowHas(3, std::string(51, 'W')));
  EXPECT_TRUE(h.RowHas(4, "{99} would be a field"));
  EXPECT_TRUE(h.RowHas(5, "< Not a button >"));
  EXPECT_TRUE(h.RowHas(21, "< OK >"));
}

// Runs the box with the given script to its end; the screen and cursor must come back.
void CloseWith(HelpScreen& h, const std::function<void(console::HeadlessBackend&)>& script) {
  const auto before = h.con.screen().Cells();
  // The keys and clicks have to be queued before ShowHelp runs, since it does not return until the
  // box is closed.
  script(h.backend);
  // If the script did not close the box, ShowHelp runs out of input and throws. Catching that here
  // lets the failure show the top and button rows of the open box.
  try {
    dialogma::ShowHelp(h.con, "Scope", h.config);
  } catch (const ScriptEnded&) {
    ADD_FAILURE() << "the box stayed open:\n" << h.Row(2) << "\n" << h.Row(21);
    return;
  }
  EXPECT_EQ(h.con.screen().Cells(), before);
  EXPECT_EQ(h.con.screen().CursorState().row, 1);
  EXPECT_EQ(h.con.screen().CursorState().col, 2);
  EXPECT_EQ(h.con.screen().CursorState().startLine, 7);
}

// Where the two buttons are: found from a box left open.
std::pair<int, int> ButtonColumns() {
  HelpScreen probe;
  probe.WriteHelp(ScopeFile());
  probe.ShowOpen("Scope");
  // Adding 2 skips the "< " and gives the column of the first letter of the label. A button that
  // is not found yields 0 + 2 = 2, which is why the callers require more than 2.
  return {probe.ColumnOf(21, "< OK >") + 2, probe.ColumnOf(21, "< Print >") + 2};
}

TEST(HelpViewer, OkEnterEscAndYCloseWithoutPrinting) {
  const auto [ok, print] = ButtonColumns();
  ASSERT_GT(ok, 2);
  // The click cases copy the column with an init-capture, because a structured binding could not
  // be captured by its plain name before C++20.
  const std::pair<const char*, std::function<void(console::HeadlessBackend&)>> cases[] = {
      {"Enter", [](auto& b) { b.Key("\r"); }},
      {"Esc", [](auto& b) { b.Key("\x1b"); }},
      {"y", [](auto& b) { b.Type("y"); }},
      {"click OK", [ok = ok](auto& b) { b.Click(21, ok); }},
  };
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    HelpScreen h;
    h.WriteHelp(ScopeFile());
    CloseWith(h, script);
    // Closing without printing must not even send the printer's test line.
    EXPECT_EQ(h.printer.Output(), "");
  }
}

std::string ExpectedPrint(double secondsOfDay) {
  // The 13 blanks and the CR are the test line PrinterCheck sends; it reaches the printer before
  // the print-out itself.
  return std::string(13, ' ') + "\r" + dialogma::HelpPrintout(ScopeLines(), kToday, secondsOfDay);
}

TEST(HelpViewer, PrintNAndTabEnterPrintTheTopic) {
  const auto [ok, print] = ButtonColumns();
  ASSERT_GT(print, 2);
  // Tab moves from OK to Print, so the Enter after it prints, while Enter alone closes the box
  // without printing.
  const std::pair<const char*, std::function<void(console::HeadlessBackend&)>> cases[] = {
      {"n", [](auto& b) { b.Type("n"); }},
      {"Tab Enter", [](auto& b) { b.Key("\t").Key("\r"); }},
      {"click Print", [print = print](auto& b) { b.Click(21, print); }},
  };
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    HelpScreen h;
    h.WriteHelp(ScopeFile());
    CloseWith(h, script);
    // The time is read from the test clock after the box has closed, so it must still round to the
    // second that was printed.
    EXPECT_EQ(h.printer.Output(), ExpectedPrint(h.clock.TimeOfDay()));
    EXPECT_EQ(h.backend.Bells(), 0);
  }
}

TEST(HelpViewer, PrintsIntoThePrinterFileOnePrintOutAfterAnother) {
  help_test::TempDir out;
  const fs::path prn = out.path() / "Ostrelan.PRN";
  // Declared before the screen that refers to it, so that it is destroyed after it.
  console::PrinterDestination destination(prn.string());
  HelpScreen h(&destination);
  h.WriteHelp(ScopeFile());
  h.backend.Type("n");
  dialogma::ShowHelp(h.con, "Scope", h.config);
  // Each job is ended before the file is read.
  destination.EndJob();
  const std::string once = ExpectedPrint(h.clock.TimeOfDay());
  EXPECT_EQ(help_test::ReadFile(prn), once);

  h.backend.Type("n");
  dialogma::ShowHelp(h.con, "Scope", h.config);
  destination.EndJob();
  // The second job must add to the file and not replace it. Comparing with the same text twice
  // also requires both print-outs to show the same second.
  EXPECT_EQ(help_test::ReadFile(prn), once + once);
}

TEST(HelpViewer, PrinterNotRespondingPrintsNothingAndSaysSo) {
  HelpScreen h;
  h.WriteHelp(ScopeFile());
  h.printer.FailAfter(0);
  h.backend.Type("n");
  // ScriptEnded comes from the message here: the "n" has closed the help box, and the message then
  // waits for a key that the script does not have.
  h.ShowOpen("Scope");  // the box closed, the printer message is open
  EXPECT_EQ(h.printer.Output(), "");
  EXPECT_EQ(h.backend.Bells(), 1);
  bool shown = false;
  for (int r = 1; r <= 25; ++r) shown = shown || h.RowHas(r, "Printer Not Responding");
  EXPECT_TRUE(shown);
}

TEST(HelpViewer, APrinterThatStopsPartWayIsReportedToo) {
  HelpScreen h;
  h.WriteHelp(ScopeFile());
  // The test line takes 14 of the 100 characters, leaving 86 for the print-out. Date, time, title
  // and the six CRs use 12 + 10 + 40 + 6 = 68, so the printer stops among the blanks before the
  // first topic line.
  h.printer.FailAfter(100);  // takes the test line, then fails inside the print-out
  h.backend.Type("n");
  h.ShowOpen("Scope");  // the printer message is open
  EXPECT_EQ(h.printer.Output().size(), 100u);
  EXPECT_EQ(h.backend.Bells(), 1);
  bool shown = false;
  for (int r = 1; r <= 25; ++r) shown = shown || h.RowHas(r, "Printer Not Responding");
  EXPECT_TRUE(shown);
}

TEST(PrinterCheck, AReadyPrinterTakesTheTestLine) {
  HelpScreen h;
  // Starts at 0 so that the -1, which means the printer is ready, can only come from the call.
  std::int16_t ready = 0;
  dialogma::PrinterCheck(h.con, ready);
  EXPECT_EQ(ready, -1);
  EXPECT_EQ(h.printer.Output(), std::string(13, ' ') + "\r");
  EXPECT_EQ(h.backend.Bells(), 0);
}

TEST(PrinterCheck, ASilentPrinterGivesToneAndMessage) {
  HelpScreen h;
  // Five characters are fewer than the 14 of the test line, so the check fails before the line is
  // complete.
  h.printer.FailAfter(5);
  std::int16_t ready = -1;
  EXPECT_THROW(dialogma::PrinterCheck(h.con, ready), ScriptEnded);
  EXPECT_EQ(h.backend.Bells(), 1);
  bool shown = false;
  // All 25 rows are searched, so the test does not depend on where the message box is placed.
  for (int r = 1; r <= 25; ++r) shown = shown || h.RowHas(r, "Printer Not Responding");
  EXPECT_TRUE(shown);

  // A second screen is needed because the first one has used up its script with the message still
  // open. Here Enter closes the message, so PrinterCheck returns and its result can be read.
  HelpScreen closed;
  closed.printer.FailAfter(5);
  closed.backend.Key("\r");
  dialogma::PrinterCheck(closed.con, ready);
  // The variable was set to -1 above, so any other value must have been written by PrinterCheck.
  EXPECT_NE(ready, -1);
}

}  // namespace
