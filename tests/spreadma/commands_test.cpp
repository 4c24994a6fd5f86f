// The shell's commands to the table: load and save (also when they fail), and the insert
// commands 204 and 205 with their dialogs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "spreadma/data/table_data.h"
#include "table_fixture.h"

namespace table_test {
namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kR;
using spreadma::kT;
using spreadma::kX2;
namespace command = spreadma::command;

class Commands : public TableTest {
 public:
  std::string Path(const std::string& name) { return dir_.File(name); }

  // A table with t = 2.5 typed in study 1, left with Escape.
  void TypeAStudy() {
    be.Ext(scan::kRight).Ext(scan::kRight).Type("2.5").Key("\r").Key("\x1b");
    ASSERT_TRUE(Run());
  }

 private:
  test_common::TempDir dir_{"table"};
};

TEST_F(Commands, SaveThenLoadKeepsTheTableAndSetsMaxRows) {
  shared.MaxRows = 200;
  TypeAStudy();
  shared.DataFileName = Path("study.ol");
  shared.TableCommand = command::kSave;
  shared.TableState = 1;
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  ASSERT_TRUE(std::filesystem::exists(shared.DataFileName));

  spreadma::DataTable other(con);
  spreadma::SharedVariables s2;
  s2.DataFileName = shared.DataFileName;
  s2.TableCommand = command::kLoad;
  s2.TableState = 0;
  be.Key("\x1b");
  other.TableEntry(s2);
  EXPECT_EQ(s2.MaxRows, 200);
  EXPECT_EQ(other.Model().values()[1][kT], 2.5f);
  EXPECT_EQ(other.Model().origins()[1][kT], 1);
}

TEST_F(Commands, ASuccessfulSaveSaysSo) {
  shared.DataFileName = Path("a.ol");
  shared.TableCommand = command::kSave;
  shared.TableState = 1;  // as the shell saves: the window is drawn anew
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(std::filesystem::exists(shared.DataFileName));
  // The message stays on the status line after the window is drawn anew.
  EXPECT_NE(con.StatusText().find("File " + shared.DataFileName + " Saved"), std::string::npos)
      << con.StatusText();
}

TEST_F(Commands, AFailedLoadKeepsTheTableItsRowsAndItsName) {
  TypeAStudy();
  shared.DataFileName = Path("missing.ol");
  shared.MaxRows = 300;
  shared.TableCommand = command::kLoad;
  shared.TableState = 0;
  be.Key("\r").Key("\x1b");  // closes the "Info" box, then leaves the table
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kT), 2.5f);
  EXPECT_EQ(shared.MaxRows, 100);
  EXPECT_EQ(shared.DataFileName, "");
  EXPECT_EQ(table.Model().MaxRows(), 100);
  EXPECT_GE(be.Bells(), 1);
}

TEST_F(Commands, AFailedSaveMarksTheDataUnsavedAndSaysWhy) {
  TypeAStudy();
  for (const std::string& name : {Path("no-such-dir/x.ol"), Path("")}) {
    SCOPED_TRACE(name);
    shared.DataFileName = name;
    shared.DataSaved = 1;
    shared.TableCommand = command::kSave;
    shared.TableState = 2;
    be.Key("\r");
    EXPECT_FALSE(Run());  // the table waits after the box
    EXPECT_EQ(shared.DataSaved, 0);
    EXPECT_EQ(con.StatusText().find("Saved"), std::string::npos);
  }
}

TEST_F(Commands, SaveWithNoNameDoesNothing) {
  shared.TableCommand = command::kSave;
  shared.DataSaved = 1;
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(shared.DataSaved, 1);
}

TEST_F(Commands, InsertTUnpairedPutsTAndNIntoTheRow) {
  shared.TableCommand = command::kInsertT;
  // "PairedBox" (UnPaired chosen), "MeanBox" 10 2 / 8 2, "NBox" 10 and 10.
  be.Key("\r").Type("10\t2\t8\t2\r").Type("10\t10\r").Ext(scan::kDown).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_NEAR(Value(1, kT), 2.236068f, 1e-6);
  EXPECT_EQ(Origin(1, kT), 2);
  EXPECT_EQ(Value(1, kN), 20.0f);
  EXPECT_EQ(Origin(1, kN), 0);
  EXPECT_NEAR(Value(1, kR), 2.236068 / std::sqrt(2.236068 * 2.236068 + 18), 1e-5);
  EXPECT_EQ(View().cursor_column, kT);
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(Text(5, 28, 35), "   2.236");
  EXPECT_EQ(Attr(5, 35), con.scheme().Origin2Color);
}

TEST_F(Commands, InsertTPairedAndHelp) {
  shared.TableCommand = command::kInsertT;
  // Up to "Paired"; Md -1.5, Sd 2, Np 17: t = -3, N = 18.
  be.Ext(scan::kUp).Key("\r").Type("-1.5\t2\t17\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_FLOAT_EQ(Value(1, kT), -3.0f);
  EXPECT_EQ(Value(1, kN), 18.0f);
  EXPECT_EQ(Origin(1, kT), 2);
}

TEST_F(Commands, HelpInThePairedBoxShowsTheBoxAgain) {
  shared.TableCommand = command::kInsertT;
  // Tab to "< Help >", Enter: the help; Escape closes it and the box is there again. Then
  // Enter (UnPaired), the means, the sizes.
  be.Type("\t\t\t\r").Key("\x1b").Key("\r").Type("10\t2\t8\t2\r").Type("10\t10\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_NEAR(Value(1, kT), 2.236068f, 1e-6);
}

TEST_F(Commands, CancelledOrRefusedInsertsChangeNothing) {
  const char* scripts[] = {"\x1b", "\r\x1b", "\r10\t2\t8\t2\r2\t10\r\r"};
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    spreadma::DataTable fresh(con);
    shared = spreadma::SharedVariables{};
    shared.TableCommand = command::kInsertT;
    be.Type(keys).Key("\x1b");
    fresh.TableEntry(shared);
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(fresh.Model().values()[1][c], BlankValue) << c;
    EXPECT_EQ(shared.DataSaved, 1);
  }
}

TEST_F(Commands, InsertChiSquareFromCounts) {
  shared.TableCommand = command::kInsertChiSquare;
  be.Type("30\t20\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_FLOAT_EQ(Value(1, kX2), 10.0f);
  EXPECT_EQ(Origin(1, kX2), 2);
  EXPECT_NEAR(Value(1, spreadma::kZ), std::sqrt(10.0f), 1e-5);
  EXPECT_EQ(View().cursor_column, kX2);
}

TEST_F(Commands, CommandsThatStandForKeys) {
  auto& values = table.Model().values();
  values[1][kN] = 22;
  values[1][spreadma::kZ] = 2;
  shared.TableState = 1;
  shared.TableCommand = command::kMetaAnalyze;
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(shared.TableCommand, 0);
  EXPECT_FLOAT_EQ(table.Model().results()[2][spreadma::kZ], 1.0f);
}

}  // namespace
}  // namespace table_test
