/*
 * Builds, edits and resizes the tables of study rows, and works out column starts and the heading
 * line from the column widths. The row operations keep values and origins at one length, with row
 * 0 as an extra row before the studies. The texts table stays empty until a row needs a text, then
 * gets the same length, so code here reaches it through TextOf or MutableText. Layout is not
 * refreshed by itself: ComputeLayout has to run after widths or headings change.
 */
#include "spreadma/data/table_model.h"

#include <algorithm>

namespace spreadma {

const HeadingRow& StandardHeadings() {
  static const HeadingRow headings = {"", "p", "d", "t", "r", "F", "X\xFD", "z", "N"};
  return headings;
}

const DecimalsRow& StandardDecimals() {
  static const DecimalsRow decimals = {0, 0, 4, 3, 4, 2, 3, 3, 0};
  return decimals;
}

TableData TableData::Fresh(int max_rows) {
  TableData data;
  // Clamped before the 1 for row 0 is added, so 100 study rows give 101 entries and a negative
  // count still leaves row 0.
  const auto rows = static_cast<std::size_t>(std::clamp(max_rows, 0, kMaximumRows)) + 1;
  data.values.assign(rows, BlankRow());
  data.origins.assign(rows, OriginRow{});
  data.results.fill(BlankRow());
  return data;
}

const RowText* TableData::TextOf(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= texts.size()) return nullptr;
  return &texts[static_cast<std::size_t>(row)];
}

std::vector<std::string> TableData::LabelsByRow() const {
  std::vector<std::string> labels;
  if (!HasLabels()) return labels;
  labels.resize(values.size());
  for (int r = 1; r <= MaxRows(); ++r) labels[static_cast<std::size_t>(r)] = std::string(LabelOf(r));
  return labels;
}

std::string_view TableData::LabelOf(int row) const {
  const RowText* text = TextOf(row);
  return text != nullptr ? std::string_view(text->label()) : std::string_view();
}

// The resize can move every RowText, so pointers from TextOf and earlier references may dangle
// after this call. A row outside the table, a negative one included, makes at() throw.
RowText& TableData::MutableText(int row) {
  if (texts.size() < values.size()) texts.resize(values.size());
  return texts.at(static_cast<std::size_t>(row));
}

bool TableData::HasLabels() const {
  // Row 0 is skipped because it is no study; the test for an empty vector keeps the start from
  // passing end().
  return std::any_of(texts.begin() + (texts.empty() ? 0 : 1), texts.end(),
                     [](const RowText& t) { return !t.label().empty(); });
}

bool TableData::HasTexts() const {
  return !extra_names.empty() || HasLabels();
}

bool TableData::RowHoldsStudy(int row) const {
  if (row < 1 || row > MaxRows()) return false;
  const auto r = static_cast<std::size_t>(row);
  for (int c = kP; c <= kN; ++c) {
    // BlankValue is a finite number, not a NaN, so plain comparison recognises an empty cell.
    if (values[r][c] != BlankValue || origins[r][c] != 0) return true;
  }
  const RowText* text = TextOf(row);
  return text != nullptr && !text->Empty();
}

StudyRow TableData::CopyRow(int row) const {
  StudyRow whole;
  if (row < 0 || row > MaxRows()) return whole;
  whole.values = values[static_cast<std::size_t>(row)];
  whole.origins = origins[static_cast<std::size_t>(row)];
  if (const RowText* text = TextOf(row)) whole.text = *text;
  return whole;
}

void TableData::PutRow(int row, const StudyRow& whole) {
  if (row < 0 || row > MaxRows()) return;
  values[static_cast<std::size_t>(row)] = whole.values;
  origins[static_cast<std::size_t>(row)] = whole.origins;
  // A row without texts must still overwrite old ones once the texts table exists, but does not
  // create that table.
  if (!whole.text.Empty() || TextOf(row) != nullptr) MutableText(row) = whole.text;
}

