// The row, column and clipboard operations on the data: what each does to the cells, the
// flags and the clipboards, on small tables and at the table's limits.
#include "spreadma/row_ops.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spreadma {
namespace {

// A model of `rows` rows whose rows 1-5 hold study r as t = r (typed) and N = 10 r (typed).
TableModel FiveStudies(int rows = 100) {
  TableModel model(rows);
  for (int r = 1; r <= 5; ++r) {
    model.values()[r][kT] = static_cast<float>(r);
    model.origins()[r][kT] = kTyped;
    model.values()[r][kN] = static_cast<float>(10 * r);
    model.origins()[r][kN] = kDerived;
  }
  return model;
}

// The t of row r, or 0 for an empty t cell.
float T(const TableModel& model, int r) {
  const float v = model.values()[r][kT];
  return v == BlankValue ? 0.0f : v;
}

bool RowEmpty(const TableModel& model, int r) {
  for (int c = kP; c <= kN; ++c) {
    if (model.values()[r][c] != BlankValue || model.origins()[r][c] != 0) return false;
  }
  return true;
}

TEST(FillColumn, EveryStudyRowTakesTheValueAndKeepsItsFlags) {
  TableModel model = FiveStudies();
  FillColumn(model.data(), kT, 0.5f);
  for (int r = 1; r <= 100; ++r) EXPECT_EQ(model.values()[r][kT], 0.5f) << r;
  EXPECT_EQ(model.origins()[3][kT], kTyped);
  EXPECT_EQ(model.origins()[50][kT], kComputed);
  EXPECT_EQ(model.values()[0][kT], BlankValue);  // the scratch row is not a study
  EXPECT_EQ(model.values()[2][kN], 20.0f);
}

TEST(EraseColumn, EmptiesOneColumnOnly) {
  TableModel model = FiveStudies();
  model.results()[0][kN] = 7.0f;
  EraseColumn(model.data(), kN);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(model.values()[r][kN], BlankValue);
    EXPECT_EQ(model.origins()[r][kN], 0);
    EXPECT_EQ(model.values()[r][kT], static_cast<float>(r));
  }
  EXPECT_EQ(model.results()[0][kN], 7.0f);
}

TEST(EraseRowsFrom, EmptiesTheRowsFromHereDownButNotTheResults) {
  struct Case {
    int from;
    int first_empty;
  };
  for (const Case& k : {Case{1, 1}, Case{3, 3}, Case{100, 6}}) {
    TableModel model = FiveStudies();
    model.results()[1][kP] = 0.01f;
    EraseRowsFrom(model.data(), k.from);
    for (int r = 1; r <= 100; ++r) EXPECT_EQ(RowEmpty(model, r), r >= k.first_empty) << r;
    EXPECT_EQ(model.results()[1][kP], 0.01f);
  }
}

TEST(DeleteRow, MovesTheRowIntoTheClipboardAndCloses) {
  TableModel model = FiveStudies();
  DeleteRow(model, 3);
  EXPECT_EQ(T(model, 1), 1);
  EXPECT_EQ(T(model, 2), 2);
  EXPECT_EQ(T(model, 3), 4);
  EXPECT_EQ(T(model, 4), 5);
  EXPECT_TRUE(RowEmpty(model, 5));
  EXPECT_TRUE(RowEmpty(model, 100));
  EXPECT_EQ(model.MaxRows(), 100);
  EXPECT_EQ(model.row_clipboard()[kT], 3.0f);
  EXPECT_EQ(model.row_clipboard()[kN], 30.0f);
  EXPECT_EQ(model.row_clipboard()[kP], BlankValue);
  EXPECT_EQ(model.row_clipboard_origins()[kT], kTyped);
  EXPECT_EQ(model.row_clipboard_origins()[kN], kDerived);

  // F8 on row 2 puts the study back there and moves the others down.
  EXPECT_EQ(InsertClipboardRow(model, 2), InsertOutcome::kInserted);
  const float expected[] = {0, 1, 3, 2, 4, 5, 0};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(T(model, r), expected[r]) << r;
  EXPECT_EQ(model.origins()[2][kT], kTyped);
  EXPECT_EQ(model.origins()[2][kN], kDerived);
  // The clipboard keeps the row: it can be inserted again.
  EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kInserted);
  EXPECT_EQ(T(model, 1), 3);
  EXPECT_EQ(T(model, 3), 3);
}

