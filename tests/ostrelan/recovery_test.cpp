// The recovery keeper: the text it writes is the data file's, its lock, what it may touch.
#include "ostrelan/recovery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell_fixture.h"
#include "spreadma/data/table_file.h"

namespace shell_test {
namespace {

using ostrelan::RecoveryKeeper;
using ostrelan::RecoveryText;

// One RecoveryText is asked three times while the table changes under it, and each answer must
// equal the text TableFileText makes afresh, so a row left over from an earlier call would show as
// a difference.
TEST(RecoveryText, IsTheDataFileTextAlsoAfterRowsChange) {
  spreadma::TableData data = spreadma::TableData::Fresh(20);
  RecoveryText text;
  EXPECT_EQ(text.Text(data), spreadma::TableFileText(data));
  data.values[3][2] = 0.125f;
  data.origins[3][2] = 1;
  data.values[7][1] = -2.5e-9f;
  data.origins[7][8] = 2;
  // Infinity and NaN can be checked here because whole texts are compared; as floats, a NaN would
  // not even equal itself.
  data.values[9][4] = std::numeric_limits<float>::infinity();
  data.values[9][5] = std::nanf("");
  data.origins[9][6] = -300;
  data.results[1][3] = 1.75f;
  EXPECT_EQ(text.Text(data), spreadma::TableFileText(data));
  data.values[3][2] = spreadma::BlankValue;
  // Row 3, just blanked, lies below the cut at 11 while edited row 9 stays too, so this compares
  // changed rows and a shorter table at once. Values and origins are cut together to stay equally
  // long.
  data.values.resize(11);
  data.origins.resize(11);
  EXPECT_EQ(text.Text(data), spreadma::TableFileText(data)) << "fewer rows";
}

class Keeper : public ShellRun {};

TEST_F(Keeper, WritesAsideAndRenamesLeavingNoTemporaryFile) {
  RecoveryKeeper keeper(".");
  std::string error;
  ASSERT_TRUE(keeper.TakeLock(error));
  spreadma::TableData data = spreadma::TableData::Fresh(15);
  data.values[1][1] = 0.05f;
  ASSERT_TRUE(keeper.Changed(data, error)) << error;
  EXPECT_FLOAT_EQ(FirstP(ostrelan::kRecoveryFileName), 0.05f);
  int files = 0;
  // The fixture made this directory for the one test, so a name with ".tmp" in it could only come
  // from the write above.
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().find(".tmp") != std::string::npos) ++files;
  EXPECT_EQ(files, 0);
  keeper.Clean();
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
}

TEST_F(Keeper, OneKeeperPerDirectoryAndTheLockIsFreeAgainWhenItEnds) {
  std::string error;
  {
    // The inner block ends both keepers before the third asks for the lock; without it the first
    // would still hold it.
    RecoveryKeeper first(".");
    ASSERT_TRUE(first.TakeLock(error));
    RecoveryKeeper second(".");
    EXPECT_FALSE(second.TakeLock(error));
    EXPECT_EQ(error, "") << "held by another program, not a failure";
    spreadma::TableData data = spreadma::TableData::Fresh(15);
    // A keeper without the lock reports success although it writes nothing, so the missing file is
    // the only sign.
    EXPECT_TRUE(second.Changed(data, error));
    EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName)) << "the second writes nothing";
  }
  RecoveryKeeper third(".");
  EXPECT_TRUE(third.TakeLock(error));
}

TEST_F(Keeper, HeldWritesWaitUntilReleasedAndSuspendedOnesNeverHappen) {
  RecoveryKeeper keeper(".");
  std::string error;
  ASSERT_TRUE(keeper.TakeLock(error));
  spreadma::TableData data = spreadma::TableData::Fresh(15);
  keeper.HoldWrites(true);
  keeper.Changed(data, error);
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
  keeper.HoldWrites(false);
  // The change made during the hold is written by this Flush, which is given the table again.
  EXPECT_TRUE(keeper.Flush(data, error));
  EXPECT_TRUE(Exists(ostrelan::kRecoveryFileName));
  // Suspend comes once the file exists, so that Clean has something it must leave alone.
  keeper.Suspend();
  keeper.Clean();
  EXPECT_TRUE(Exists(ostrelan::kRecoveryFileName)) << "a suspended keeper deletes nothing";
}

TEST_F(Keeper, AFailedWriteSaysWhy) {
  std::filesystem::create_directory("sub");
  // Only "sub" was made, so the keeper's directory does not exist. Unlike a lock held elsewhere,
  // which leaves the error empty, this failure must give a reason.
  RecoveryKeeper keeper("sub/missing");
  std::string error;
  EXPECT_FALSE(keeper.TakeLock(error));
  EXPECT_NE(error, "");
  spreadma::TableData data = spreadma::TableData::Fresh(15);
  EXPECT_FALSE(RecoveryKeeper::WriteFile(data, "sub/missing/x", error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace shell_test
