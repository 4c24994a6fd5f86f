// The table operations run by their keys (and the shell's commands) through the real editing
// loop on the headless console: the questions on row 25, the answers, the messages, the redrawn
// cells, the tone, the data marked unsaved, and the row clipboard across returns to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ops_fixture.h"
#include "spreadma/data/number_text.h"

namespace tableops_test {
namespace {

using namespace spreadma;

// Five studies in rows 1-5: t = r typed, N = 10 r typed.
TableData FiveStudies(int rows = 100) {
  TableData data = TableData::Fresh(rows);
  for (int r = 1; r <= 5; ++r) {
    data.values[r][kT] = static_cast<float>(r);
    data.origins[r][kT] = kTyped;
    data.values[r][kN] = static_cast<float>(10 * r);
    data.origins[r][kN] = kTyped;
  }
  return data;
}

class TableOps : public OpsTest {};

// Each question stands on row 25 in black on grey, the full-block cursor two cells after it.
TEST_F(TableOps, QuestionsOnRow25) {
  const struct {
    int row, column, key;
    const char* question;
  } cases[] = {
      {1, kD, scan::kF5, "  Set d for all branches to  .5 (Y/N) ?"},
      {4, kN, scan::kF12, "ARE YOU SURE you want to erase the N column (Y/N) ?"},
      {4, kX2, scan::kF12, "ARE YOU SURE you want to erase the X² column (Y/N) ?"},
      {5, kT, scan::kF11, "ARE YOU SURE you want to erase all from Row 5 down (Y/N) ?"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.question);
    Cell(1, kD, 0.5f);
    CursorTo(k.row, k.column);
    be.Ext(k.key);
    EXPECT_FALSE(Run());  // waiting for the answer
    const std::string question = k.question;
    const int length = static_cast<int>(console::Cp437(question).size());
    EXPECT_EQ(Text(25, 1, length), question);
    EXPECT_EQ(Trim(Text(25, length + 1, 80)), "");
    EXPECT_EQ(Attr(25, 1), 112);
    EXPECT_EQ(Attr(25, 79), 112);
    const console::Cursor& cursor = con.screen().CursorState();
    EXPECT_EQ(cursor.row, 25);
    EXPECT_EQ(cursor.col, length + 3);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.startLine, 0);
    EXPECT_EQ(cursor.endLine, 7);
  }
}

TEST_F(TableOps, FillAsksTwiceAndOnlyYFills) {
  const struct {
    const char* answers;
    bool filled;
  } cases[] = {{"YY", true}, {"yy", true},  {"YN", false},
               {"N", false}, {"\r", false}, {"Yx", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answers);
    Put(FiveStudies());
    Cell(3, kD, 0.5f);
    CursorTo(3, kD);
    shared.DataSaved = 1;
    changes = 0;
    be.Ext(scan::kF5).Type(k.answers).Key("\x1b");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Value(100, kD) == 0.5f, k.filled);
    EXPECT_EQ(shared.DataSaved, k.filled ? 0 : 1);
    EXPECT_EQ(changes, k.filled ? 1 : 0);
    if (k.filled) {
      EXPECT_EQ(Status(), "Column Filled");
      EXPECT_EQ(Origin(1, kD), kComputed);  // the flags stay, and so do the colours
      EXPECT_EQ(Text(5, 19, 26), "      .5");
      EXPECT_EQ(Attr(5, 26), con.scheme().NormalColor);
      EXPECT_EQ(Attr(7, 26), 112);  // the highlight is back on the cursor cell
    } else {
      EXPECT_EQ(Text(5, 19, 26), "        ");
      EXPECT_EQ(Attr(25, 1), con.scheme().NormalColor);  // the question line is gone
    }
  }
}

TEST_F(TableOps, FillOnAnEmptyCellOnlySaysHow) {
  Put(FiveStudies());
  CursorTo(2, kD);
  be.Ext(scan::kF5).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(),
            "Enter the (fill) number in the column (to be filled) & highlight with cursor");
  EXPECT_EQ(Value(2, kD), BlankValue);
  EXPECT_EQ(shared.DataSaved, 1);
}

