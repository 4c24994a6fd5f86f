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
  const auto rows = static_cast<std::size_t>(std::clamp(max_rows, 0, kMaximumRows)) + 1;
  data.values.assign(rows, BlankRow());
  data.origins.assign(rows, OriginRow{});
  data.results.fill(BlankRow());
  return data;
}

TableModel::TableModel(int max_rows) {
  Create(max_rows);
  SetColumnWidths(kStartColumnWidth);
  SetHeadingsAndDecimals();
  ComputeLayout();
}

void TableModel::Create(int max_rows) {
  data_ = TableData::Fresh(std::clamp(max_rows, 1, kMaximumRows));
  history_.Clear();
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
    const int position = column_start_[c] + (column_widths_[c] - length) / 2;  // 1-based
    for (int i = 0; i < length; ++i) {
      const int at = position - 1 + i;
      if (at >= 0 && at < static_cast<int>(heading_line_.size())) heading_line_[at] = heading[i];
    }
  }
}

}  // namespace spreadma