void TableData::EmptyRow(int row) {
  if (row < 0 || row > MaxRows()) return;
  const auto r = static_cast<std::size_t>(row);
  for (int c = kP; c <= kN; ++c) {
    values[r][c] = BlankValue;
    origins[r][c] = kComputed;
  }
  if (r < texts.size()) texts[r] = RowText{};
}

// The rows are small arrays and the texts move their strings, so a long table shifts as one
// block move.
void TableData::MoveRows(int first, int last, int by) {
  first = std::max(first, 0);
  last = std::min(last, MaxRows() + 1);
  // A move that would leave the table at either end is dropped whole, not shortened.
  if (first >= last || by == 0 || first + by < 0 || last + by > MaxRows() + 1) return;
  auto move = [&](auto& table) {
    if (table.size() < values.size()) return;
    // Source and target may overlap, so the copy order follows the direction: rows 3-5 moved by 1
    // go 5, 4, 3, since starting with 3 would overwrite 4 unread.
    if (by < 0) {
      std::move(table.begin() + first, table.begin() + last, table.begin() + first + by);
    } else {
      std::move_backward(table.begin() + first, table.begin() + last, table.begin() + last + by);
    }
  };
  move(texts);  // before values: its size is checked against theirs
  move(values);
  move(origins);
}

void TableData::ResizeRows(int max_rows) {
  const auto rows = static_cast<std::size_t>(std::clamp(max_rows, 0, kMaximumRows)) + 1;
  values.resize(rows, BlankRow());
  origins.resize(rows, OriginRow{});
  // An empty texts table stays empty; one in use must keep the length of values.
  if (!texts.empty()) texts.resize(rows);
}

TableModel::TableModel(int max_rows) {
  Create(max_rows);
  SetColumnWidths(kStartColumnWidth);
  SetHeadingsAndDecimals();
  // Comes last because it reads both the widths and the headings set above.
  ComputeLayout();
}

void TableModel::Create(int max_rows) {
  data_ = TableData::Fresh(std::clamp(max_rows, 1, kMaximumRows));
}

void TableModel::SetColumnWidths(int column_width) {
  column_widths_.fill(static_cast<std::int16_t>(column_width));
  column_widths_[0] = 0;
  column_widths_[kP] = kPColumnWidth;
  column_widths_[kN] = kNColumnWidth;
}

void TableModel::SetHeadingsAndDecimals() {
  headings_ = StandardHeadings();
  decimals_ = StandardDecimals();
}

int TableModel::TotalWidth() const {
  int total = 0;
  for (int c = 1; c <= kStatisticColumns; ++c) total += column_widths_[c];
  return total;
}

// ColumnStart(1) is 1 and each later column starts after the widths before it; the heading line
// holds every heading centred in its column (an odd spare blank goes to the right).
void TableModel::ComputeLayout() {
  column_start_.fill(0);
  int start = 1;
  for (int c = 1; c <= kStatisticColumns; ++c) {
    column_start_[c] = static_cast<std::int16_t>(start);
    start += column_widths_[c];
  }
  heading_line_.assign(static_cast<std::size_t>(std::max(TotalWidth() + 8, 0)), ' ');
  for (int c = 1; c <= kStatisticColumns; ++c) {
    const std::string& heading = headings_[c];
    const int length = static_cast<int>(heading.size());
    // With widths 13, 9 and 7, column 6 starts at 50 and its two-character heading at 50 + (9 - 2)
    // / 2 = 53, leaving 3 blanks before it and 4 after.
    const int position = column_start_[c] + (column_widths_[c] - length) / 2;  // 1-based
    for (int i = 0; i < length; ++i) {
      const int at = position - 1 + i;
      // A heading wider than its column can reach past the line's ends; those characters are
      // dropped.
      if (at >= 0 && at < static_cast<int>(heading_line_.size())) heading_line_[at] = heading[i];
    }
  }
}

}  // namespace spreadma
