/*
 * Records table changes as steps that can be undone and redone. An open step collects changes that
 * hold the old contents; Commit gives it a serial number and puts it on the undo list. Undo
 * applies a step's changes from last to first and Redo from first to last, and Apply leaves each
 * change holding its own inverse, so one step object travels between the two lists. The serial on
 * top of the undo list identifies the table's present state, which is what the saved mark is
 * compared with.
 */
#include "spreadma/data/undo_history.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "spreadma/data/table_model.h"

namespace spreadma {

namespace {

// Row 0 of the table's arrays is not a study row, so it is refused here and never enters the
// history through the callers of this check.
bool IsStudyRow(const TableData& data, int row) {
  return row >= 1 && row <= data.MaxRows();
}

std::string Number(int n) {
  return std::to_string(n);
}

// A column outside kP to kN gives an empty text instead of an index into the headings.
const std::string& Heading(int column) {
  static const std::string none;
  return column >= kP && column <= kN ? StandardHeadings()[static_cast<std::size_t>(column)] : none;
}

void GrowByOneRow(TableData& data) {
  data.ResizeRows(data.MaxRows() + 1);
}

void ShrinkByOneRow(TableData& data) {
  data.ResizeRows(data.MaxRows() - 1);
}

// The memory a row's texts take beyond the snapshot itself.
std::size_t TextBytes(const RowSnapshot& row) {
  return row.text.Bytes();
}

// Comparing bits rather than floats lets a NaN match itself and keeps 0 and -0 apart, so decoding
// restores exactly what was there.
bool SameCell(const UndoHistory::CellRun& run, float value, std::int16_t origin) {
  return std::bit_cast<std::uint32_t>(run.value) == std::bit_cast<std::uint32_t>(value) &&
         run.origin == origin;
}

// The column's cells of rows 1 to MaxRows as runs of equal cells (equal bit for bit).
std::vector<UndoHistory::CellRun> EncodeColumn(const TableData& data, int column) {
  std::vector<UndoHistory::CellRun> runs;
  for (int r = 1; r <= data.MaxRows(); ++r) {
    const float v = data.values[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)];
    const std::int16_t o =
        data.origins[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)];
    // count is 16 bits wide, so a run that reaches 65535 is closed and an equal cell starts a new
    // one. Cells 2.5, 2.5, 0 with equal origins give two runs, with counts 2 and 1.
    if (!runs.empty() && SameCell(runs.back(), v, o) && runs.back().count < UINT16_MAX) {
      ++runs.back().count;
    } else {
      runs.push_back({v, o, 1});
    }
  }
  runs.shrink_to_fit();
  return runs;
}

// Writes the runs back from row 1 down. Runs reaching past the end of the table are cut off there,
// and rows the runs don't reach keep their cells.
void DecodeColumn(TableData& data, int column, const std::vector<UndoHistory::CellRun>& runs) {
  std::size_t r = 1;
  for (const UndoHistory::CellRun& run : runs) {
    for (int i = 0; i < run.count && r < data.values.size(); ++i, ++r) {
      data.values[r][static_cast<std::size_t>(column)] = run.value;
      data.origins[r][static_cast<std::size_t>(column)] = run.origin;
    }
  }
}

}  // namespace

RowSnapshot CopyRow(const TableData& data, int row) {
  StudyRow whole = data.CopyRow(row);
  return {whole.values, whole.origins, std::move(whole.text)};
}

void PutRow(TableData& data, int row, const RowSnapshot& snapshot) {
  data.PutRow(row, StudyRow{snapshot.values, snapshot.origins, snapshot.text});
}

bool RowIsEmpty(const TableData& data, int row) {
  return !data.RowHoldsStudy(row);
}

std::string StepName(const StepPlace& p) {
  const std::string row = "row " + Number(p.row);
  const std::string cell = " in " + row + ", " + Heading(p.column);
  switch (p.kind) {
    case StepKind::kEntry:
      return "entry" + cell;
    case StepKind::kEdit:
      return "edit" + cell;
    case StepKind::kPaste:
      return "paste" + cell;
    case StepKind::kPasteBlock:
      // With row 3 and lastRow 7 this reads "paste in rows 3-7"; a lastRow of 0 or 3 gives "paste
      // in row 3".
      return p.lastRow > p.row ? "paste in rows " + Number(p.row) + "-" + Number(p.lastRow)
                               : "paste in " + row;
    case StepKind::kCut:
      return "cut" + cell;
    case StepKind::kFill:
      return "fill of column " + Heading(p.column);
    case StepKind::kEraseColumn:
      return "erase of column " + Heading(p.column);
    case StepKind::kEraseRows:
      return "erase from " + row + " down";
    case StepKind::kDeleteRow:
      return "delete of " + row;
    case StepKind::kInsertRow:
      return "insert at " + row;
    case StepKind::kInsertT:
      return "t from means in " + row;
    case StepKind::kInsertChiSquare:
      // 0xFD is the superscript two in code page 437, a single byte unlike its UTF-8 form.
      return "X\xFD from counts in " + row;
    case StepKind::kReportedResult:
      return "reported result in " + row;
    case StepKind::kLabel:
      return "label of " + row;
  }
  return "change in " + row;
}

