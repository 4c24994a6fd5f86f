// The table's whole-column, whole-row and clipboard operations on the data alone: fill and
// erase a column, erase the rows from one row down, delete a row into the row clipboard and
// insert it again, cut a cell into the cell clipboard and paste it back. Nothing here touches
// the screen; the editor asks the questions, redraws and reports (table_ops.cpp).
//
// A row's texts (its label and further columns) move with it and go only with it: F7 and F8
// carry them through the row clipboard, F11 erases them with the rows; the column and cell
// operations leave them.
//
// Rows count from 1 (study rows 1 to MaxRows), columns from 1 (p) to 8 (N). A row or column
// outside the table changes nothing.
#pragma once

#include "spreadma/data/table_model.h"
#include "spreadma/stats/progress.h"

namespace spreadma {

// True when any study cell of the row holds a value (flags alone do not count).
bool RowHoldsValue(const TableData& data, int row);

// Stores value in the column of every study row; origin flags stay, no row is converted.
void FillColumn(TableData& data, int column, float value);

// Empties the column of every study row (BlankValue, flag 0).
void EraseColumn(TableData& data, int column);

// Empties every cell and text of the rows from `row` to the last (BlankValue, flag 0); the
// result rows stay.
void EraseRowsFrom(TableData& data, int row);

// Moves the row into the clipboard (values, flags and texts), moves the rows below it up by one and
// leaves the last row empty.
void DeleteRow(TableModel& model, int row);

// How an insertion of the row clipboard went.
enum class InsertOutcome {
  kInserted,  // the rows from `row` down moved by one; the last row was empty and is gone
  kGrown,  // the last row held a study (a value or a text), so the table grew by one row to keep it
  kTableFull,  // the last row held a study and the table has kMaximumRows rows: nothing changed
};

// Inserts the row clipboard's values, flags and texts at `row`, moving that row and those below it
// down by one. A study in the last row is never dropped: the table grows by one row for it,
// up to kMaximumRows rows. The clipboard keeps its contents.
InsertOutcome InsertClipboardRow(TableModel& model, int row);

// Cuts the cell into the cell clipboard (value and flag) and empties it. An empty cell changes
// nothing: false.
bool CutCell(TableModel& model, int row, int column);

// Pastes the cell clipboard's value into the cell as a typed entry (flag 1, the stored flag is
// not used), converts the row from it and keeps the pasted value in its cell whatever the
// conversion made of it. A clipboard holding BlankValue changes nothing: false.
bool PasteCell(TableModel& model, int row, int column, stats::Reporter& reporter);

}  // namespace spreadma