TEST(DeleteRow, TheLastRowBecomesEmpty) {
  TableModel model(15);
  model.values()[15][kZ] = 1.5f;
  model.origins()[15][kZ] = kTyped;
  DeleteRow(model, 15);
  EXPECT_TRUE(RowEmpty(model, 15));
  EXPECT_EQ(model.row_clipboard()[kZ], 1.5f);
}

TEST(InsertClipboardRow, BeforeAnyDeleteInsertsAnEmptyRow) {
  TableModel model = FiveStudies();
  EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kInserted);
  EXPECT_TRUE(RowEmpty(model, 1));
  EXPECT_EQ(T(model, 2), 1);
  EXPECT_EQ(T(model, 6), 5);
}

// A study in the last row is never lost: the table grows by one row, up to 32,767 rows.
TEST(InsertClipboardRow, GrowsRatherThanDropTheLastStudy) {
  for (int rows : {15, kMaximumRows - 1}) {
    TableModel model(rows);
    model.values()[rows][kD] = 0.25f;
    model.origins()[rows][kD] = kTyped;
    model.row_clipboard()[kR] = 0.5f;
    EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kGrown);
    ASSERT_EQ(model.MaxRows(), rows + 1);
    ASSERT_EQ(model.origins().size(), model.values().size());
    EXPECT_EQ(model.values()[1][kR], 0.5f);
    EXPECT_EQ(model.values()[rows + 1][kD], 0.25f);
    EXPECT_EQ(model.origins()[rows + 1][kD], kTyped);
  }
}

TEST(InsertClipboardRow, AFullTableRefusesAndChangesNothing) {
  TableModel model(kMaximumRows);
  model.values()[1][kT] = 1.0f;
  model.values()[kMaximumRows][kT] = 9.0f;
  model.row_clipboard()[kT] = 5.0f;
  EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kTableFull);
  EXPECT_EQ(model.MaxRows(), kMaximumRows);
  EXPECT_EQ(model.values()[1][kT], 1.0f);
  EXPECT_EQ(model.values()[kMaximumRows][kT], 9.0f);
  // With the last row empty the insertion goes ahead.
  model.values()[kMaximumRows][kT] = BlankValue;
  EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kInserted);
  EXPECT_EQ(model.values()[1][kT], 5.0f);
  EXPECT_EQ(model.values()[2][kT], 1.0f);
}

// A last row with a flag but no value holds no study.
TEST(InsertClipboardRow, OnlyValuesMakeAStudy) {
  TableModel model(15);
  model.origins()[15][kT] = kTyped;
  EXPECT_EQ(InsertClipboardRow(model, 15), InsertOutcome::kInserted);
  EXPECT_EQ(model.MaxRows(), 15);
}

TEST(CutCell, TakesValueAndFlagAndEmptiesTheCell) {
  TableModel model = FiveStudies();
  EXPECT_TRUE(CutCell(model, 2, kN));
  EXPECT_EQ(model.cell_clipboard().value, 20.0f);
  EXPECT_EQ(model.cell_clipboard().origin, kDerived);
  EXPECT_EQ(model.values()[2][kN], BlankValue);
  EXPECT_EQ(model.origins()[2][kN], 0);
  // An empty cell changes nothing.
  EXPECT_FALSE(CutCell(model, 2, kN));
  EXPECT_EQ(model.cell_clipboard().value, 20.0f);
}

