// Start-up, the idle bar, the dispatch and Exit.
#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace shell_test {
namespace {

TEST_F(ShellRun, StartUpWithoutARecoveryFileAsksNothingAndIdlesAtTheBar) {
  ToIdleBar();
  // False is the expected end here: the script ran out while the shell was still waiting for keys,
  // and the screen stays as it was for the checks below.
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(1, 1, 60), "   File  Edit  Statistics  Tools                   Help     ");
  // Column 4 is the F of File, after the three leading spaces.
  EXPECT_EQ(con.screen().At(1, 4).attr, 112);
  EXPECT_EQ(con.scheme().NormalColor, 31) << "colour scheme for a colour display";
  EXPECT_EQ(Shared().TableCommand, 0);
  EXPECT_EQ(Shared().DataSaved, 1);
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
}

TEST_F(ShellRun, AMonochromeDisplayGetsTheMonochromeScheme) {
  // Set before Run, which builds the shell.
  input.SetColours(false);
  ToIdleBar();
  Run();
  EXPECT_EQ(con.scheme().NormalColor, 7);
  EXPECT_EQ(con.scheme().HighlightColor, 112);
  EXPECT_EQ(con.scheme().MousePointerColor, -2);
}

TEST_F(ShellRun, ExitWithNoUnsavedDataEndsAtOnceWithTheScreenCleared) {
  ToIdleBar();
  // The f opens the File list from the idle bar and x picks Exit in it. Run then returns true,
  // which it does only when the shell ends by itself.
  input.Type("fx");
  EXPECT_TRUE(Run());
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(con.screen().At(12, 40).attr, 15);
}

TEST_F(ShellRun, ExitWithUnsavedDataAsksAndNoKeepsItRunningWithTheHint) {
  LeaveIntroduction();
  TypeEntry(".05");
  // Alt+F is needed because the entry leaves the keys with the table, where a plain f would not
  // open the list. The n answers the question about unsaved data.
  input.Alt('f').Type("x").Type("n");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_NE(ScreenText().find("Select <FILE> and <SAVE> or <SAVE AS> to save data"),
            std::string::npos);
  EXPECT_TRUE(Exists(ostrelan::kRecoveryFileName));
}

TEST_F(ShellRun, ExitWithUnsavedDataAnsweredYesEndsAndRemovesTheRecoveryFile) {
  LeaveIntroduction();
  TypeEntry(".05");
  input.Alt('f').Type("x").Type("y");
  EXPECT_TRUE(Run());
  // The entry is unsaved data, as in the test above where its recovery file stays after No; Yes
  // gives the data up, and the file goes with it.
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
}

TEST_F(ShellRun, EscapeAtTheIdleBarReturnsToTheTable) {
  ToIdleBar();
  // A fourth Escape, after the three of ToIdleBar. The 7 has no Enter after it, so the entry is
  // still open when the script ends.
  input.Key(kEsc).Type("7");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(3, 19, 20), "7 ") << "the 7 started a cell entry in the table";
}

TEST_F(ShellRun, AListLeftWithEscapeDispatchesNothing) {
  ToIdleBar();
  input.Type("f").Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().TableCommand, 0);
  EXPECT_EQ(Shared().DataFileName, "");
}

TEST_F(ShellRun, F10AtTheIdleBarThenEnterOpensFile) {
  ToIdleBar();
  input.Ext(console::scan::kF10).Key("\r");
  EXPECT_FALSE(Run());
  // Row 3 is the first choice inside the list's frame, so seeing it proves that Enter opened the
  // list.
  EXPECT_EQ(Row(3, 2, 19), "│ New Data       │");
}

// Help > Methodology: "Method1", and when it is closed "Method2".
void ChooseMethodology(console::HeadlessBackend& input) {
  // This only queues keys, to be read when Run starts. The five Downs depend on the order of the
  // rows in the Help list, so a row put in above Methodology changes the count.
  input.Type("h");
  for (int i = 0; i < 5; ++i) input.Ext(console::scan::kDown);
  input.Key("\r");
}

TEST_F(ShellRun, MethodologyShowsItsFirstTopic) {
  ToIdleBar();
  ChooseMethodology(input);
  EXPECT_FALSE(Run());
  EXPECT_NE(ScreenText().find("Method: converting one study"), std::string::npos);
}

TEST_F(ShellRun, MethodologyShowsItsSecondTopicWhenTheFirstIsClosed) {
  ToIdleBar();
  ChooseMethodology(input);
  // Closing the first topic is what brings up the second; the script ends there, with the second
  // still on the screen.
  input.Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_NE(ScreenText().find("Method: combining the studies"), std::string::npos);
}

}  // namespace
}  // namespace shell_test
