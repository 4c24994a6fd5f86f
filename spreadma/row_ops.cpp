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

// Empties the study cells (columns 1-8) of one row.
void EmptyRow(TableData& data, std::size_t row) {
  for (int c = kP; c <= kN; ++c) {
    data.values[row][c] = BlankValue;
    data.origins[row][c] = kComputed;
  }
}

}  // namespace

bool RowHoldsValue(const TableData& data, int row) {
  if (!IsStudyRow(data, row)) return false;
  const ValueRow& cells = data.values[static_cast<std::size_t>(row)];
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
  for (auto r = static_cast<std::size_t>(row); r < data.values.size(); ++r) EmptyRow(data, r);
}

// The whole rows move at once (each row is a small array), so a long table shifts as one
// block move.
void DeleteRow(TableModel& model, int row) {
  TableData& data = model.data();
  if (!IsStudyRow(data, row)) return;
  const auto r = static_cast<std::size_t>(row);
  model.row_clipboard() = data.values[r];
  model.row_clipboard_origins() = data.origins[r];
  model.row_clipboard()[0] = BlankValue;
  model.row_clipboard_origins()[0] = 0;
  std::move(data.values.begin() + row + 1, data.values.end(), data.values.begin() + row);
  std::move(data.origins.begin() + row + 1, data.origins.end(), data.origins.begin() + row);
  EmptyRow(data, data.values.size() - 1);
}

InsertOutcome InsertClipboardRow(TableModel& model, int row) {
  TableData& data = model.data();
  if (!IsStudyRow(data, row)) return InsertOutcome::kInserted;
  InsertOutcome outcome = InsertOutcome::kInserted;
  if (RowHoldsValue(data, data.MaxRows())) {
    if (data.MaxRows() >= kMaximumRows) return InsertOutcome::kTableFull;
    data.values.push_back(BlankRow());
    data.origins.push_back(OriginRow{});
    outcome = InsertOutcome::kGrown;
  }
  std::move_backward(data.values.begin() + row, data.values.end() - 1, data.values.end());
  std::move_backward(data.origins.begin() + row, data.origins.end() - 1, data.origins.end());
  const auto r = static_cast<std::size_t>(row);
  for (int c = kP; c <= kN; ++c) {
    data.values[r][c] = model.row_clipboard()[c];
    data.origins[r][c] = model.row_clipboard_origins()[c];
  }
  return outcome;
}

bool CutCell(TableModel& model, int row, int column) {
  TableData& data = model.data();
  if (!IsStudyRow(data, row) || !IsColumn(column)) return false;
  const auto r = static_cast<std::size_t>(row);
  float& cell = data.values[r][column];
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
