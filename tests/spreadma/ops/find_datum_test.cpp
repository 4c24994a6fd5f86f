// Find datum on the data: the search text, which cell matches, and how the view moves to it.
#include "spreadma/find_datum.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

TEST(FindSearchText, IsTheDoubleNumberText) {
  EXPECT_EQ(FindSearchText("2.5"), " 2.5");
  EXPECT_EQ(FindSearchText("0.5"), " .5");
  EXPECT_EQ(FindSearchText("1E-8"), " .00000001");
  EXPECT_EQ(FindSearchText("abc"), " 0");
  EXPECT_EQ(FindSearchText(""), " 0");
  EXPECT_EQ(FindSearchText("-3.402823E+38"), "-3.402823D+38");
}

struct Placed {
  int row;
  int column;
  float value;
};

TableData WithCells(std::initializer_list<Placed> cells, int rows = 100) {
  TableData data = TableData::Fresh(rows);
  for (const Placed& p : cells) data.values[p.row][p.column] = p.value;
  return data;
}

TEST(FindDatum, MatchesTheCellsTextCharacterForCharacter) {
  const TableData data = WithCells({{4, kT, 2.5f},
                                    {6, kR, 0.5f},
                                    {7, kZ, 1e-8f},
                                    {8, kD, 17.12346f},
                                    {9, kN, 0.0f},
                                    {10, kF, 12345678.0f},
                                    {11, kP, -0.0125f}});
  const struct {
    const char* typed;
    std::optional<CellPosition> found;
  } cases[] = {
      {"2.5", CellPosition{4, kT}},
      {"+2.50", CellPosition{4, kT}},
      {".5", CellPosition{6, kR}},
      {"0.5", CellPosition{6, kR}},
      {"5e-1", CellPosition{6, kR}},
      {"-.0125", CellPosition{11, kP}},
      {"17.12346", CellPosition{8, kD}},
      {"17.123456", std::nullopt},  // more digits than a cell's text holds
      {"1E-8", std::nullopt},       // .00000001 is not the cell's 1E-08
      {"12345678", std::nullopt},   // the cell's text is 1.234568E+07
      {"", CellPosition{9, kN}},    // no number reads as 0
      {"x", CellPosition{9, kN}},
      {"1e999", std::nullopt},
      {"123456789012345", std::nullopt},
      {"-3.402823E+38", std::nullopt},  // the number of an empty cell
      {"-3.4028230607370965E+38", std::nullopt},
      {"-2.5", std::nullopt},
  };
  for (const auto& k : cases) {
    const std::optional<CellPosition> found = FindDatum(data, k.typed);
    ASSERT_EQ(found.has_value(), k.found.has_value()) << k.typed;
    if (found) {
      EXPECT_EQ(found->row, k.found->row) << k.typed;
      EXPECT_EQ(found->column, k.found->column) << k.typed;
    }
  }
}

TEST(FindDatum, TheFirstRowWinsAndInItTheRightmostColumn) {
  const TableData data = WithCells({{5, kT, 3.0f}, {5, kZ, 3.0f}, {9, kN, 3.0f}, {2, kP, 4.0f}});
  const std::optional<CellPosition> found = FindDatum(data, "3");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, 5);
  EXPECT_EQ(found->column, kZ);
}

TEST(FindDatum, AnEmptyTableHoldsNoMatchAndTheLastRowIsSearched) {
  EXPECT_FALSE(FindDatum(TableData::Fresh(15), "0"));
  const TableData last = WithCells({{kMaximumRows, kN, 20.0f}}, kMaximumRows);
  const std::optional<CellPosition> found = FindDatum(last, "20");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, kMaximumRows);
}

// The quick pass over values far from the number never hides a match: every value whose text
// reads back as a number is found by that text.
TEST(FindDatum, FindsEveryValueByItsOwnText) {
  const float values[] = {1.0f,       0.1f,         1e-7f,         1.5e-7f,      9999999.0f,
                          9999999.5f, 0.123456789f, -5.275999e11f, 3.402823e38f, 1e-38f,
                          1.4e-45f,   -0.00083f,    65504.0f,      2.3456f,      0.0001f};
  for (float v : values) {
    const TableData data = WithCells({{3, kD, v}});
    const std::string text = NumberText(v);
    const std::optional<CellPosition> found = FindDatum(data, text);
    // A text in exponent form reads back as a double whose text has the letter D: no match.
    if (text.find('E') != std::string::npos) {
      EXPECT_FALSE(found) << text;
    } else {
      ASSERT_TRUE(found) << text;
      EXPECT_EQ(found->row, 3);
    }
  }
}

struct ViewCase {
  int max_rows;
  int column_width;
  ViewState before;  // with the cursor already on the cell found
  ViewState after;
  bool rows, columns;
};

TEST(BringCellIntoView, MovesRowsAndColumnsOnlyWhenTheCellIsNotShown) {
  const ViewCase cases[] = {
      // Shown already: nothing moves.
      {100, 9, {10, 4, 1, 1}, {10, 4, 1, 1}, false, false},
      // Row 95 of 100: the rows end at the last row.
      {100, 9, {95, 2, 1, 1}, {95, 2, 86, 1}, true, false},
      {100, 9, {40, 2, 1, 1}, {40, 2, 40, 1}, true, false},
      // Above the rows shown.
      {100, 9, {3, 2, 50, 1}, {3, 2, 3, 1}, true, false},
      // Left of the first column shown.
      {100, 9, {1, 1, 1, 3}, {1, 1, 1, 1}, false, true},
      // Column N not drawn with wide columns: from column 2 the widths up to N add up to 67.
      {100, 10, {1, 8, 1, 1}, {1, 8, 1, 2}, false, true},
      // Columns of 20: F to N add up to 67, r to N to 87.
      {100, 20, {1, 6, 1, 1}, {1, 6, 1, 5}, false, true},
      {100, 20, {1, 8, 1, 1}, {1, 8, 1, 5}, false, true},
      // Columns of 30: from d on, F starts beyond column 78, so d stays first.
      {100, 30, {1, 2, 1, 4}, {1, 2, 1, 2}, false, true},
      // Columns of 70: z and N add up to 77, so never right of the cursor's z.
      {100, 70, {1, 7, 1, 1}, {1, 7, 1, 7}, false, true},
      // Row and column together.
      {15, 10, {15, 8, 1, 1}, {15, 8, 1, 2}, false, true},
      {32767, 10, {32767, 8, 1, 1}, {32767, 8, 32753, 2}, true, true},
  };
  for (const ViewCase& k : cases) {
    TableModel model(k.max_rows);
    model.SetColumnWidths(k.column_width);
    model.ComputeLayout();
    model.view() = k.before;
    const ViewMove moved = BringCellIntoView(model);
    EXPECT_EQ(model.view().top_row, k.after.top_row) << k.before.cursor_row;
    EXPECT_EQ(model.view().left_column, k.after.left_column) << k.before.cursor_column;
    EXPECT_EQ(moved.rows, k.rows);
    EXPECT_EQ(moved.columns, k.columns);
  }
}

}  // namespace
}  // namespace spreadma
