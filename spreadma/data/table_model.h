// The data table's model: the stored tables (values, origin flags, results), the per-column
// layout (widths, decimals, headings, start columns, heading line), the view state and the two
// clipboards. Pure data: nothing here touches the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "spreadma/data/row_text.h"
#include "spreadma/data/table_data.h"

namespace spreadma {

// Fixed sizes of the table window and its data.
inline constexpr int kWindowHeight = 17;  // inside the frame: entry line, headings, 15 study rows
inline constexpr int kWindowWidth = 78;   // character columns inside the frame
inline constexpr int kStatisticColumns = 8;
inline constexpr int kMinimumRows = kWindowHeight - 2;  // 15
inline constexpr int kMaximumRows = 32767;              // study rows are counted in 16 bits
inline constexpr int kStartRows = 100;                  // MaxRows when the program starts
inline constexpr int kStartColumnWidth = 9;             // ColumnWidth when the program starts
inline constexpr int kPColumnWidth = 13;
inline constexpr int kNColumnWidth = 7;

using ColumnWidthRow = std::array<std::int16_t, kColumnCount>;
using DecimalsRow = std::array<float, kColumnCount>;
using HeadingRow = std::array<std::string, kColumnCount>;

// The headings of columns 0-8 as screen texts (code page 437; "X²" is 'X' and byte 253).
const HeadingRow& StandardHeadings();
// The decimals shown in columns 0-8 (column 1, p, is shown by its own rule and holds 0).
const DecimalsRow& StandardDecimals();

// One study row whole: its values, origin flags and texts (what a row operation moves, and
// what an undo keeps of a row).
struct StudyRow {
  ValueRow values = BlankRow();
  OriginRow origins{};
  RowText text;
};

// What a data file holds: rows 0 to MaxRows of values and flags, and the three result rows;
// and what only a CSV file holds besides: the study rows' texts (labels and further columns)
// and the further columns' names.
struct TableData {
  ValueTable values;
  OriginTable origins;
  ResultTable results;
  // Rows 0 to MaxRows like values, or empty while no row has a text (a table without labels
  // costs nothing); moved with their rows by every row operation.
  std::vector<RowText> texts;
  // The header names of the further columns of the CSV file, in the file's order.
  std::vector<std::string> extra_names;
  // The field separator of the CSV file the table came from (';' for a file written with
  // semicolons and decimal commas): a CSV save writes the file in the same way.
  char csv_separator = ',';

  // Tables for max_rows study rows (rows 0 to max_rows, max_rows clamped to 0..32767), every
  // value BlankValue, every flag 0, no texts.
  static TableData Fresh(int max_rows);
  int MaxRows() const { return static_cast<int>(values.size()) - 1; }

  // The row's texts, or nullptr when it has none.
  const RowText* TextOf(int row) const;
  // The row's label ("" when it has none).
  std::string_view LabelOf(int row) const;
  // The row's texts to change (making room for the texts of every row first).
  RowText& MutableText(int row);
  // True when a row has a label, or the table has further columns.
  bool HasTexts() const;
  bool HasLabels() const;
  // The label of every row by its index (rows 0 to MaxRows), or no element at all when no row
  // has a label.
  std::vector<std::string> LabelsByRow() const;
  // True when the row holds a value, a flag other than 0 or a text.
  bool RowHoldsStudy(int row) const;

  // The whole row, and the row put back whole (rows outside the table: an empty row, nothing).
  StudyRow CopyRow(int row) const;
  void PutRow(int row, const StudyRow& whole);
  // Empties the row's cells (BlankValue, flag 0) and texts.
  void EmptyRow(int row);
  // Moves rows [first, last) by `by` rows (negative: up) with their texts; the rows moved over
  // are overwritten, and the caller empties (EmptyRow) or fills the ones left behind.
  void MoveRows(int first, int last, int by);
  // Grows or shrinks the table to rows 0 .. max_rows (new rows empty).
  void ResizeRows(int max_rows);
};

// Where the user is in the table; every field is 1 after a fresh draw of the window.
struct ViewState {
  std::int16_t cursor_row = 1;
  std::int16_t cursor_column = 1;
  std::int16_t top_row = 1;
  std::int16_t left_column = 1;
};

// The last cell cut: a value and its origin flag (both 0 before the first cut).
struct CellClip {
  float value = 0.0f;
  std::int16_t origin = 0;
};

// The table's state for the whole run of the program.
class TableModel {
 public:
  explicit TableModel(int max_rows = kStartRows);

  // Discards all data and makes blank tables for max_rows study rows (clamped to 1..32767).
  void Create(int max_rows);
  // Puts data read completely from a file in place of the current tables.
  void Replace(TableData&& data) { data_ = std::move(data); }

  int MaxRows() const { return data_.MaxRows(); }
  TableData& data() { return data_; }
  const TableData& data() const { return data_; }
  ValueTable& values() { return data_.values; }
  const ValueTable& values() const { return data_.values; }
  OriginTable& origins() { return data_.origins; }
  const OriginTable& origins() const { return data_.origins; }
  ResultTable& results() { return data_.results; }
  const ResultTable& results() const { return data_.results; }

  // Sets ColumnWidths: column 1 is 13, column 8 is 7, columns 2-7 take column_width.
  void SetColumnWidths(int column_width);
  const ColumnWidthRow& column_widths() const { return column_widths_; }
  const HeadingRow& headings() const { return headings_; }
  const DecimalsRow& decimals() const { return decimals_; }
  // Sets the headings and decimals of every column to their standard values.
  void SetHeadingsAndDecimals();

  // Recomputes ColumnStart and HeadingLine from the current ColumnWidths.
  void ComputeLayout();
  const ColumnWidthRow& column_start() const { return column_start_; }
  const std::string& heading_line() const { return heading_line_; }
  // The sum of the eight column widths.
  int TotalWidth() const;

  ViewState& view() { return view_; }
  const ViewState& view() const { return view_; }
  void ResetView() { view_ = ViewState{}; }

  // The last row deleted with F7 (columns 1-8): its values and origin flags. Empty (every value
  // BlankValue, every flag 0) until the first F7; kept for the whole run, like the cell
  // clipboard, so a row deleted before a visit to the menus or a new table can be put back.
  ValueRow& row_clipboard() { return row_clipboard_; }
  const ValueRow& row_clipboard() const { return row_clipboard_; }
  OriginRow& row_clipboard_origins() { return row_clipboard_origins_; }
  const OriginRow& row_clipboard_origins() const { return row_clipboard_origins_; }
  // The texts of the last row deleted with F7 (its label and further columns).
  RowText& row_clipboard_text() { return row_clipboard_text_; }
  const RowText& row_clipboard_text() const { return row_clipboard_text_; }

  CellClip& cell_clipboard() { return cell_clipboard_; }
  const CellClip& cell_clipboard() const { return cell_clipboard_; }

 private:
  TableData data_;
  ColumnWidthRow column_widths_{};
  ColumnWidthRow column_start_{};
  DecimalsRow decimals_{};
  HeadingRow headings_;
  std::string heading_line_;
  ViewState view_;
  ValueRow row_clipboard_ = BlankRow();
  OriginRow row_clipboard_origins_{};
  RowText row_clipboard_text_;
  CellClip cell_clipboard_;
};

}  // namespace spreadma
