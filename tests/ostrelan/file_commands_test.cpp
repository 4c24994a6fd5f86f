// The File commands and the recovery file: written after every entry, removed after a save,
// after New Data and at Exit, offered at start-up, kept when it cannot be loaded, locked.
#include <gtest/gtest.h>

#include <csignal>

#include "shell_fixture.h"

namespace shell_test {
namespace {

// Plays whole sessions of the shell: a test prepares files, queues its keys on input and calls
// Run, then checks the shared variables, the files and the screen. Run gives false when the keys
// ran out while the shell was waiting, and true when the shell ended through Exit, so a question
// left unanswered is still on the screen to be read. DataSaved, the table and the recovery file
// have to agree: unsaved data has a copy in the recovery file, and a save or New Data clears both.
// File names are relative, so test and shell must share the current directory.
const std::string kRecovery = ostrelan::kRecoveryFileName;

TEST_F(ShellRun, AnAcceptedEntryIsInTheRecoveryFileBeforeTheNextKey) {
  LeaveIntroduction();
  TypeEntry(".05");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  // No key follows the entry, so the file can only come from accepting the entry itself. The
  // assertion stops the test before FirstP would read a missing file.
  ASSERT_TRUE(Exists(kRecovery));
  EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f);
}

TEST_F(ShellRun, SaveAsWritesTheStudyMakesTheBackupAndRemovesTheRecoveryFile) {
  LeaveIntroduction();
  TypeEntry(".05");
  // The name is typed without an extension; the dialog adds ".OL".
  input.Alt('f').Type("a").Type("STUDY\r").Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataFileName, "STUDY.OL");
  EXPECT_EQ(Shared().DataSaved, 1);
  EXPECT_FLOAT_EQ(FirstP("STUDY.OL"), 0.05f);
  // There was no older version to keep, so the backup is a copy of the new file. When a file is
  // overwritten, the backup holds the old contents instead.
  EXPECT_EQ(Contents("STUDY.O~"), Contents("STUDY.OL")) << "a first save with backup";
  EXPECT_FALSE(Exists(kRecovery));
}

TEST_F(ShellRun, SaveAsOverAnExistingFileAsksAndNoLeavesItAndTheNameAlone) {
  WriteStudyFile("OLD.OL", 0.25f);
  LeaveIntroduction();
  TypeEntry(".05");
  input.Alt('f').Type("a").Type("OLD\r").Type("n");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP("OLD.OL"), 0.25f);
  // The name must change only once the save goes through. If it changed when the dialog closed,
  // the next plain Save would replace the file the user had just refused to overwrite.
  EXPECT_EQ(Shared().DataFileName, "") << "a later Save must not write over OLD.OL";
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_TRUE(Exists(kRecovery));
}

TEST_F(ShellRun, SaveAsOverAnExistingFileAnsweredYesKeepsTheOldVersionAsBackup) {
  WriteStudyFile("OLD.OL", 0.25f);
  LeaveIntroduction();
  TypeEntry(".05");
  input.Alt('f').Type("a").Type("OLD\r").Type("y");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP("OLD.OL"), 0.05f);
  // .25 is the value from before the save and .05 the new one: the old file has to be set aside
  // before the new contents take its name.
  EXPECT_FLOAT_EQ(FirstP("OLD.O~"), 0.25f);
}

TEST_F(ShellRun, SaveAsWithTheNameFieldEmptiedKeepsTheTablesName) {
  WriteStudyFile("OLD.OL", 0.25f);
  LeaveIntroduction();
  input.Alt('f').Type("o").Type("OLD\r");  // open OLD.OL: the table now has that name
  TypeEntry(".05");
  // One Delete for each letter of OLD, which leaves no name in front of the extension.
  const std::string del = console::ExtendedKey(console::scan::kDelete);
  input.Alt('f').Type("a").Key(del).Key(del).Key(del).Key("\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataFileName, "OLD.OL") << "an empty name chooses nothing";
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_FLOAT_EQ(FirstP("OLD.OL"), 0.25f);
}

TEST_F(ShellRun, ACancelledSaveLeavesTheDataUnsaved) {
  LeaveIntroduction();
  TypeEntry(".05");
  // Save without a name asks for one; Escape on the offered ".OL" cancels the dialog.
  input.Alt('f').Type("s").Key(kEsc);
  // The last keys choose Exit, and its question is left unanswered. That the question appears at
  // all shows that the cancelled save did not mark the data as saved.
  input.Key(kEsc).Key(kEsc).Type("fx");  // back at the idle bar; Exit now asks
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_NE(ScreenText().find("OK to lose changes to data?"), std::string::npos);
  EXPECT_TRUE(Exists(kRecovery));
}

TEST_F(ShellRun, ASaveThatFailsLeavesTheDataUnsavedAndTheRecoveryFile) {
  // A directory that already has the name makes the write fail, since it cannot be opened as a
  // file for writing.
  std::filesystem::create_directory("DIR.OL");
  LeaveIntroduction();
  TypeEntry(".05");
  input.Alt('f').Type("a").Type("DIR\r").Key("\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  ASSERT_TRUE(Exists(kRecovery));
  EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f);
}

TEST_F(ShellRun, SaveOfANamedTableSavesAtOnce) {
  WriteStudyFile("A.OL", 0.25f);
  LeaveIntroduction();
  input.Alt('f').Type("o").Type("A\r");
  TypeEntry(".125");
  // The table got its name from Open, so Save needs no dialog and no name is typed here.
  input.Alt('f').Type("s").Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP("A.OL"), 0.125f);
  EXPECT_FALSE(Exists("A.O~")) << "Save of a named table makes no backup";
  EXPECT_EQ(Shared().DataSaved, 1);
  EXPECT_FALSE(Exists(kRecovery));
}

