// Undo and redo in the whole program: the Edit menu's rows and the status line while it is open,
// the recovery file after every undo and redo, the saved state found again, and a recovery or
// New Data starting with no history.
#include <gtest/gtest.h>

#include "ostrelan/recovery.h"
#include "shell_fixture.h"
#include "spreadma/undo_keys.h"

namespace shell_test {
namespace {

const std::string kCtrlZ(1, '\x1a');
const std::string kCtrlY(1, '\x19');

class Undo : public ShellRun {};

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// While the Edit menu is open the status line names the next undo and redo; closed, the line
// is as it was.
TEST_F(Undo, EditMenuNamesWhatUndoAndRedoWouldDo) {
  LeaveIntroduction();
  input.Type(".2").Ext(console::scan::kDown).Type(".3\r").Key(kCtrlZ);
  input.Key(kEsc).Alt('e');
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trim(Row(25)), "Undo: entry in row 1, p   Redo: entry in row 2, p");
  EXPECT_NE(ScreenText().find("Undo      Ctrl+Z"), std::string::npos);
}

TEST_F(Undo, EditMenuClosedGivesTheStatusLineBack) {
  LeaveIntroduction();
  input.Key(kEsc).Alt('e').Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trim(Row(25)), "F1=KeyChart   Arrows=MoveCursor   NumberKeys=AddDatum   Alt=Menu");
}

// Edit > Undo and Edit > Redo, chosen by their hot letters; the recovery file follows each.
TEST_F(Undo, EditMenuRowsUndoAndRedoAndTheRecoveryFileFollows) {
  LeaveIntroduction();
  input.Type(".2").Ext(console::scan::kDown).Type(".3\r");
  input.Key(kEsc).Alt('e').Type("u");  // Undo: row 2's entry
  EXPECT_FALSE(Run());
  ASSERT_TRUE(Exists(ostrelan::kRecoveryFileName));
  spreadma::TableData kept;
  ASSERT_TRUE(spreadma::LoadTableFile(ostrelan::kRecoveryFileName, kept).ok());
  EXPECT_FLOAT_EQ(kept.values[1][spreadma::kP], 0.2f);
  EXPECT_EQ(kept.values[2][spreadma::kP], spreadma::BlankValue);
  EXPECT_EQ(Shared().DataSaved, 0);
}

// Undoing every step of a fresh table gives the table it started with: saved, and no
// recovery file; Ctrl+Y brings both back.
TEST_F(Undo, BackToTheStartIsSavedAndTheRecoveryFileGoes) {
  LeaveIntroduction();
  input.Type(".2\r").Key(kCtrlZ);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 1);
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
  EXPECT_EQ(Trim(Row(25)), "Undone: entry in row 1, p");
}

TEST_F(Undo, RedoBringsTheRecoveryFileBack) {
  LeaveIntroduction();
  input.Type(".2\r").Key(kCtrlZ).Key(kCtrlY);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_FLOAT_EQ(FirstP(ostrelan::kRecoveryFileName), 0.2f);
}

// The data loaded from a recovery file is where the history starts: nothing to undo, and it
// stays unsaved.
TEST_F(Undo, AfterARecoveryTheHistoryStartsEmpty) {
  WriteStudyFile(ostrelan::kRecoveryFileName, 0.04f);
  LeaveIntroduction();
  input.Type("y");  // load the unsaved data
  input.Key(kCtrlZ);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trim(Row(25)), std::string(spreadma::kNothingToUndo));
  EXPECT_EQ(shell->Table().Model().history().UndoCount(), 0u);
  EXPECT_FLOAT_EQ(FirstP(ostrelan::kRecoveryFileName), 0.04f);
}

// Ctrl+Z in an open menu or in a dialog's field is not the table's: nothing is undone there.
TEST_F(Undo, UndoKeysDoNothingInAnOpenMenuOrADialog) {
  LeaveIntroduction();
  input.Type(".2\r").Key(kEsc).Alt('e').Key(kCtrlZ).Key(kCtrlY).Key(kEsc);
  input.Key(kEsc).Alt('e').Type("w").Key(kCtrlZ).Key(kEsc);  // Column Width's dialog
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(shell->Table().Model().values()[1][spreadma::kP], 0.2f);
  EXPECT_EQ(shell->Table().Model().history().UndoCount(), 1u);
  EXPECT_EQ(Shared().DataSaved, 0);
}

// Recovered data is unsaved data: undoing back to it keeps it unsaved and in the recovery file.
TEST_F(Undo, UndoingBackToRecoveredDataKeepsItUnsaved) {
  WriteStudyFile(ostrelan::kRecoveryFileName, 0.04f);
  LeaveIntroduction();
  input.Type("y");
  input.Type(".3\r").Key(kCtrlZ);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trim(Row(25)), "Undone: entry in row 1, p");
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_FLOAT_EQ(FirstP(ostrelan::kRecoveryFileName), 0.04f);
}

TEST_F(Undo, NewDataClearsTheHistory) {
  LeaveIntroduction();
  input.Type(".2\r").Key(kEsc).Alt('f').Type("n").Type("y").Key(kCtrlZ);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trim(Row(25)), std::string(spreadma::kNothingToUndo));
}

}  // namespace
}  // namespace shell_test
