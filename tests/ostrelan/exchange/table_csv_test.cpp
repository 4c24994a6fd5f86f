// The table's CSV files and the box of F6 on the headless console.
#include "spreadma/table_csv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/event.h"
#include "console/headless.h"
#include "spreadma/table_entry.h"

namespace {

namespace fs = std::filesystem;
using spreadma::kN;
using spreadma::kT;

// Drives the table on a console without a display: a test writes a CSV file, queues keys on be,
// calls Run or LoadTableOrCsv, and then reads the screen, the model or the file. Commands go in
// through shared, where DataFileName, TableCommand and TableState must be set before Run. When the
// queued keys are used up, the next wait throws ScriptEnded; the tests use this as proof that a
// box is open and waiting, and the screen keeps what was drawn.
class TableCsv : public ::testing::Test {
 public:
  void SetUp() override {
    con.MouseInit();
    con.scheme() = console::ColorScheme::ForDisplayKind(7);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Row(int r) { return console::Utf8FromCp437(con.screen().RowText(r)); }
  std::string Screen() {
    std::string all;
    // The line break after each row keeps a searched text from matching across two rows.
    for (int r = 1; r <= 25; ++r) all += Row(r) + "\n";
    return all;
  }
  // Runs the table; false when the script ran out while it waited.
  bool Run() {
    try {
      table.TableEntry(shared);
    } catch (const console::ScriptEnded&) {
      return false;
    }
    return true;
  }

  test_common::TempDir dir_{"tablecsv"};
  // The order of these members matters: con is built from be, clock and printer, and table from
  // con, so each must be declared after what it refers to.
  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
  spreadma::DataTable table{con};
  spreadma::SharedVariables shared;
};

TEST_F(TableCsv, RefusedEntriesAreListedInABox) {
  std::string csv = "N,t\n";
  for (int i = 0; i < 10; ++i) csv += "2,1\n";  // ten N refused ("N must be over 2")
  const std::string path = Write("ten.csv", csv);
  spreadma::TableModel model;
  bool waited = false;
  try {
    spreadma::LoadTableOrCsv(con, model, path);
  } catch (const console::ScriptEnded&) {
    waited = true;  // the box waits for a key
  }
  ASSERT_TRUE(waited);
  const std::string shown = Screen();
  EXPECT_NE(shown.find(" CSV File "), std::string::npos);
  EXPECT_NE(shown.find("10 entries or lines were refused:"), std::string::npos);
  EXPECT_NE(shown.find("line 2: column N: N must be over 2"), std::string::npos);
  EXPECT_NE(shown.find("line 9: column N: N must be over 2"), std::string::npos);
  EXPECT_EQ(shown.find("line 10: "), std::string::npos);
  EXPECT_NE(shown.find("and 2 more"), std::string::npos);
  EXPECT_EQ(model.values()[10][kN], 2.0f);  // the table was read before the box
  // A key closes the box and gives back what was under it.
  con.screen().Clear();
  con.screen().WriteTextAt("under the box", 10, 30, 7);
  const std::string before = Screen();
  // One key must be enough: if the box waited for a second, ScriptEnded would escape and fail the
  // test.
  be.Key(" ");
  spreadma::TableModel again;
  spreadma::LoadTableOrCsv(con, again, path);
  EXPECT_EQ(Screen(), before);
}

TEST_F(TableCsv, AnUnusableFileKeepsTheTableAndSaysWhereAndWhy) {
  shared.DataFileName = Write("good.csv", "N,t\n22,2\n");
  shared.TableCommand = spreadma::command::kLoad;
  shared.TableState = 0;
  // Escape leaves the table after the load, so Run returns true.
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  shared.DataFileName = Write("open.csv", "t\n1\n\"2\n");
  shared.TableCommand = spreadma::command::kLoad;
  shared.TableState = 0;
  EXPECT_FALSE(Run());  // waiting in the "Info" box
  const std::string shown = Screen();
  EXPECT_NE(shown.find("Line 3: the quote opened on this line is not closed"), std::string::npos)
      << shown;
  // The first row of open.csv has t = 1, so a partly loaded file would show 1 here, not the 2 of
  // good.csv.
  EXPECT_EQ(table.Model().values()[1][kT], 2.0f);  // the table that was open stays
}

TEST_F(TableCsv, ACsvNameOpensAndSavesCsv) {
  const std::string path = Write("s.csv", "N,t\n22,2\n");
  shared.DataFileName = path;
  shared.TableCommand = spreadma::command::kLoad;
  shared.TableState = 0;
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(table.Model().values()[1][kT], 2.0f);
  EXPECT_EQ(table.Model().origins()[1][kN], spreadma::kTyped);
  EXPECT_EQ(shared.MaxRows, 100);
  // With the loaded file gone, whatever is read below must have been written by the save.
  fs::remove(path);
  shared.TableCommand = spreadma::command::kSave;
  shared.TableState = 1;
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 10), "row,p,d,t,");
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 2), "1,");
}

TEST_F(TableCsv, F6WithoutStudiesSaysWhatCannotBeComputed) {
  // Both keys are queued before Run, and none is left for the results box.
  be.Key("\x1b").Ext(console::scan::kF6);  // Escape closes the introduction
  EXPECT_FALSE(Run());                     // waiting in the box
  EXPECT_NE(Row(7).find("More Results"), std::string::npos) << Screen();
  // With no studies the box still opens: it shows a count of 0 and, in place of each number
  // checked here, that it cannot be computed.
  EXPECT_NE(Row(8).find("Studies (r, N > 3) 0"), std::string::npos) << Row(8);
  EXPECT_NE(Row(9).find("Fixed-effect r     cannot be computed"), std::string::npos) << Row(9);
  EXPECT_NE(Row(15).find("Fail-safe N        cannot be computed  (fewer than 2 studies with z)"),
            std::string::npos)
      << Row(15);
}

}  // namespace
