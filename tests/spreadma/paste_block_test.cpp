// Pasted blocks of cells: cut into rows and cells, entered from the cursor cell as typed, the
// refusals in one box, growing the table asked first and cuts told.
#include <gtest/gtest.h>

#include "spreadma/data/table_data.h"
#include "spreadma/table_paste.h"
#include "table_fixture.h"

namespace table_test {
namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kR;
using spreadma::kT;

// A closing line end starts no further row, so the text with and without it gives the same two
// rows. An empty line in the middle still counts as a row, holding one empty cell, which keeps the
// later lines in their right table rows.
TEST(PastedBlockText, RowsAtLineEndsCellsAtTabs) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> rows;
  };
  const Case cases[] = {
      {"two by two", "1\t2\n3\t4\n", {{"1", "2"}, {"3", "4"}}},
      {"no last line end", "1\t2\n3\t4", {{"1", "2"}, {"3", "4"}}},
      {"blanks trimmed, empty cells kept", " 1 \t\t 3\n", {{"1", "", "3"}}},
      {"an empty line is an empty row", "1\n\n2\n", {{"1"}, {""}, {"2"}}},
      {"ragged rows", "1\n2\t3\t4\n", {{"1"}, {"2", "3", "4"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(spreadma::ParsePastedBlock(c.text).rows, c.rows) << c.what;
}

// An empty result means the text may be entered. Empty text passes too, so a blank cell in a block
// is no refusal. The decimal comma gets its own message instead of the general one, and the last
// text has 16 characters, one over the limit.
TEST(PastedBlockText, TextsThatCannotBeTyped) {
  EXPECT_EQ(spreadma::TypedEntryRefusal("2.5"), "");
  EXPECT_EQ(spreadma::TypedEntryRefusal("-1.2e-3"), "");
  EXPECT_EQ(spreadma::TypedEntryRefusal(""), "");
  EXPECT_EQ(spreadma::TypedEntryRefusal("2,1"), "Use a point for decimals (2.1, not 2,1)");
  EXPECT_EQ(spreadma::TypedEntryRefusal("NA"), "not a number");
  EXPECT_EQ(spreadma::TypedEntryRefusal("1.5x"), "not a number");
  EXPECT_EQ(spreadma::TypedEntryRefusal("1234567890123456"),
            "longer than the 15 characters of an entry");
}

TEST(PastedBlockCells, EnteredAsTypedAndOnlyTheirRowsChange) {
  spreadma::TableModel model(20);
  model.Create(20);
  // The four lines land in rows 4 to 7. Six cells hold text and "2,1" is refused, which leaves
  // five entered: 1.96, 30, 40, 50 and -2. The empty cell before 50 counts as neither.
  const spreadma::PastedBlock block = spreadma::ParsePastedBlock("1.96\t30\n2,1\t40\n\t50\n-2\n");
  const spreadma::PasteResult r = spreadma::PasteCells(model.data(), 4, spreadma::kZ, block);
  // In z and N from row 4.
  EXPECT_EQ(r.firstRow, 4);
  EXPECT_EQ(r.lastRow, 7);
  EXPECT_EQ(r.entered, 5);
  ASSERT_EQ(r.refusals.size(), 1u);
  EXPECT_EQ(r.refusals[0].row, 5);
  EXPECT_EQ(r.refusals[0].column, spreadma::kZ);
  EXPECT_EQ(r.refusals[0].text, "2,1");
  EXPECT_EQ(r.refusals[0].message, "Use a point for decimals (2.1, not 2,1)");
  EXPECT_NEAR(model.values()[4][spreadma::kZ], 1.96f, 1e-4);
  EXPECT_EQ(model.values()[4][kN], 30.0f);
  EXPECT_EQ(model.origins()[4][kN], 1);
  EXPECT_NE(model.values()[4][kR], BlankValue) << "the row converted";
  // A refused cell stays blank but does not hold back its neighbour: 40 still goes into N of the
  // same row.
  EXPECT_EQ(model.values()[5][spreadma::kZ], BlankValue);
  EXPECT_EQ(model.values()[5][kN], 40.0f);
  // Rows 3 and 8 border the pasted rows 4 to 7, so a block that starts or ends one row off shows
  // up here.
  for (int row : {1, 2, 3, 8})
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(model.values()[row][c], BlankValue) << row << c;
}

// 1.5 reads as a number, so this refusal comes from entering the value, not from the check of its
// text. The next line's .3 is entered all the same.
TEST(PastedBlockCells, ValuesTheRulesRefuseAreListed) {
  spreadma::TableModel model(20);
  model.Create(20);
  const spreadma::PasteResult r =
      spreadma::PasteCells(model.data(), 1, kR, spreadma::ParsePastedBlock("1.5\n.3\n"));
  ASSERT_EQ(r.refusals.size(), 1u);
  EXPECT_EQ(r.refusals[0].row, 1);
  EXPECT_FALSE(r.refusals[0].message.empty());
  EXPECT_EQ(model.values()[2][kR], 0.3f);
}

class PasteBlock : public TableTest {
 protected:
  // The text arrives as one paste event, not as single keys.
  void Paste(const std::string& text) { be.Push(console::Event::Paste(text)); }
};

TEST_F(PasteBlock, AThreeByTwoBlockWithOneRefusedCell) {
  for (int i = 0; i < 6; ++i) be.Ext(scan::kRight);  // to z
  Paste("1.96\t30\n2,1\t40\n1.5\t50\n");
  // No key is scripted for the box, so the run ends with it still on the screen, where its text
  // can be searched.
  EXPECT_FALSE(Run());  // the box waits
  std::string all;
  for (int r = 1; r <= 25; ++r) all += Text(r, 1, 80) + "\n";
  EXPECT_NE(all.find("5 cells pasted, 1 refused"), std::string::npos) << all;
  spreadma::DataTable& t = table;
  EXPECT_EQ(t.Model().values()[2][kN], 40.0f);
  EXPECT_EQ(t.Model().values()[2][spreadma::kZ], BlankValue);
  EXPECT_EQ(t.Model().values()[3][kN], 50.0f);
  EXPECT_EQ(t.Model().origins()[3][kN], 1);
  EXPECT_NE(t.Model().values()[1][kT], BlankValue) << "the row converted";
}

TEST_F(PasteBlock, TheRefusalsBoxListsTheCell) {
  be.Ext(scan::kRight).Ext(scan::kRight);
  Paste("2.5\n3,1\n");
  EXPECT_FALSE(Run());  // the box waits for a key
  const std::string all = [&] {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += Text(r, 1, 80) + "\n";
    return s;
  }();
  EXPECT_NE(all.find("Paste"), std::string::npos) << all;
  EXPECT_NE(all.find("1 cell pasted, 1 refused"), std::string::npos) << all;
  EXPECT_NE(all.find("row 2, t: \"3,1\" Use a point for decimals"), std::string::npos) << all;
}

TEST_F(PasteBlock, RowsPastTheLastAreAddedWhenTheUserAgrees) {
  // Each answer gets its own table and shared variables, so rows added after "y" cannot carry over
  // to "n".
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    spreadma::DataTable fresh(con);
    shared = spreadma::SharedVariables{};
    shared.TableCommand = 0;
    shared.MaxRows = 15;
    be.Ext(scan::kEnd);  // row 15, column p
    be.Ext(scan::kRight).Ext(scan::kRight);
    // Three values from row 15 need rows 15 to 17, two more than the table has; after "n" just the
    // first is kept.
    Paste("1\n2\n3\n");
    be.Key(answer);
    if (answer[0] == 'n') be.Key("x");  // the box tells of the cut
    be.Key("\x1b");
    try {
      fresh.TableEntry(shared);
    } catch (const console::ScriptEnded&) {
      FAIL() << "the table did not return";
    }
    const bool grown = answer[0] == 'y';
    EXPECT_EQ(fresh.Model().MaxRows(), grown ? 17 : 15);
    EXPECT_EQ(shared.MaxRows, grown ? 17 : 15);
    EXPECT_EQ(fresh.Model().values()[15][kT], 1.0f);
    // Row 17 exists only in the grown table, so it is read only then.
    if (grown) {
      EXPECT_EQ(fresh.Model().values()[17][kT], 3.0f);
    }
  }
}

TEST_F(PasteBlock, APasteWithoutTabsOrLineEndsIsTyped) {
  be.Ext(scan::kRight).Ext(scan::kRight);
  Paste("2.5");
  // The pasted text waits in the entry until Enter takes it; Escape then leaves the table.
  be.Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kT), 2.5f);
}

TEST_F(PasteBlock, ColumnsPastNAreCut) {
  for (int i = 0; i < 7; ++i) be.Ext(scan::kRight);  // N
  Paste("30\t40\t50\n");
  // The first key answers the box about the cut columns, the Escape leaves the table.
  be.Key("x").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kN), 30.0f);
  EXPECT_EQ(Value(1, kR), BlankValue);
}

}  // namespace
}  // namespace table_test