TEST_F(TableOps, EraseColumnAndRowsDown) {
  struct Case {
    int key;
    int row, column;
    const char* answer;
    const char* message;
  };
  for (const Case& k :
       {Case{scan::kF12, 2, kN, "y", "Column Erased"}, Case{scan::kF11, 1, kT, "Y", "Rows Erased"},
        Case{scan::kF11, 3, kT, "Y", "Rows Erased"}, Case{scan::kF12, 2, kN, "n", ""}}) {
    SCOPED_TRACE(k.message);
    Put(FiveStudies());
    table.Model().results()[0][kT] = 1.5f;
    CursorTo(k.row, k.column);
    shared.DataSaved = 1;
    be.Ext(k.key).Type(k.answer).Key("\x1b");
    ASSERT_TRUE(Run());
    const bool yes = k.answer[0] == 'y' || k.answer[0] == 'Y';
    EXPECT_EQ(shared.DataSaved, yes ? 0 : 1);
    if (k.key == scan::kF12) {
      EXPECT_EQ(Value(4, kN) == BlankValue, yes);
      EXPECT_EQ(Value(4, kT), 4.0f);
    } else {
      for (int r = 1; r <= 5; ++r) EXPECT_EQ(Value(r, kT) == BlankValue, r >= k.row) << r;
    }
    EXPECT_EQ(table.Model().results()[0][kT], 1.5f);
    if (yes) {
      EXPECT_EQ(Status(), k.message);
    }
    EXPECT_EQ(Attr(25, 1), con.scheme().NormalColor);
  }
}

// F7, a visit to the menu bar (the table returns and is entered again), F8: the study is back
// with its flags, and the data is marked unsaved by both.
TEST_F(TableOps, DeletedRowComesBackAfterAVisitToTheMenu) {
  Put(FiveStudies());
  CursorTo(3, kT);
  be.Ext(scan::kF7).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(), "ClipBoard:  Row 3");
  EXPECT_EQ(Value(3, kT), 4.0f);
  EXPECT_EQ(Value(5, kT), BlankValue);
  EXPECT_EQ(Text(7, 28, 35), "       4");
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(changes, 1);

  shared.DataSaved = 1;  // saved in between
  CursorTo(2, kT);
  be.Ext(scan::kF8).Key("\x1b");
  ASSERT_TRUE(Run());
  const float t[] = {0, 1, 3, 2, 4, 5};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(Value(r, kT), t[r]) << r;
  EXPECT_EQ(Value(2, kN), 30.0f);
  EXPECT_EQ(Origin(2, kT), kTyped);
  EXPECT_EQ(Text(6, 28, 35), "       3");
  EXPECT_EQ(Attr(6, 75), con.scheme().Origin1Color);  // its typed N
  EXPECT_EQ(shared.DataSaved, 0);
  EXPECT_EQ(changes, 2);
}

TEST_F(TableOps, InsertBeforeAnyDeleteGivesAnEmptyRow) {
  Put(FiveStudies());
  CursorTo(1, kT);
  be.Ext(scan::kF8).Key("\x1b");
  ASSERT_TRUE(Run());
  for (int c = kP; c <= kN; ++c) EXPECT_EQ(Value(1, c), BlankValue) << c;
  EXPECT_EQ(Value(2, kT), 1.0f);
  EXPECT_EQ(Trim(Text(5, 6, 79)), "");  // no zeros on screen
}

TEST_F(TableOps, InsertGrowsTheTableForItsLastStudy) {
  Put(TableData::Fresh(15));
  Cell(15, kT, 9.0f);
  CursorTo(1, kT);
  be.Ext(scan::kF8).Ext(scan::kEnd).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(shared.MaxRows, 16);
  EXPECT_EQ(table.Model().MaxRows(), 16);
  EXPECT_EQ(Value(16, kT), 9.0f);
  EXPECT_EQ(View().cursor_row, 16);  // End reaches the new last row
  EXPECT_EQ(Text(19, 2, 3), "16");
}

TEST_F(TableOps, AFullTableRefusesTheInsertWithTheTone) {
  Put(TableData::Fresh(kMaximumRows));
  Cell(1, kT, 1.0f);
  Cell(kMaximumRows, kT, 9.0f);
  CursorTo(1, kT);
  be.Ext(scan::kF8).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(be.Bells(), 1);
  EXPECT_EQ(Status(), "Table Full (32767 Rows): Row Not Inserted");
  EXPECT_EQ(Value(1, kT), 1.0f);
  EXPECT_EQ(Value(kMaximumRows, kT), 9.0f);
  EXPECT_EQ(shared.MaxRows, kMaximumRows);
  EXPECT_EQ(shared.DataSaved, 1);
}

