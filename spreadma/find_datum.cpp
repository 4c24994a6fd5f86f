#include "spreadma/find_datum.h"

#include <algorithm>
#include <cmath>

#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

// A cell's text can equal the search text only when the value lies within a millionth of the
// searched number: both texts are the same decimal, the cell's rounded to 7 significant digits
// (within 5E-7 of it), the search's to 16. Cells further off are passed over without writing
// their text.
bool CouldMatch(float value, double searched) {
  return std::fabs(static_cast<double>(value) - searched) <= std::fabs(searched) * 1e-6;
}

// The rightmost column of the row whose text is the search text, or 0.
int RightmostMatch(const ValueRow& cells, double searched, const std::string& text,
                   std::string& scratch) {
  for (int c = kN; c >= kP; --c) {
    const float v = cells[c];
    if (v == BlankValue || !CouldMatch(v, searched)) continue;
    scratch.clear();
    AppendNumberText(scratch, v);
    if (scratch == text) return c;
  }
  return 0;
}

// The start of column c on the screen when `left` is the first column shown: the column
// occupies screen columns offset + 1 to offset + its width.
int ScreenOffset(const TableModel& model, int c, int left) {
  return model.column_start()[c] - model.column_start()[left] + 5;
}

// True when column c is drawn with `left` as the first column shown (it ends by column 79).
bool ColumnDrawn(const TableModel& model, int c, int left) {
  return c >= left && ScreenOffset(model, c, left) + model.column_widths()[c] <= 79;
}

}  // namespace

std::string FindSearchText(std::string_view entry) {
  return NumberText(ReadNumber(entry));
}

std::optional<CellPosition> FindDatum(const TableData& data, std::string_view entry) {
  const double searched = ReadNumber(entry);
  const std::string text = NumberText(searched);
  std::string scratch;
  for (int r = 1; r <= data.MaxRows(); ++r) {
    const int c = RightmostMatch(data.values[static_cast<std::size_t>(r)], searched, text, scratch);
    if (c != 0) return CellPosition{r, c};
  }
  return std::nullopt;
}

ViewMove BringCellIntoView(TableModel& model) {
  ViewState& view = model.view();
  ViewMove moved;
  if (view.cursor_row < view.top_row || view.cursor_row > view.top_row + 14) {
    view.top_row = static_cast<std::int16_t>(
        std::max(1, std::min<int>(view.cursor_row, model.MaxRows() - 14)));
    moved.rows = true;
  }
  const int cursor = view.cursor_column;
  if (!ColumnDrawn(model, cursor, view.left_column)) {
    int left = cursor;
    bool all_start_inside = true;
    for (int c = left; c <= kN; ++c) all_start_inside &= ScreenOffset(model, c, left) <= 78;
    if (all_start_inside) {
      // The leftmost column from which the widths up to N add up to no more than 73.
      int sum = 0;
      int leftmost = kN + 1;
      for (int c = kN; c >= kP; --c) {
        sum += model.column_widths()[c];
        if (sum > 73) break;
        leftmost = c;
      }
      left = std::min(leftmost, cursor);
    }
    view.left_column = static_cast<std::int16_t>(left);
    moved.columns = true;
  }
  return moved;
}

}  // namespace spreadma
