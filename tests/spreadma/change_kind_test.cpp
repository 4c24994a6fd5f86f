// The table tells its observer what each change of the study data was: a load, or an edit.
#include <gtest/gtest.h>

#include <vector>

#include "common/temp_dir.h"
#include "spreadma/data/table_file.h"
#include "table_fixture.h"

namespace table_test {
namespace {

using spreadma::DataChange;

class ChangeKind : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    table.SetChangeObserver([this](DataChange change) { changes.push_back(change); });
  }
  std::vector<DataChange> changes;
};

TEST_F(ChangeKind, ALoadIsReportedAsLoadedAndTheEditAfterItAsEdited) {
  const test_common::TempDir dir("change");
  spreadma::TableData data = spreadma::TableData::Fresh(20);
  data.values[1][spreadma::kT] = 2;
  dir.Write("a.dat", spreadma::TableFileText(data));
  shared.DataFileName = dir.File("a.dat");
  shared.TableCommand = spreadma::command::kLoad;
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(changes, std::vector<DataChange>{DataChange::kLoaded});
  EXPECT_EQ(Value(1, spreadma::kT), 2.0f);

  // The next call: an entry is an edit.
  shared.TableState = 2;
  shared.TableCommand = spreadma::command::kNone;
  be.Type(".2").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(changes, (std::vector<DataChange>{DataChange::kLoaded, DataChange::kEdited}));
}

TEST_F(ChangeKind, AFailedLoadReportsNothing) {
  const test_common::TempDir dir("change");
  shared.DataFileName = dir.File("missing.dat");
  shared.TableCommand = spreadma::command::kLoad;
  be.Key("\r").Key("\x1b");  // the box about the file, then leave
  ASSERT_TRUE(Run());
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace table_test
