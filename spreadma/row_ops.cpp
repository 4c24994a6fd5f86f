/*
 * Edits the study rows of the table in memory, by column, row or cell. Each operation checks its
 * row or column first, because both are used directly as indexes into the stored arrays. Deleting
 * and inserting a row work through the model's row clipboard, cutting and pasting a cell through a
 * separate cell clipboard. Filling and pasting store through stats::EnterValue, while erasing and
 * cutting write the blank value and its flag themselves.
 */
#include "spreadma/row_ops.h"

#include <algorithm>

#include "spreadma/stats/enter_value.h"

namespace spreadma {
namespace {

bool IsStudyRow(const TableData& data, int row) {
  return row >= 1 && row <= data.MaxRows();
}

bool IsColumn(int column) {
  return column >= kP && column <= kN;
}

}  // namespace

bool RowHoldsValue(const TableData& data, int row) {
  if (!IsStudyRow(data, row)) return false;
  const ValueRow& cells = data.values[static_cast<std::size_t>(row)];
  // The range starts at kP, so whatever stands at index 0 does not make a row count as filled.
  return std::any_of(cells.begin() + kP, cells.begin() + kN + 1,
                     [](float v) { return v != BlankValue; });
}

void FillColumn(TableData& data, int column, float value) {
  if (!IsColumn(column)) return;
  stats::EntryOptions stored;  // as it is: no check, no conversion, the flags kept
  stored.check = false;
  stored.convert = false;
  stats::NullReporter quiet;  // an unchecked, unconverted entry reports nothing
  for (int r = 1; r <= data.MaxRows(); ++r) {
    stats::EnterValue(data.values, data.origins, r, column, value, stored, quiet);
  }
}

void EraseColumn(TableData& data, int column) {
  if (!IsColumn(column)) return;
  for (std::size_t r = 1; r < data.values.size(); ++r) {
    data.values[r][column] = BlankValue;
    data.origins[r][column] = kComputed;
  }
}

void EraseRowsFrom(TableData& data, int row) {
  if (!IsStudyRow(data, row)) return;
  for (int r = row; r <= data.MaxRows(); ++r) data.EmptyRow(r);
}

void DeleteRow(TableModel& model, int row) {
  TableData& data = model.data();
  if (!IsStudyRow(data, row)) return;
  // The copy comes first because the move overwrites this row. In a table of 10 rows, deleting row
  // 4 moves rows 5 to 10 up to 4 to 9 and empties row 10.
  StudyRow whole = data.CopyRow(row);
  model.row_clipboard() = whole.values;
  model.row_clipboard_origins() = whole.origins;
  model.row_clipboard_text() = std::move(whole.text);
  model.row_clipboard()[0] = BlankValue;
  model.row_clipboard_origins()[0] = 0;
  data.MoveRows(row + 1, data.MaxRows() + 1, -1);
  data.EmptyRow(data.MaxRows());
}

InsertOutcome InsertClipboardRow(TableModel& model, int row) {
  TableData& data = model.data();
  if (!IsStudyRow(data, row)) return InsertOutcome::kInserted;
  InsertOutcome outcome = InsertOutcome::kInserted;
  const RowText* last_text = data.TextOf(data.MaxRows());
  // A row with only a text counts as a study too, so it also makes the table grow.
  if (RowHoldsValue(data, data.MaxRows()) || (last_text != nullptr && !last_text->Empty())) {
    if (data.MaxRows() >= kMaximumRows) return InsertOutcome::kTableFull;
    data.ResizeRows(data.MaxRows() + 1);
    outcome = InsertOutcome::kGrown;
  }
  // The end row is exclusive, and MaxRows is read after any growth. Inserting at row 40 of a full
  // table of 100 rows grows it to 101 and moves rows 40 to 100 to 41 to 101.
  data.MoveRows(row, data.MaxRows(), 1);
  StudyRow whole;
  whole.values = model.row_clipboard();
  whole.origins = model.row_clipboard_origins();
  // Index 0 is not part of the clipped study (DeleteRow blanks it), so the row keeps its own
  // entry, read before EmptyRow.
  whole.values[0] = data.values[static_cast<std::size_t>(row)][0];
  whole.origins[0] = data.origins[static_cast<std::size_t>(row)][0];
  whole.text = model.row_clipboard_text();
  data.EmptyRow(row);
  data.PutRow(row, whole);
  return outcome;
}

bool CutCell(TableModel& model, int row, int column) {
  TableData& data = model.data();
  if (!IsStudyRow(data, row) || !IsColumn(column)) return false;
  const auto r = static_cast<std::size_t>(row);
  float& cell = data.values[r][column];
  // Returning here leaves an earlier clip in place.
  if (cell == BlankValue) return false;
  model.cell_clipboard() = CellClip{cell, data.origins[r][column]};
  cell = BlankValue;
  data.origins[r][column] = kComputed;
  return true;
}

bool PasteCell(TableModel& model, int row, int column, stats::Reporter& reporter) {
  TableData& data = model.data();
  const float value = model.cell_clipboard().value;
  if (!IsStudyRow(data, row) || !IsColumn(column) || value == BlankValue) return false;
  // The clipboard's value was checked when it was entered: it converts the row unchecked and
  // stays in its cell as a typed entry.
  stats::EntryOptions pasted;
  pasted.check = false;
  pasted.origin = kTyped;
  stats::EnterValue(data.values, data.origins, row, column, value, pasted, reporter);
  return true;
}

}  // namespace spreadma