TEST_F(ShellRun, AnEntryRightAfterOpenDataIsUnsaved) {
  WriteStudyFile("A.OL", 0.25f);
  LeaveIntroduction();
  input.Alt('f').Type("o").Type("A\r");  // the user works on in the table the load opened
  // The load marks the data as saved; this entry, made without returning to the menu first, must
  // take that mark away again.
  TypeEntry(".125");
  input.Alt('f').Type("x");  // Exit must ask
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_NE(ScreenText().find("OK to lose changes to data?"), std::string::npos);
  EXPECT_TRUE(Exists(kRecovery));
}

TEST_F(ShellRun, OpenDataOfAMissingFileSaysSoAndLoadsNothing) {
  LeaveIntroduction();
  input.Alt('f').Type("o").Type("NOPE\r");
  EXPECT_FALSE(Run());
  EXPECT_NE(ScreenText().find("NOPE.OL"), std::string::npos);
  EXPECT_NE(ScreenText().find("Cannot Be Opened"), std::string::npos);
}

TEST_F(ShellRun, OpenDataOfAMissingFileLeavesTheTableItsName) {
  WriteStudyFile("A.OL", 0.25f);
  LeaveIntroduction();
  input.Alt('f').Type("o").Type("A\r").Key(kEsc);
  // The last Enter closes the message. A.OL has to remain the name, or a later Save would go to
  // NOPE.OL.
  input.Alt('f').Type("o").Type("NOPE\r").Key("\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataFileName, "A.OL");
}

TEST_F(ShellRun, OpenDataOfADamagedFileChangesNothing) {
  { std::ofstream("BAD.OL") << "this is not a table\r\n"; }
  LeaveIntroduction();
  TypeEntry(".05");
  // The first "y" agrees to lose the unsaved entry, a question that does not come up when the data
  // is saved. Even after that yes, the old table must stay until the new file has loaded, so .05
  // and its recovery file are still there.
  input.Alt('f').Type("o").Type("y").Type("BAD\r").Key("\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataSaved, 0);
  EXPECT_FLOAT_EQ(shell->Table().Model().values()[1][spreadma::kP], 0.05f);
  EXPECT_TRUE(Exists(kRecovery));
}

TEST_F(ShellRun, NewDataRemovesTheRecoveryFile) {
  LeaveIntroduction();
  TypeEntry(".05");
  input.Alt('f').Type("n").Type("y");
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Exists(kRecovery));
  // An empty table has nothing to lose, so it counts as saved.
  EXPECT_EQ(Shared().DataSaved, 1);
}

TEST_F(ShellRun, RecoveredDataIsBackUnsavedAndStaysInTheRecoveryFile) {
  WriteStudyFile(kRecovery, 0.05f);
  LeaveIntroduction();
  input.Type("y").Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(shell->Table().Model().values()[1][spreadma::kP], 0.05f);
  EXPECT_EQ(Shared().DataSaved, 0);
  // The recovery file's name must not become the table's name: with none set, Save asks for one.
  EXPECT_EQ(Shared().DataFileName, "");
  EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f) << "kept until the data is saved";
}

TEST_F(ShellRun, AnEntryBeforeTheFirstReturnToTheBarIsNotOfferedBackToItself) {
  input.Key(kEsc);
  TypeEntry(".05");
  // This is the first return to the menu bar, the moment when a recovery file is offered. The one
  // found now was written by this session's own entry, so no offer may appear.
  input.Alt('f').Key(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_EQ(ScreenText().find("Unsaved Data Found"), std::string::npos);
  EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f);
}

TEST_F(ShellRun, RecoveryDeclinedDeletesTheFile) {
  WriteStudyFile(kRecovery, 0.05f);
  LeaveIntroduction();
  // Declining takes two answers because it deletes the only copy of the data.
  input.Type("n").Type("y");  // No, and yes, for good
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Exists(kRecovery));
  EXPECT_EQ(Shared().DataSaved, 1);
}

TEST_F(ShellRun, EntriesBeforeTheOfferNeverOverwriteTheFileOffered) {
  WriteStudyFile(kRecovery, 0.05f);
  input.Key(kEsc);
  // A recovery file from an earlier session is waiting, so this entry is not written to it: the
  // file must still hold .05, not .5.
  TypeEntry(".5");
  input.Key(kEsc);  // the offer comes now
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f);
  EXPECT_NE(ScreenText().find("Unsaved Data Found"), std::string::npos);
}

