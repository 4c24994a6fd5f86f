// The editing loop: typed entries with conversion, F2, Escape, the cursor keys and their wraps,
// paging, F3, leaving the table.
#include <gtest/gtest.h>

#include <cmath>

#include "spreadma/data/table_data.h"
#include "table_fixture.h"

namespace table_test {
namespace {

using spreadma::BlankValue;
using spreadma::kD;
using spreadma::kF;
using spreadma::kN;
using spreadma::kT;
using spreadma::kZ;

class Editing : public TableTest {};

// With t alone the conversion can only square it: 2.5 * 2.5 = 6.25 goes to F, while d would need N
// and stays blank.
TEST_F(Editing, TypedEntryConvertsTheRowAndMovesOn) {
  // To t, then 2, .5 and Down: 2.5 stored, the row converted, the cursor one row down.
  be.Ext(scan::kRight).Ext(scan::kRight).Type("2.5").Ext(scan::kDown).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kT), 2.5f);
  EXPECT_EQ(Origin(1, kT), 1);
  EXPECT_EQ(Value(1, kF), 6.25f);  // N unknown: t and F only
  EXPECT_EQ(Value(1, kD), BlankValue);
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(View().cursor_row, 2);
  EXPECT_EQ(Text(5, 28, 35), "     2.5");
  // Table row 1 is drawn on screen row 5, so the highlight on screen row 6 confirms that the
  // cursor is on row 2.
  EXPECT_EQ(Attr(6, 28), 112);
}

// The explicit length 4 keeps the zero bytes, which would otherwise end the string; each zero and
// M pair is one Right key. If the first character were put back behind the waiting ones, "2.5"
// would turn into ".52".
TEST_F(Editing, KeysTypedAheadStayBehindTheFirstCharacter) {
  // "2.5" and Enter already waiting when the entry starts (a fast typist, a paste).
  con.StuffKeys(std::string("\0M\0M", 4) + "2.5\r");
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kT), 2.5f);
  EXPECT_EQ(Value(1, kF), 6.25f);
}

TEST_F(Editing, EscapeCancelsATypedEntryButMarksTheDataUnsaved) {
  // The first Escape ends the entry, the second leaves the table.
  be.Ext(scan::kRight).Ext(scan::kRight).Type("2").Key("\x1b").Key("\x1b");
  ASSERT_TRUE(Run());
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(Value(1, c), BlankValue) << c;
  EXPECT_EQ(Origin(1, kT), 0);
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(Text(5, 28, 35), std::string(8, ' '));
}

TEST_F(Editing, ALetterBeepsWarnsAndLeavesTheCellEmpty) {
  int observed = 0;
  table.SetChangeObserver([&](spreadma::DataChange) { ++observed; });
  be.Ext(scan::kRight).Ext(scan::kRight).Type("x").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(be.Bells(), 1);
  EXPECT_EQ(Value(1, kT), BlankValue);  // the row was converted as from 0, the cell emptied
  // F keeps the 0 that the conversion made from t = 0; only the typed cell itself is emptied
  // afterwards.
  EXPECT_EQ(Value(1, kF), 0.0f);
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(observed, 1);
}

TEST_F(Editing, TheNumbersOnlyMessageStandsOnRow25) {
  be.Type("x");
  // No Escape is scripted, so Run returns false with the entry still open and its message on the
  // screen.
  EXPECT_FALSE(Run());  // the entry waits for more
  EXPECT_EQ(Text(25, 1, 30), "  Enter numbers only (such as ");
  EXPECT_EQ(Attr(25, 1), 112);
}

TEST_F(Editing, BadTextsEndInADefinedState) {
  const char* texts[] = {"1e999", "-1e999", "-", ".", "e", "123456789012345", "+", "1e-999"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Each text gets its own table and reset shared variables, so no cell or cursor position
    // carries over from the text before.
    spreadma::DataTable fresh(con);
    shared = spreadma::SharedVariables{};
    shared.TableCommand = 0;
    be.Ext(scan::kRight).Ext(scan::kRight).Type(text).Key("\r").Key("\x1b");
    fresh.TableEntry(shared);
    for (int c = 1; c <= 8; ++c) {
      const float v = fresh.Model().values()[1][static_cast<std::size_t>(c)];
      // Overflowing texts such as 1e999 must not leave an infinity or NaN in any cell of the row,
      // converted ones included, and nothing may fall below BlankValue, which marks an empty cell.
      EXPECT_TRUE(std::isfinite(v)) << c;
      EXPECT_GE(v, BlankValue) << c;
    }
  }
}