void UndoHistory::Begin(const TableData& data, StepPlace place) {
  if (open_) Commit(data);
  open_.emplace();
  open_->place = place;
  remembered_.clear();
  rowsOpen_ = false;
}

void UndoHistory::RememberRow(const TableData& data, int row) {
  if (!open_ || !IsStudyRow(data, row)) return;
  std::vector<Change>& changes = open_->changes;
  // A new group of rows starts whenever another kind of change came last. If row 5 is kept, row 3
  // is then removed and row 5 is kept again, the second copy is of a different row, so the set of
  // remembered rows has to start afresh.
  if (!rowsOpen_ || changes.empty() || !std::holds_alternative<RowsChange>(changes.back())) {
    changes.emplace_back(RowsChange{});
    remembered_.clear();
    rowsOpen_ = true;
  }
  if (!remembered_.insert(row).second) return;
  std::get<RowsChange>(changes.back()).rows.emplace_back(row, CopyRow(data, row));
}

// The rows go into a change of their own, without the check for rows kept twice (a row kept
// again later goes into the next change, which is undone before this one).
void UndoHistory::RememberRowsFrom(const TableData& data, int first) {
  if (!open_) return;
  RowsChange change;
  for (int r = std::max(first, 1); r <= data.MaxRows(); ++r) {
    // Empty rows are skipped to save memory, so undo won't restore them: a step that goes on to
    // fill one must keep it with RememberRow.
    if (!RowIsEmpty(data, r)) change.rows.emplace_back(r, CopyRow(data, r));
  }
  if (change.rows.empty()) return;
  open_->changes.emplace_back(std::move(change));
  // The newest change is now a group of rows that remembered_ knows nothing about; closing it
  // makes the next RememberRow start its own.
  rowsOpen_ = false;
}

void UndoHistory::RememberColumn(const TableData& data, int column) {
  if (!open_ || column < kP || column > kN) return;
  open_->changes.emplace_back(ColumnChange{column, EncodeColumn(data, column)});
}

void UndoHistory::RememberRemoval(const TableData& data, int row) {
  if (!open_ || !IsStudyRow(data, row)) return;
  ShiftChange shift;
  shift.row = row;
  shift.removesNext = false;  // once done, undoing it puts the row back in
  shift.moved = CopyRow(data, row);
  shift.rowsBefore = data.MaxRows();
  open_->changes.emplace_back(std::move(shift));
}

void UndoHistory::RememberInsertion(const TableData& data, int row) {
  if (!open_ || !IsStudyRow(data, row)) return;
  ShiftChange shift;
  shift.row = row;
  shift.removesNext = true;  // once done, undoing it takes the row out again
  shift.last = CopyRow(data, data.MaxRows());
  shift.rowsBefore = data.MaxRows();
  open_->changes.emplace_back(std::move(shift));
}

// Growing from 20 to 25 rows keeps 20. Undo first swaps out the rows filled afterwards, then
// shrinks to 20 and keeps 25; redo grows to 25 before those rows go back in.
void UndoHistory::RememberResize(const TableData& data) {
  if (!open_) return;
  open_->changes.emplace_back(ResizeChange{data.MaxRows()});
}

// Must run after the table has been changed, because the row count now is compared with the one
// kept before the shift.
void UndoHistory::Commit(const TableData& data) {
  if (!open_) return;
  Step step = std::move(*open_);
  open_.reset();
  remembered_.clear();
  if (step.changes.empty()) return;
  for (Change& change : step.changes) {
    if (auto* shift = std::get_if<ShiftChange>(&change)) {
      shift->resizes = data.MaxRows() != shift->rowsBefore;
    }
  }
  step.serial = next_++;
  step.bytes = BytesOf(step);
  // The redo steps started from a state this new step has replaced, so they go, and their bytes
  // leave the total with them.
  for (const Step& s : redo_) bytes_ -= s.bytes;
  redo_.clear();
  bytes_ += step.bytes;
  undo_.push_back(std::move(step));
  while (undo_.size() > kMaxSteps || (bytes_ > kMaxBytes && undo_.size() > 1)) DropOldest();
}

// Only the record is discarded; the table itself is not put back.
void UndoHistory::Abandon() {
  open_.reset();
  remembered_.clear();
}

void UndoHistory::DropOldest() {
  // The state before the oldest remaining step is the one the dropped step led to, so a saved mark
  // on that state still matches after undoing everything.
  base_ = undo_.front().serial;
  bytes_ -= undo_.front().bytes;
  undo_.pop_front();
  dropped_ = true;
}