TEST_F(ShellRun, StudiesTypedBeforeTheOfferAreReplacedOnlyWithTheUsersWord) {
  struct Case {
    std::string answer;
    float p;       // study 1's p in the table afterwards
    float inFile;  // ... and in the recovery file
  };
  // Both cases type .5 and accept the offer, then answer the question about replacing what was
  // typed. "y" brings .05 into the table, "n" keeps .5, and the file holds .05 either way.
  for (const Case& c : {Case{"y", 0.05f, 0.05f}, Case{"n", 0.5f, 0.05f}}) {
    SCOPED_TRACE(c.answer);
    WriteStudyFile(kRecovery, 0.05f);
    // Each case gets its own console and shell, so neither keys nor table carry over from the one
    // before.
    console::TestClock k;
    console::HeadlessBackend in(k);
    console::MemoryPrinter pr;
    console::Console cn(in, k, pr);
    in.Key(kEsc).Type(".5\r").Key(kEsc).Type("y").Type(c.answer).Key(kEsc);
    ostrelan::ShellOptions o;
    o.shell = {"/bin/true"};
    ostrelan::Shell s(cn, o);
    try {
      s.Run();
    } catch (const console::ScriptEnded&) {
    }
    EXPECT_FLOAT_EQ(s.Table().Model().values()[1][spreadma::kP], c.p);
    EXPECT_FLOAT_EQ(FirstP(kRecovery), c.inFile);
  }
}

TEST_F(ShellRun, ARecoveryFileThatCannotBeLoadedIsReportedWithTheReason) {
  { std::ofstream(kRecovery) << "garbage\r\n"; }
  LeaveIntroduction();
  input.Type("y");
  EXPECT_FALSE(Run());
  EXPECT_NE(ScreenText().find("cannot be loaded"), std::string::npos);
  EXPECT_NE(ScreenText().find("It is kept as it is."), std::string::npos);
}

TEST_F(ShellRun, ARecoveryFileThatCannotBeLoadedIsKeptWhateverIsTypedAfter) {
  { std::ofstream(kRecovery) << "garbage\r\n"; }
  // Garbage has no first p to read, so the whole contents are compared.
  const std::string before = Contents(kRecovery);
  LeaveIntroduction();
  input.Type("y").Key("\r");
  TypeEntry(".05");
  // Exit with the loss of changes confirmed would normally remove the recovery file; this one
  // could not be loaded, so it must outlast even that.
  input.Alt('f').Type("x").Type("y");
  EXPECT_TRUE(Run());
  EXPECT_EQ(Contents(kRecovery), before);
}

TEST_F(ShellRun, ASecondProgramInTheDirectoryNeitherOffersNorTouchesTheFile) {
  WriteStudyFile(kRecovery, 0.05f);
  // Plays the other program by holding the lock. It stays in scope until after Run, so the shell
  // finds the lock taken for the whole session.
  ostrelan::RecoveryKeeper first(".");
  std::string error;
  ASSERT_TRUE(first.TakeLock(error));
  LeaveIntroduction();
  TypeEntry(".5");
  input.Alt('f').Type("x").Type("y");
  EXPECT_TRUE(Run());
  EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f) << "neither overwritten nor deleted";
}

TEST_F(ShellRun, ASecondProgramSaysSoOnTheStatusLine) {
  ostrelan::RecoveryKeeper first(".");
  std::string error;
  ASSERT_TRUE(first.TakeLock(error));
  LeaveIntroduction();
  EXPECT_FALSE(Run());
  EXPECT_NE(Row(25).find("Another Ostrelan keeps Ostrelan.~^~ here"), std::string::npos) << Row(25);
}

TEST_F(ShellRun, AHangUpOrTerminationBringsTheRecoveryFileUpToDate) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    console::TestClock c;
    console::HeadlessBackend in(c);
    console::MemoryPrinter p;
    console::Console k(in, c, p);
    // The quit event comes after the entry, so the shell has unsaved data when Run is left by
    // QuitRequested.
    in.Key(kEsc).Key(kEsc).Type(".05\r").Push(console::Event::Quit(sig));
    ostrelan::ShellOptions o;
    o.shell = {"/bin/true"};
    ostrelan::Shell s(k, o);
    int caught = 0;
    try {
      s.Run();
    } catch (const console::QuitRequested& q) {
      caught = q.signal;
    }
    ASSERT_EQ(caught, sig);
    // The entry has already written the file. Removing it proves that KeepUnsavedData writes it
    // again, from the table the shell still holds after the exception.
    std::filesystem::remove(kRecovery);
    EXPECT_TRUE(s.KeepUnsavedData());
    EXPECT_FLOAT_EQ(FirstP(kRecovery), 0.05f);
    std::filesystem::remove(kRecovery);  // the next signal starts afresh
  }
}

}  // namespace
}  // namespace shell_test
