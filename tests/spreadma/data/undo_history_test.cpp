// The undo history on the tables alone: names of the steps, the limits on steps and memory,
// the saved state across dropped and abandoned steps, and rows moved by a removal and an
// insertion given back bit for bit.
#include "spreadma/data/undo_history.h"

#include <gtest/gtest.h>

#include <cstring>

#include "spreadma/data/table_model.h"

namespace {

using namespace spreadma;

bool SameBits(const TableData& a, const TableData& b) {
  return a.values.size() == b.values.size() &&
         std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(ValueRow)) == 0 &&
         std::memcmp(a.origins.data(), b.origins.data(), a.origins.size() * sizeof(OriginRow)) == 0;
}

// One step that changes one cell of the row.
void CellStep(TableModel& model, int row, float value) {
  model.history().Begin(model.data(), {StepKind::kEntry, row, kT, 0});
  model.history().RememberRow(model.data(), row);
  model.values()[static_cast<std::size_t>(row)][kT] = value;
  model.history().Commit(model.data());
}

TEST(UndoHistory, StepNames) {
  const struct {
    StepPlace place;
    const char* name;
  } cases[] = {
      {{StepKind::kEntry, 12, kT, 0}, "entry in row 12, t"},
      {{StepKind::kEdit, 3, kX2, 0}, "edit in row 3, X\xFD"},
      {{StepKind::kPaste, 1, kN, 0}, "paste in row 1, N"},
      {{StepKind::kPasteBlock, 4, kP, 9}, "paste in rows 4-9"},
      {{StepKind::kCut, 2, kD, 0}, "cut in row 2, d"},
      {{StepKind::kFill, 2, kR, 0}, "fill of column r"},
      {{StepKind::kEraseColumn, 2, kZ, 0}, "erase of column z"},
      {{StepKind::kEraseRows, 32767, kP, 0}, "erase from row 32767 down"},
      {{StepKind::kDeleteRow, 5, kP, 0}, "delete of row 5"},
      {{StepKind::kInsertRow, 6, kP, 0}, "insert at row 6"},
      {{StepKind::kInsertT, 7, kT, 0}, "t from means in row 7"},
      {{StepKind::kInsertChiSquare, 8, kX2, 0}, "X\xFD from counts in row 8"},
      {{StepKind::kReportedResult, 9, kT, 0}, "reported result in row 9"},
      {{StepKind::kLabel, 10, kP, 0}, "label of row 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(StepName(c.place), c.name);
}

// 100,000 steps on a 32,767-row table: the newest 1,000 kept, memory bounded, the oldest
// dropped first and the note about it given once.
TEST(UndoHistory, AHundredThousandStepsKeepTheNewestThousand) {
  TableModel model(kMaximumRows);
  for (int i = 0; i < 100000; ++i) CellStep(model, 1 + i % kMaximumRows, static_cast<float>(i));
  EXPECT_EQ(model.history().UndoCount(), UndoHistory::kMaxSteps);
  EXPECT_LT(model.history().Bytes(), std::size_t{1} << 20);
  EXPECT_TRUE(model.history().Dropped());
  EXPECT_TRUE(model.history().TakeDroppedNote());
  EXPECT_FALSE(model.history().TakeDroppedNote());
  StepPlace place;
  int undone = 0;
  while (model.history().Undo(model.data(), place)) ++undone;
  EXPECT_EQ(undone, 1000);
  // Every cell of the last 1,000 steps is back as it was before them: row r held the value of
  // step 99,000 - ..., the ones the dropped steps left.
  const int firstKept = 100000 - 1000;
  const int row = 1 + firstKept % kMaximumRows;
  EXPECT_EQ(model.values()[static_cast<std::size_t>(row)][kT],
            static_cast<float>(firstKept - kMaximumRows));
}

// Steps that keep whole tables stay within the memory limit (the newest one always kept).
TEST(UndoHistory, BigStepsStayWithinTheMemoryLimit) {
  TableModel model(kMaximumRows);
  for (int r = 1; r <= kMaximumRows; ++r) model.values()[static_cast<std::size_t>(r)][kP] = 0.5f;
  for (int i = 0; i < 60; ++i) {
    model.history().Begin(model.data(), {StepKind::kEraseRows, 1, kP, 0});
    model.history().RememberRowsFrom(model.data(), 1);
    for (int r = 1; r <= kMaximumRows; ++r)
      model.values()[static_cast<std::size_t>(r)][kP] = static_cast<float>(i);
    model.history().Commit(model.data());
  }
  EXPECT_LE(model.history().Bytes(), UndoHistory::kMaxBytes);
  EXPECT_GT(model.history().UndoCount(), 1u);
  EXPECT_LT(model.history().UndoCount(), 60u);
  EXPECT_TRUE(model.history().Dropped());
}

TEST(UndoHistory, TheSavedStateGoneWithADroppedStepIsNeverFoundAgain) {
  TableModel model(10);
  model.history().MarkSaved();
  EXPECT_TRUE(model.history().AtSaved());
  for (std::size_t i = 0; i <= UndoHistory::kMaxSteps; ++i) CellStep(model, 1, 1.0f + i);
  StepPlace place;
  while (model.history().Undo(model.data(), place)) EXPECT_FALSE(model.history().AtSaved());
  model.history().MarkSaved();
  CellStep(model, 2, 3.0f);
  ASSERT_TRUE(model.history().Undo(model.data(), place));
  EXPECT_TRUE(model.history().AtSaved());
}

TEST(UndoHistory, AStepThatKeptNothingOrWasAbandonedIsNotAStep) {
  TableModel model(10);
  model.history().Begin(model.data(), {StepKind::kCut, 1, kT, 0});
  model.history().Commit(model.data());
  model.history().Begin(model.data(), {StepKind::kCut, 1, kT, 0});
  model.history().RememberRow(model.data(), 1);
  model.history().Abandon();
  model.history().RememberRow(model.data(), 1);  // no step open: nothing kept
  model.history().Commit(model.data());
  EXPECT_EQ(model.history().UndoCount(), 0u);
}

// A removal, then an insertion that grows the table, undone and redone in every order.
TEST(UndoHistory, RowsMovedComeBackBitForBit) {
  TableModel model(20);
  for (int r = 1; r <= 20; ++r) {
    model.values()[static_cast<std::size_t>(r)][kT] = static_cast<float>(r);
    model.origins()[static_cast<std::size_t>(r)][kT] = static_cast<std::int16_t>(r % 3);
  }
  const TableData start = model.data();
  model.history().Begin(model.data(), {StepKind::kDeleteRow, 4, kP, 0});
  model.history().RememberRemoval(model.data(), 4);
  model.data().values.erase(model.data().values.begin() + 4);
  model.data().origins.erase(model.data().origins.begin() + 4);
  model.data().values.push_back(BlankRow());
  model.data().origins.push_back(OriginRow{});
  model.history().Commit(model.data());
  const TableData removed = model.data();
  model.history().Begin(model.data(), {StepKind::kInsertRow, 2, kP, 0});
  model.history().RememberInsertion(model.data(), 2);
  model.data().values.insert(model.data().values.begin() + 2, BlankRow());
  model.data().origins.insert(model.data().origins.begin() + 2, OriginRow{7, 7});
  model.history().Commit(model.data());
  const TableData inserted = model.data();
  ASSERT_EQ(inserted.MaxRows(), 21);
  StepPlace place;
  ASSERT_TRUE(model.history().Undo(model.data(), place));
  EXPECT_TRUE(SameBits(model.data(), removed));
  ASSERT_TRUE(model.history().Undo(model.data(), place));
  EXPECT_TRUE(SameBits(model.data(), start));
  ASSERT_TRUE(model.history().Redo(model.data(), place));
  EXPECT_TRUE(SameBits(model.data(), removed));
  ASSERT_TRUE(model.history().Redo(model.data(), place));
  EXPECT_TRUE(SameBits(model.data(), inserted));
  EXPECT_FALSE(model.history().Redo(model.data(), place));
}

// A row's label and further columns come back with its cells, also through a removal.
TEST(UndoHistory, LabelsAndFurtherColumnsComeBack) {
  TableModel model(10);
  model.data().extra_names = {"year", "quality"};
  model.data().MutableText(3).SetLabel("Smith 2001");
  model.data().MutableText(3).SetExtra(1, "high");
  model.values()[3][kR] = 0.3f;
  const TableData start = model.data();
  model.history().Begin(model.data(), {StepKind::kLabel, 3, kP, 0});
  model.history().RememberRow(model.data(), 3);
  model.data().MutableText(3).SetLabel("Smith et al. 2001");
  model.data().MutableText(3).SetExtra(0, "2001");
  model.history().Commit(model.data());
  model.history().Begin(model.data(), {StepKind::kDeleteRow, 3, kP, 0});
  model.history().RememberRemoval(model.data(), 3);
  model.data().MoveRows(4, 11, -1);
  model.data().EmptyRow(10);
  model.history().Commit(model.data());
  EXPECT_EQ(model.data().LabelOf(3), "");
  StepPlace place;
  ASSERT_TRUE(model.history().Undo(model.data(), place));
  EXPECT_EQ(model.data().LabelOf(3), "Smith et al. 2001");
  EXPECT_EQ(model.data().TextOf(3)->Extra(0), "2001");
  ASSERT_TRUE(model.history().Undo(model.data(), place));
  EXPECT_TRUE(SameBits(model.data(), start));
  EXPECT_EQ(model.data().LabelOf(3), "Smith 2001");
  EXPECT_EQ(model.data().TextOf(3)->Extra(0), "");
  EXPECT_EQ(model.data().TextOf(3)->Extra(1), "high");
}

}  // namespace