TEST_F(TableOps, CutAndPasteByEitherKey) {
  for (auto [cut, paste] : {std::pair{scan::kDelete, scan::kInsert}, {scan::kF9, scan::kF10}}) {
    SCOPED_TRACE(cut);
    Put(TableData::Fresh(100));
    Cell(2, kT, 2.5f);
    Cell(4, kN, 20.0f);
    CursorTo(2, kT);
    shared.DataSaved = 1;
    be.Ext(cut);
    EXPECT_FALSE(Run());
    EXPECT_EQ(Status(), "ClipBoard: 2.5");
    EXPECT_EQ(Value(2, kT), BlankValue);
    EXPECT_EQ(Text(6, 28, 35), "        ");
    EXPECT_EQ(shared.DataSaved, 0);

    shared.DataSaved = 1;
    CursorTo(4, kT);
    be.Ext(paste).Key("\x1b");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Status(), "ClipBoard: 2.5");
    EXPECT_EQ(Value(4, kT), 2.5f);
    EXPECT_EQ(Origin(4, kT), kTyped);
    EXPECT_NE(Value(4, kR), BlankValue);  // the row was converted
    EXPECT_EQ(Text(8, 28, 35), "     2.5");
    EXPECT_EQ(shared.DataSaved, 0);
  }
}

TEST_F(TableOps, CutOfAnEmptyCellChangesNothing) {
  Put(FiveStudies());
  CursorTo(2, kD);
  con.ShowStatus("earlier");
  be.Ext(scan::kF9).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(), "earlier");
  EXPECT_EQ(shared.DataSaved, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(table.Model().cell_clipboard().value, 0.0f);
}

// The engine replaces this p by the one of X² 4 (its N estimate fails); the paste keeps it.
TEST_F(TableOps, APastedValueStaysInItsCell) {
  Put(TableData::Fresh(100));
  Cell(1, kX2, 4.0f);
  table.Model().cell_clipboard() = CellClip{0.05f, kTyped};
  CursorTo(1, kP);
  be.Ext(scan::kF10).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, kP), 0.05f);
  EXPECT_EQ(Text(5, 6, 17), "         .05");
}

TEST_F(TableOps, FindAShownCellMovesOnlyTheCursor) {
  Put(FiveStudies());
  Cell(4, kZ, 2.5f);
  CursorTo(1, kD);
  be.Ext(scan::kF4);
  EXPECT_FALSE(Run());  // the prompt waits
  EXPECT_EQ(Text(3, 2, 22), " Find numerical data:");
  EXPECT_EQ(Text(3, 23, 39), "  " + std::string(15, ' '));

  CursorTo(1, kD);
  be.Ext(scan::kF4).Type("2.5").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_row, 4);
  EXPECT_EQ(View().cursor_column, kZ);
  EXPECT_EQ(View().top_row, 1);
  EXPECT_EQ(be.Bells(), 0);
  EXPECT_NE(Status(), "Datum Found");
  EXPECT_EQ(Attr(8, 65), 112);                       // the highlight on the z cell of row 4
  EXPECT_EQ(Attr(5, 19), con.scheme().NormalColor);  // and off the starting cell
}

TEST_F(TableOps, FindFurtherDownScrollsSaysSoAndBeeps) {
  Put(TableData::Fresh(100));
  Cell(95, kT, 3.0f);
  Cell(95, kZ, 3.0f);
  CursorTo(1, kD);
  be.Ext(scan::kF4).Type("3").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_row, 95);
  EXPECT_EQ(View().cursor_column, kZ);
  EXPECT_EQ(View().top_row, 86);
  EXPECT_EQ(be.Bells(), 1);
  EXPECT_EQ(Status(), "Datum Found");
  EXPECT_EQ(Text(14, 2, 3), "95");
  EXPECT_EQ(Text(3, 2, 8), "  95 z ");
}

TEST_F(TableOps, FindBringsAColumnNotDrawnIntoView) {
  shared.ColumnWidth = 10;  // N is not drawn from column p
  Put(TableData::Fresh(100));
  Cell(3, kN, 44.0f);
  CursorTo(1, kD);
  be.Ext(scan::kF4).Type("44").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_column, kN);
  EXPECT_EQ(View().left_column, kD);
  EXPECT_EQ(Status(), "Datum Found");
  EXPECT_EQ(Trim(Text(4, 6, 16)), "d");  // the heading row starts at d
}

TEST_F(TableOps, FindWithNoMatchOffersThePromptAgainOrGoesBack) {
  Put(FiveStudies());
  CursorTo(2, kD);
  be.Ext(scan::kF4).Type("7").Key("\r");
  EXPECT_FALSE(Run());  // waiting for any key
  EXPECT_EQ(Text(3, 2, 35), std::string(20, ' ') + "Data Not Found");
  EXPECT_EQ(Status(), "Press Any Key");
  EXPECT_EQ(be.Bells(), 1);

  // Any key but Escape: the prompt again, then the number is found.
  CursorTo(2, kD);
  be.Ext(scan::kF4).Type("7").Key("\r").Key("x");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Text(3, 2, 22), " Find numerical data:");
  CursorTo(2, kD);
  be.Ext(scan::kF4).Type("7").Key("\r").Key("x").Type("50").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_row, 5);
  EXPECT_EQ(View().cursor_column, kN);

  // Escape after the miss, or in the prompt: back on the starting cell.
  for (const char* script : {"7\r\x1b", "7\x1b"}) {
    CursorTo(2, kD);
    be.Ext(scan::kF4).Type(script).Key("\x1b");
    ASSERT_TRUE(Run());
    EXPECT_EQ(View().cursor_row, 2);
    EXPECT_EQ(View().cursor_column, kD);
    EXPECT_EQ(Text(3, 2, 8), "   2 d ");
  }
  EXPECT_EQ(shared.DataSaved, 1);
}

