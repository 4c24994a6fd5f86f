// The recovery file's companion: the labels and further columns the data file has no place for,
// written when they change, read back with the recovery file and removed with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "ostrelan/recovery.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

using ostrelan::RecoveryKeeper;

class Companion : public ShellRun {};

spreadma::TableData Labelled() {
  spreadma::TableData data = spreadma::TableData::Fresh(20);
  data.extra_names = {"year"};
  data.values[2][spreadma::kT] = 1;
  data.MutableText(2).SetLabel("Lee, K.");
  data.MutableText(2).SetExtra(0, "1999");
  data.MutableText(7).SetLabel("alone");
  return data;
}

TEST_F(Companion, ComesAndGoesWithTheRecoveryFile) {
  RecoveryKeeper keeper(".");
  std::string error;
  ASSERT_TRUE(keeper.TakeLock(error));
  spreadma::TableData data = spreadma::TableData::Fresh(15);
  data.values[1][1] = 0.05f;
  ASSERT_TRUE(keeper.Changed(data, error));
  EXPECT_FALSE(Exists(ostrelan::kRecoveryTextsName)) << "a table without texts has none";
  data = Labelled();
  ASSERT_TRUE(keeper.Changed(data, error));
  ASSERT_TRUE(Exists(ostrelan::kRecoveryTextsName));

  spreadma::TableData loaded = spreadma::TableData::Fresh(20);
  ASSERT_TRUE(keeper.RestoreTexts(loaded));
  EXPECT_EQ(loaded.extra_names, data.extra_names);
  EXPECT_EQ(loaded.LabelOf(2), "Lee, K.");
  EXPECT_EQ(loaded.TextOf(2)->Extra(0), "1999");
  EXPECT_EQ(loaded.LabelOf(7), "alone");
  EXPECT_EQ(loaded.texts.size(), loaded.values.size());

  // Only a change of the texts writes the companion again.
  const auto written = std::filesystem::last_write_time(ostrelan::kRecoveryTextsName);
  std::filesystem::last_write_time(ostrelan::kRecoveryTextsName, written - std::chrono::hours(1));
  data.values[3][spreadma::kT] = 2;
  ASSERT_TRUE(keeper.Changed(data, error));
  EXPECT_EQ(std::filesystem::last_write_time(ostrelan::kRecoveryTextsName),
            written - std::chrono::hours(1));
  data.MutableText(3).SetLabel("new");
  ASSERT_TRUE(keeper.Changed(data, error));
  ASSERT_TRUE(keeper.RestoreTexts(loaded));
  EXPECT_EQ(loaded.LabelOf(3), "new");

  keeper.Clean();
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
  EXPECT_FALSE(Exists(ostrelan::kRecoveryTextsName));
  EXPECT_FALSE(keeper.RestoreTexts(loaded));
}

TEST_F(Companion, AStaleOneIsRemovedAndADeclinedOfferTakesItToo) {
  {
    RecoveryKeeper earlier(".");
    std::string error;
    ASSERT_TRUE(earlier.TakeLock(error));
    ASSERT_TRUE(earlier.Changed(Labelled(), error));
  }
  ASSERT_TRUE(Exists(ostrelan::kRecoveryTextsName));
  {
    // A later run whose table has no texts: its first write removes the earlier companion.
    RecoveryKeeper later(".");
    std::string error;
    ASSERT_TRUE(later.TakeLock(error));
    ASSERT_TRUE(later.Changed(spreadma::TableData::Fresh(15), error));
    EXPECT_FALSE(Exists(ostrelan::kRecoveryTextsName));
    ASSERT_TRUE(later.Changed(Labelled(), error));
  }
  RecoveryKeeper declined(".");
  std::string error;
  ASSERT_TRUE(declined.TakeLock(error));
  declined.Delete();
  EXPECT_FALSE(Exists(ostrelan::kRecoveryFileName));
  EXPECT_FALSE(Exists(ostrelan::kRecoveryTextsName));
}

}  // namespace
}  // namespace shell_test