TEST_F(Editing, F2OffersTheUnroundedNumberText) {
  table.Model().values()[1][kD] = 0.123456f;
  // State 1 makes the run keep the cell set above instead of starting with an empty table.
  shared.TableState = 1;
  be.Ext(scan::kRight).Ext(scan::kF2);
  EXPECT_FALSE(Run());  // the field waits
  // The cell itself would show d rounded to 4 decimals; the field offers all six digits, and at 15
  // characters it is wider than the column.
  EXPECT_EQ(Text(3, 19, 33), ".123456        ");
  EXPECT_EQ(Text(25, 15, 65), "Edit number with:  Delete Backspace Alt-C Alt-R Esc");
}

TEST_F(Editing, F2EditsWithoutConvertingAndEscapeKeepsTheCell) {
  table.Model().values()[1][kD] = 0.123456f;
  shared.TableState = 1;
  be.Ext(scan::kRight).Ext(scan::kF2);
  // Seven deletions remove exactly the seven characters of ".123456" before the new text is typed.
  for (int i = 0; i < 7; ++i) be.Ext(scan::kDelete);
  be.Type(".5").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kD), 0.5f);
  // A typed d would have the row converted; an edit with F2 leaves r blank.
  EXPECT_EQ(Value(1, spreadma::kR), BlankValue);

  // Set to 1 first, so that the 0 below can only come from the cancelled edit. The cursor is still
  // on d from the run before, which is why no Right key is needed.
  shared.DataSaved = 1;
  shared.TableState = 2;
  be.Ext(scan::kF2).Key("\x1b").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kD), 0.5f);
  EXPECT_EQ(shared.DataSaved, 0);
}

struct MoveCase {
  const char* name;
  int maxRows, topRow, cursorRow, cursorColumn;
  int scan;
  int wantTop, wantRow, wantColumn;
};

class Moves : public TableTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, KeyTable) {
  const MoveCase& c = GetParam();
  shared.MaxRows = static_cast<std::int16_t>(c.maxRows);
  // This run builds the table with maxRows rows and leaves at once. The view is placed only after
  // it, and state 2 then lets the second run go on from that view.
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  auto& v = table.Model().view();
  v.top_row = static_cast<std::int16_t>(c.topRow);
  v.cursor_row = static_cast<std::int16_t>(c.cursorRow);
  v.cursor_column = static_cast<std::int16_t>(c.cursorColumn);
  shared.TableState = 2;
  be.Ext(c.scan).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(v.top_row, c.wantTop);
  EXPECT_EQ(v.cursor_row, c.wantRow);
  EXPECT_EQ(v.cursor_column, c.wantColumn);
  // Finds the first screen column of the cursor's cell: p starts at 6, the others at 19 and every
  // 9 after it, so column 8 is at 19 + 54 = 73.
  const int col = v.cursor_column == 1 ? 6 : 19 + 9 * (v.cursor_column - 2);
  EXPECT_EQ(Attr(5 + v.cursor_row - v.top_row, col), 112);
}