TEST(PasteCell, EntersTheValueAsTypedAndConvertsTheRow) {
  TableModel model;
  model.values()[4][kN] = 20.0f;
  model.origins()[4][kN] = kTyped;
  model.cell_clipboard() = CellClip{2.5f, kDerived};
  stats::NullReporter quiet;
  EXPECT_TRUE(PasteCell(model, 4, kT, quiet));
  EXPECT_EQ(model.values()[4][kT], 2.5f);
  EXPECT_EQ(model.origins()[4][kT], kTyped);
  EXPECT_NEAR(model.values()[4][kR], 2.5 / std::sqrt(2.5 * 2.5 + 18), 1e-6);
  EXPECT_NEAR(model.values()[4][kF], 6.25, 1e-5);
  EXPECT_EQ(model.cell_clipboard().value, 2.5f);  // the clipboard keeps its contents
}

// The engine may overwrite the converted column (here the N estimate from p and X² fails and
// the p of X² 4 would take its place); the pasted value stays.
TEST(PasteCell, KeepsThePastedValueInItsCell) {
  TableModel model;
  model.values()[1][kX2] = 4.0f;
  model.origins()[1][kX2] = kTyped;
  model.cell_clipboard() = CellClip{0.05f, kTyped};
  stats::NullReporter quiet;
  EXPECT_TRUE(PasteCell(model, 1, kP, quiet));
  EXPECT_EQ(model.values()[1][kP], 0.05f);
  EXPECT_EQ(model.origins()[1][kP], kTyped);
  EXPECT_EQ(model.values()[1][kX2], 4.0f);
}

TEST(PasteCell, BeforeAnyCutEntersZeroAndAnEmptyClipboardNothing) {
  TableModel model;
  stats::NullReporter quiet;
  EXPECT_TRUE(PasteCell(model, 1, kT, quiet));
  EXPECT_EQ(model.values()[1][kT], 0.0f);
  EXPECT_EQ(model.origins()[1][kT], kTyped);
  model.cell_clipboard().value = BlankValue;
  EXPECT_FALSE(PasteCell(model, 2, kT, quiet));
  EXPECT_TRUE(RowEmpty(model, 2));
}

// Values no entry rule would take still end in cells that hold numbers or nothing.
TEST(PasteCell, OddValuesLeaveNoInfinityOrNaN) {
  for (int column = kP; column <= kN; ++column) {
    for (float value : {200.0f, -1.0f, 1.0f, 3.0e38f, 1e-30f}) {
      TableModel model;
      model.values()[1][kN] = 30.0f;
      model.origins()[1][kN] = kTyped;
      model.cell_clipboard().value = value;
      stats::NullReporter quiet;
      PasteCell(model, 1, column, quiet);
      EXPECT_EQ(model.values()[1][column], value);
      for (int c = kP; c <= kN; ++c) EXPECT_TRUE(std::isfinite(model.values()[1][c])) << c;
    }
  }
}

TEST(RowOperations, RowsAndColumnsOutsideTheTableChangeNothing) {
  TableModel model = FiveStudies(15);
  const TableData before = model.data();
  stats::NullReporter quiet;
  for (int row : {0, 16, -1}) {
    DeleteRow(model, row);
    EXPECT_EQ(InsertClipboardRow(model, row), InsertOutcome::kInserted);
    EraseRowsFrom(model.data(), row);
    EXPECT_FALSE(CutCell(model, row, kT));
    EXPECT_FALSE(PasteCell(model, row, kT, quiet));
  }
  for (int column : {0, 9}) {
    FillColumn(model.data(), column, 1.0f);
    EraseColumn(model.data(), column);
    EXPECT_FALSE(CutCell(model, 1, column));
  }
  EXPECT_EQ(model.data().values, before.values);
  EXPECT_EQ(model.data().origins, before.origins);
}

}  // namespace
}  // namespace spreadma