TEST_F(TableOps, FindStartsFromTheCursorCellsNumber) {
  Put(TableData::Fresh(100));
  Cell(2, kT, 4.0f);
  Cell(2, kZ, 4.0f);
  Cell(9, kT, 4.0f);
  CursorTo(9, kT);
  be.Ext(scan::kF4);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Text(3, 25, 39), "4              ");
  CursorTo(9, kT);
  be.Ext(scan::kF4).Key("\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_row, 2);
  EXPECT_EQ(View().cursor_column, kZ);
}

// Whatever is typed, Find ends on the starting cell or on a cell holding the number.
TEST_F(TableOps, FindOfAnyTextEndsInADefinedState) {
  const char* texts[] = {"abc", "", "1e999", "-3.402823E+38", "123456789012345", "-", "0"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Put(FiveStudies());
    Cell(4, kD, 0.0f);
    CursorTo(10, kP);
    be.Ext(scan::kF4).Type(text).Key("\r").Key("\x1b").Key("\x1b");
    while (!be.ScriptDone()) Run();  // a match leaves one Escape over
    const ViewState& v = View();
    if (v.cursor_row != 10 || v.cursor_column != kP) {
      EXPECT_NE(Value(v.cursor_row, v.cursor_column), BlankValue);
      EXPECT_EQ(Value(v.cursor_row, v.cursor_column), ReadSingle(text));
    }
  }
}

// On the smallest and the largest table, on the first and the last row and in every column:
// cut and paste give the cell back, F7 and F8 give the row back, and the view stays in the
// table.
TEST_F(TableOps, ClipboardsAtTheEdgesOfTheTable) {
  for (int rows : {kMinimumRows, kMaximumRows}) {
    for (int row : {1, rows}) {
      for (int column = kP; column <= kN; ++column) {
        SCOPED_TRACE(std::to_string(rows) + " " + std::to_string(row) + " " +
                     std::to_string(column));
        Put(TableData::Fresh(rows));
        const float value = column == kP ? 0.25f : 12.0f;
        Cell(row, column, value);
        CursorTo(row, column, std::max(1, row - 14));
        be.Ext(scan::kDelete).Ext(scan::kInsert).Ext(scan::kF7).Ext(scan::kF8).Key("\x1b");
        ASSERT_TRUE(Run());
        EXPECT_EQ(Value(row, column), value);
        EXPECT_EQ(Origin(row, column), kTyped);
        EXPECT_EQ(table.Model().MaxRows(), rows);
        EXPECT_EQ(View().cursor_row, row);
        const auto& start = table.Model().column_start();
        const int first = start[column] - start[View().left_column] + 6;
        EXPECT_EQ(Attr(5 + row - View().top_row, first), 112);
      }
    }
  }
}

// The shell's Edit commands reach the operations as their keys in the first pass.
TEST_F(TableOps, EditCommandsActAsTheirKeys) {
  Put(FiveStudies());
  CursorTo(3, kT);
  be.Key("\x1b");
  ASSERT_TRUE(Run(command::kDeleteRow));
  EXPECT_EQ(Value(3, kT), 4.0f);
  EXPECT_EQ(table.Model().row_clipboard()[kT], 3.0f);

  be.Type("y").Key("\x1b");
  ASSERT_TRUE(Run(command::kDeleteColumn));
  EXPECT_EQ(Value(1, kT), BlankValue);

  CursorTo(2, kN);
  be.Type("Y").Key("\x1b");
  ASSERT_TRUE(Run(command::kDeleteHereAndDown));
  EXPECT_EQ(Value(1, kN), 10.0f);
  EXPECT_EQ(Value(2, kN), BlankValue);

  be.Type("10\r").Key("\x1b");
  CursorTo(5, kD);
  ASSERT_TRUE(Run(command::kFind));
  EXPECT_EQ(View().cursor_row, 1);
  EXPECT_EQ(View().cursor_column, kN);
}

}  // namespace
}  // namespace tableops_test