// A change applied turns into its own inverse: rows and columns are swapped with the table's,
// a row taken out is kept to be put in again and the other way round.
void UndoHistory::Apply(TableData& data, Change& change) {
  if (auto* rows = std::get_if<RowsChange>(&change)) {
    for (auto& [row, snapshot] : rows->rows) {
      RowSnapshot now = CopyRow(data, row);
      PutRow(data, row, snapshot);
      snapshot = std::move(now);
    }
  } else if (auto* column = std::get_if<ColumnChange>(&change)) {
    std::vector<CellRun> now = EncodeColumn(data, column->column);
    DecodeColumn(data, column->column, column->runs);
    column->runs = std::move(now);
  } else if (auto* resize = std::get_if<ResizeChange>(&change)) {
    const int now = data.MaxRows();
    data.ResizeRows(resize->rows);
    resize->rows = now;
  } else if (auto* shift = std::get_if<ShiftChange>(&change)) {
    const int k = shift->row;
    if (shift->removesNext) {
      // The row is copied before the rows below move up over it.
      shift->moved = CopyRow(data, k);
      data.MoveRows(k + 1, data.MaxRows() + 1, -1);
      if (shift->resizes) {
        ShrinkByOneRow(data);
      } else {
        // Without a resize the bottom row is free after the move, and the row once pushed off
        // returns there.
        PutRow(data, data.MaxRows(), shift->last);
      }
    } else {
      if (shift->resizes) {
        GrowByOneRow(data);
      } else {
        // The bottom row is about to be pushed off, so it is kept first; a table that grows loses
        // nothing and skips this.
        shift->last = CopyRow(data, data.MaxRows());
      }
      data.MoveRows(k, data.MaxRows(), 1);
      PutRow(data, k, shift->moved);
    }
    shift->removesNext = !shift->removesNext;
  }
}

// Trims spare capacity before counting, which is why the step isn't const. Capacities are counted
// rather than sizes, since shrink_to_fit is only a request.
std::size_t UndoHistory::BytesOf(Step& step) {
  step.changes.shrink_to_fit();
  std::size_t bytes = sizeof(Step) + step.changes.capacity() * sizeof(Change);
  for (Change& change : step.changes) {
    if (auto* rows = std::get_if<RowsChange>(&change)) {
      rows->rows.shrink_to_fit();
      bytes += rows->rows.capacity() * sizeof(rows->rows[0]);
      for (const auto& [row, snapshot] : rows->rows) bytes += TextBytes(snapshot);
    } else if (auto* column = std::get_if<ColumnChange>(&change)) {
      bytes += column->runs.capacity() * sizeof(CellRun);
    } else if (auto* shift = std::get_if<ShiftChange>(&change)) {
      bytes += TextBytes(shift->moved) + TextBytes(shift->last);
    }
  }
  return bytes;
}

bool UndoHistory::Undo(TableData& data, StepPlace& place) {
  // A step still open is closed first, so it is the one undone. In Redo the same call empties the
  // redo list if that step kept anything, and Redo then returns false.
  Commit(data);
  if (undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) Apply(data, *it);
  place = step.place;
  bytes_ -= step.bytes;
  // The swapped contents can differ in size: undoing a fill may trade 200 runs for a single one,
  // so the step is measured again.
  step.bytes = BytesOf(step);
  bytes_ += step.bytes;
  redo_.push_back(std::move(step));
  return true;
}

bool UndoHistory::Redo(TableData& data, StepPlace& place) {
  Commit(data);
  if (redo_.empty()) return false;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  for (Change& change : step.changes) Apply(data, change);
  place = step.place;
  bytes_ -= step.bytes;
  step.bytes = BytesOf(step);
  bytes_ += step.bytes;
  undo_.push_back(std::move(step));
  return true;
}

// Points into the stored step, so it must not be held across calls that change the history.
const StepPlace* UndoHistory::NextUndo() const {
  return undo_.empty() ? nullptr : &undo_.back().place;
}

const StepPlace* UndoHistory::NextRedo() const {
  return redo_.empty() ? nullptr : &redo_.back().place;
}

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  open_.reset();
  remembered_.clear();
  // A fresh serial keeps the new starting state distinct from every state numbered before.
  base_ = next_++;
  saved_.reset();
  bytes_ = 0;
  dropped_ = false;
  droppedNoted_ = false;
}

// Counts committed steps only; changes of a step still open get their serial later and would then
// read as unsaved.
void UndoHistory::MarkSaved() {
  saved_ = Current();
}

// droppedNoted_ stays set until Clear, so further drops don't bring the note back.
bool UndoHistory::TakeDroppedNote() {
  if (!dropped_ || droppedNoted_) return false;
  droppedNoted_ = true;
  return true;
}

}  // namespace spreadma