// The window shows 15 rows, so the last top row is MaxRows - 14: 86 for 100 rows, 32753 for 32767.
// When paging, the cursor moves as far as the top row does, also where the end cuts the page
// short: top 76 to 86 takes the cursor from 80 to 90. The 32767 cases sit at the largest 16-bit
// row number, where one step more would overflow.
INSTANTIATE_TEST_SUITE_P(
    Editing, Moves,
    ::testing::Values(
        MoveCase{"PageUpFrom17", 100, 17, 20, 1, scan::kPgUp, 1, 4, 1},
        MoveCase{"PageUpFrom20", 100, 20, 22, 1, scan::kPgUp, 5, 7, 1},
        MoveCase{"PageDownFrom76", 100, 76, 80, 1, scan::kPgDn, 86, 90, 1},
        MoveCase{"PageDownFrom1", 100, 1, 3, 1, scan::kPgDn, 16, 18, 1},
        MoveCase{"End", 100, 1, 1, 2, scan::kEnd, 86, 100, 1},
        MoveCase{"Home", 100, 50, 55, 2, scan::kHome, 1, 1, 1},
        MoveCase{"DownScrolls", 100, 1, 15, 1, scan::kDown, 2, 16, 1},
        MoveCase{"DownAtLastRow", 100, 86, 100, 1, scan::kDown, 86, 100, 1},
        MoveCase{"UpScrolls", 100, 5, 5, 1, scan::kUp, 4, 4, 1},
        MoveCase{"UpAtFirstRow", 100, 1, 1, 1, scan::kUp, 1, 1, 1},
        MoveCase{"TabWrapsDown", 100, 1, 15, 8, console::key::kTab, 2, 16, 1},
        MoveCase{"TabAtLastRowStays", 100, 86, 100, 8, console::key::kTab, 86, 100, 8},
        MoveCase{"ShiftTabWrapsUp", 100, 5, 5, 1, scan::kShiftTab, 4, 4, 8},
        MoveCase{"ShiftTabAtRow1Stays", 100, 1, 1, 1, scan::kShiftTab, 1, 1, 1},
        MoveCase{"LeftAtColumn1", 100, 1, 1, 1, scan::kLeft, 1, 1, 1},
        MoveCase{"RightAtColumn8", 100, 1, 1, 8, scan::kRight, 1, 1, 8},
        MoveCase{"EndOf32767", 32767, 1, 1, 1, scan::kEnd, 32753, 32767, 1},
        MoveCase{"TabAtRow32767", 32767, 32753, 32767, 8, console::key::kTab, 32753, 32767, 8},
        MoveCase{"PageDownNear32767", 32767, 32740, 32745, 1, scan::kPgDn, 32753, 32758, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editing, DownScrollsByOneRowAndDrawsOnlyTheNewRow) {
  table.Model().values()[16][kZ] = 1.5f;
  shared.TableState = 1;
  // Fourteen of the moves stay inside the window, from row 1 to row 15; the fifteenth scrolls,
  // which puts row 2 at the top and row 16 on screen row 19.
  for (int i = 0; i < 15; ++i) be.Ext(scan::kDown);
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(19, 2, 4), "16 ");
  EXPECT_EQ(Text(18, 2, 4), "15 ");
  EXPECT_EQ(Text(5, 2, 4), "2  ");
  EXPECT_EQ(Text(19, 64, 71), "     1.5");
}

TEST_F(Editing, F3CombinesAndDrawsTheResultLines) {
  auto& values = table.Model().values();
  values[1][kN] = 22;
  values[1][kZ] = 2;
  values[2][kN] = 42;
  values[2][kZ] = 1;
  shared.TableState = 1;
  const int savedBefore = shared.DataSaved;
  be.Ext(scan::kF3).Key("\x1b");
  ASSERT_TRUE(Run());
  // The value agrees with weights of N - 2, here 20 and 40: (20 * 2 + 40 * 1) / sqrt(400 + 1600) =
  // 80 / 44.72 = 1.788854.
  EXPECT_NEAR(table.Model().results()[0][kZ], 1.788854f, 1e-6);
  EXPECT_EQ(Text(21, 64, 71), "   1.789");
  EXPECT_EQ(Text(21, 73, 78), "    64");
  // Screen row 23 holds the counts: two studies had a z. The 64 on row 21 is the sum 22 + 42.
  EXPECT_EQ(Text(23, 64, 71), "       2");
  // Combining changes results only, so the saved flag must stay as it was.
  EXPECT_EQ(shared.DataSaved, savedBefore);
}

TEST_F(Editing, AltHeldAndARowOnePressLeaveTheTable) {
  be.Alt('f');
  ASSERT_TRUE(Run());
  EXPECT_EQ(con.AltHeld(), -1) << "the Alt key stays for the menu bar";
  // The Alt key is still waiting after the first run; it is flushed so that the press on row 1
  // alone ends the second.
  con.FlushKeys();
  shared.TableState = 2;
  be.Press(1, 10);
  ASSERT_TRUE(Run());
}

TEST_F(Editing, TheFirstCallShowsTheIntroductionOnce) {
  shared.TableCommand = spreadma::command::kFirstCall;
  be.Key("\x1b");  // closes the help
  // The only key is used up by the help, so the table is left waiting. The command is back at 0,
  // which keeps a later call from showing the introduction again.
  EXPECT_FALSE(Run());
  EXPECT_EQ(shared.TableCommand, 0);
  EXPECT_EQ(shared.TableState, 2);
}

}  // namespace
}  // namespace table_test
