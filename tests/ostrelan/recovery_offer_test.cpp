// The offer of unsaved data at start: only an explicit No, confirmed, deletes a recovery file;
// Escape, Cancel and an unconfirmed No keep it, and the run then keeps its own unsaved data in a
// second file, offered in turn at the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell_fixture.h"

namespace {

using shell_test::kEsc;
using shell_test::ShellRun;

const std::string kFirst = ostrelan::RecoveryFileName(0);
const std::string kSecond = ostrelan::RecoveryFileName(1);

TEST(RecoveryFileName, TheFirstIsTheKnownOneTheOthersAreNumbered) {
  EXPECT_EQ(ostrelan::RecoveryFileName(0), "Ostrelan.~^~");
  EXPECT_EQ(ostrelan::RecoveryFileName(1), "Ostrelan-2.~^~");
  EXPECT_EQ(ostrelan::RecoveryFileName(8), "Ostrelan-9.~^~");
}

TEST_F(ShellRun, AnswersThatKeepTheOfferedFile) {
  const struct {
    const char* what;
    std::string keys;
  } cases[] = {
      {"Escape", kEsc},
      {"No, then No at the confirmation", "nn"},
      {"No, then Escape at the confirmation", "n" + kEsc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(kSecond.c_str());
    WriteStudyFile(kFirst, 0.05f);
    LeaveIntroduction();
    input.Type(c.keys);
    EXPECT_FALSE(Run());
    EXPECT_FLOAT_EQ(FirstP(kFirst), 0.05f) << "kept as it was";
    EXPECT_NE(Row(25).find("kept for the next start; this run's goes to Ostrelan-2.~^~"),
              std::string::npos)
        << Row(25);
    EXPECT_FALSE(Exists(kSecond)) << "nothing unsaved yet";
  }
  // This run's own work goes into the second file.
  LeaveIntroduction();
  input.Key(kEsc);
  TypeEntry(".25");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP(kFirst), 0.05f);
  EXPECT_FLOAT_EQ(FirstP(kSecond), 0.25f) << "this run's data, in a file of its own";
}

TEST_F(ShellRun, TheNextStartOffersEachFileInTurn) {
  WriteStudyFile(kFirst, 0.05f);
  WriteStudyFile(kSecond, 0.25f);
  // Escape keeps the first; Yes loads the second, which stays this run's file.
  LeaveIntroduction();
  input.Key(kEsc).Type("y");
  TypeEntry(".5");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP(kFirst), 0.05f);
  EXPECT_FLOAT_EQ(FirstP(kSecond), 0.5f);
  EXPECT_EQ(Shared().DataSaved, 0);
}

TEST_F(ShellRun, NoConfirmedDeletesOnlyThatFile) {
  WriteStudyFile(kFirst, 0.05f);
  WriteStudyFile(kSecond, 0.25f);
  LeaveIntroduction();
  input.Type("ny").Key(kEsc);  // the first deleted for good, the second kept
  TypeEntry(".5");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP(kSecond), 0.25f);
  EXPECT_FLOAT_EQ(FirstP(kFirst), 0.5f) << "the freed first file is this run's";
}

TEST_F(ShellRun, StaleTemporariesOfTheRecoveryFileAreRemoved) {
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  int status = 0;
  waitpid(dead, &status, 0);
  const std::string stale = kFirst + ".tmp" + std::to_string(dead);
  const std::string running = kFirst + ".tmp" + std::to_string(getppid());
  const std::string notOurs = kFirst + ".tmpx1";
  for (const std::string& n : {stale, running, notOurs}) WriteStudyFile(n, 0.05f);
  LeaveIntroduction();
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(running)) << "a running program's";
  EXPECT_TRUE(Exists(notOurs));
}

}  // namespace
