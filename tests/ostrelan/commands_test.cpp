// Column Width, Buc, Print Window, DOS Visit and ReDraw Screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "shell_fixture.h"

namespace shell_test {
namespace {

struct WidthCase {
  std::string typed;  // "" cancels the box
  int width;          // while the refusal is shown the width is still the one before
  bool refused;
};

// Adds the parameter to the ShellRun fixture, so each width gets a fresh shell and its own
// scripted input.
class ColumnWidth : public ShellRun, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ColumnWidth, TakesTenToSeventyFourAndRefusesMoreNamingTheRange) {
  const WidthCase& c = GetParam();
  ToIdleBar();
  // The e opens the menu, four Downs reach Column Width and Enter chooses it. The whole script has
  // to be queued before Run plays it.
  input.Type("e");
  for (int i = 0; i < 4; ++i) input.Ext(console::scan::kDown);
  input.Key("\r");
  if (c.typed.empty()) {
    input.Key(kEsc);
  } else {
    input.Type(c.typed + "\r");
  }
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().ColumnWidth, c.width);
  // Checked both ways: the message must appear for a refused width and must be absent for an
  // accepted one.
  EXPECT_EQ(ScreenText().find("Column Width must be 10 to 74") != std::string::npos, c.refused);
}

// The fraction is cut off, not rounded (12.9 gives 12), and a width below the range is raised to
// 10. One above 74 is refused and leaves the 9 from before. Cancelling the box does not keep that
// 9 but gives 10.
INSTANTIATE_TEST_SUITE_P(Typed, ColumnWidth,
                         ::testing::Values(WidthCase{"12.9", 12, false}, WidthCase{"5", 10, false},
                                           WidthCase{"74", 74, false}, WidthCase{"75", 9, true},
                                           WidthCase{"99999", 9, true}, WidthCase{"", 10, false}));

TEST_F(ShellRun, BucSoundsItsTuneAsBellsAndShowsItsBox) {
  ToIdleBar();
  input.Type("tb");
  for (int i = 0; i < 30; ++i) input.Wait(1);
  EXPECT_FALSE(Run());
  EXPECT_EQ(input.Bells(), 6) << "seven notes, one of them inaudible";
  EXPECT_NE(ScreenText().find("          Go Bucs !          "), std::string::npos);
}

TEST_F(ShellRun, PrintWindowPrintsTheDateTimeAndTheScreen) {
  ToIdleBar();
  input.Type("fw");
  EXPECT_FALSE(Run());
  const std::string& out = printer.Output();
  // Only the shape of the date and time is matched, since the clock differs on each run. The
  // carriage returns and blanks around them are matched exactly.
  const std::regex head(R"(^ {13}\r\d\d-\d\d-\d{4}\r\n\d\d:\d\d:\d\d\r\n\r\n\r{6}\r\n)");
  EXPECT_TRUE(std::regex_search(out, head)) << out.substr(0, 80);
  EXPECT_NE(out.find("Ostrelan"), std::string::npos) << "the table window's title";
  // The page must end with a form feed and a line end, so the next print starts on a new sheet.
  EXPECT_EQ(out.substr(out.size() - 3), "\f\r\n");
}

TEST_F(ShellRun, PrintWindowWithNoPrinterSaysSoAndPrintsNothing) {
  // The failure has to be set up before Run, so that not even the first byte gets through.
  printer.FailAfter(0);
  ToIdleBar();
  input.Type("fw");
  EXPECT_FALSE(Run());
  EXPECT_NE(ScreenText().find("Printer Not Responding"), std::string::npos);
  EXPECT_EQ(printer.Output(), "");
  EXPECT_EQ(input.Bells(), 1);
}

TEST_F(ShellRun, DosVisitRunsTheShellAndDrawsTheTableAgainWithTheDataUnchanged) {
  LeaveIntroduction();
  TypeEntry(".05");
  input.Alt('f').Type("d");
  ostrelan::ShellOptions options;
  // In place of an interactive shell, a command that leaves a file behind: the file proves that it
  // ran and that the program waited for it.
  options.shell = {"/bin/sh", "-c", "echo visited > visited.txt"};
  EXPECT_FALSE(Run(options));
  EXPECT_EQ(Contents("visited.txt"), "visited\n");
  // The entry is held as a float and 0.05 has no exact binary form, hence the comparison with
  // tolerance.
  EXPECT_FLOAT_EQ(shell->Table().Model().values()[1][spreadma::kP], 0.05f);
  EXPECT_NE(Row(2).find("Ostrelan"), std::string::npos) << "the window drawn again";
  // The visit must not mark the typed entry as saved.
  EXPECT_EQ(Shared().DataSaved, 0);
}

TEST_F(ShellRun, DosVisitWithAShellThatCannotStartSaysSo) {
  ToIdleBar();
  input.Type("fd").Key(kEsc);
  ostrelan::ShellOptions options;
  options.shell = {"/nonexistent/shell"};
  EXPECT_FALSE(Run(options));
  EXPECT_NE(Row(25).find("could not be started"), std::string::npos) << Row(25);
}

TEST_F(ShellRun, ReDrawScreenDrawsTheWindowAndSaysSo) {
  ToIdleBar();
  input.Type("tr").Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_NE(Row(25).find("Screen Redraw is Complete"), std::string::npos) << Row(25);
}

TEST_F(ShellRun, OpenTextShowsTheFileInTheViewer) {
  { std::ofstream("notes.txt") << "first line of the notes\nsecond line\n"; }
  // The temporary stream is already closed here, so the viewer finds the complete file.
  ToIdleBar();
  input.Type("ft").Type("notes.txt\r");
  EXPECT_FALSE(Run());
  EXPECT_NE(ScreenText().find("first line of the notes"), std::string::npos) << ScreenText();
  EXPECT_NE(Row(25).find("Use Arrows, PgUp, PgDn, Home, End Keys."), std::string::npos);
}

TEST_F(ShellRun, OpenTextOfAFileThatCannotBeOpenedSaysWhyOnTheStatusLine) {
  // A FIFO exists but is no ordinary file, and opening it for reading would wait for a writer. The
  // expected answer is error 75, "Access denied", instead of a hang.
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  ToIdleBar();
  input.Type("ft").Type("pipe\r").Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataFileName, "") << "the data's name is not touched";
  EXPECT_NE(Row(25).find(console::DosErrorText(75)), std::string::npos) << Row(25);
}

TEST(VisitShell, TheUsersShellWhenItIsAnExecutablePathElseBinSh) {
  EXPECT_EQ(ostrelan::VisitShell("/bin/sh"), std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(ostrelan::VisitShell(nullptr), std::vector<std::string>{"/bin/sh"});
  // A bare name is not searched for in PATH; it falls back to /bin/sh just as an unset or missing
  // shell does.
  EXPECT_EQ(ostrelan::VisitShell("bash"), std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(ostrelan::VisitShell("/nonexistent"), std::vector<std::string>{"/bin/sh"});
}

// The program's name in argv[0] is dropped and the rest is joined with single blanks, keeping
// order and case.
TEST(JoinArguments, TheSwitchesAnywhereInTheArguments) {
  const char* argv[] = {"ostrelan", "/nohi", "x", "/B"};
  EXPECT_EQ(ostrelan::JoinArguments(4, argv), "/nohi x /B");
}

}  // namespace
}  // namespace shell_test
