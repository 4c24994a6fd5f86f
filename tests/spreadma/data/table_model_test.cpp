/*
 * Checks the table model apart from any window: what a new table holds, what a second Create
 * empties and what it leaves alone, and the column layout. For the layout, a width is set,
 * ComputeLayout is run, and only then are the column starts, total width and heading line compared
 * with expected values.
 */
#include "spreadma/data/table_model.h"

#include <gtest/gtest.h>

#include <string>

namespace spreadma {
namespace {

TEST(TableModel, FreshTablesAreEmpty) {
  TableModel model;
  ASSERT_EQ(model.MaxRows(), 100);
  // One more than MaxRows, because rows are indexed from 1 up to and including 100.
  ASSERT_EQ(model.values().size(), 101u);
  ASSERT_EQ(model.origins().size(), 101u);
  for (const ValueRow& row : model.values()) {
    for (float v : row) ASSERT_EQ(v, BlankValue);
  }
  for (const OriginRow& row : model.origins()) {
    for (std::int16_t f : row) ASSERT_EQ(f, 0);
  }
  for (const ValueRow& row : model.results()) {
    for (float v : row) ASSERT_EQ(v, BlankValue);
  }
  EXPECT_EQ(model.cell_clipboard().value, 0.0f);
  EXPECT_EQ(model.cell_clipboard().origin, 0);

  model.values()[3][kT] = 2.5f;
  model.origins()[3][kT] = kTyped;
  model.Create(200);
  EXPECT_EQ(model.MaxRows(), 200);
  EXPECT_EQ(model.values()[3][kT], BlankValue);
  EXPECT_EQ(model.origins()[3][kT], 0);
}

TEST(TableModel, RowClipboardStartsEmptyAndOutlivesANewTable) {
  TableModel model;
  for (int c = 1; c <= kStatisticColumns; ++c) {
    EXPECT_EQ(model.row_clipboard()[c], BlankValue);
    EXPECT_EQ(model.row_clipboard_origins()[c], 0);
  }
  model.row_clipboard()[kT] = 2.5f;
  model.row_clipboard_origins()[kT] = kTyped;
  // Create empties the cells, yet a copied row has to come through it with both its value and its
  // origin.
  model.Create(50);
  EXPECT_EQ(model.row_clipboard()[kT], 2.5f);
  EXPECT_EQ(model.row_clipboard_origins()[kT], kTyped);
}

// Column starts, total width and the heading line for the start width and a wider one.
TEST(TableModel, ColumnLayout) {
  const struct {
    int width;
    ColumnWidthRow start;
    int total;
  } cases[] = {
      {9, {0, 1, 14, 23, 32, 41, 50, 59, 68}, 74},
      {10, {0, 1, 14, 24, 34, 44, 54, 64, 74}, 80},
  };
  for (const auto& c : cases) {
    TableModel model;
    model.SetColumnWidths(c.width);
    model.ComputeLayout();
    EXPECT_EQ(model.column_widths()[kP], 13);
    EXPECT_EQ(model.column_widths()[kN], 7);
    EXPECT_EQ(model.column_widths()[kZ], c.width);
    EXPECT_EQ(model.column_start(), c.start);
    EXPECT_EQ(model.TotalWidth(), c.total);
    // Each heading centred in its column; "X²" (two characters) gets the odd blank after it.
    std::string expected(static_cast<std::size_t>(c.total + 8), ' ');
    const int w = c.width;
    expected[7 - 1] = 'p';
    const char* single = "dtrF";
    // Starts count from 1 and string indexes from 0, hence the final - 1. At width 9, d starts at
    // 14 and lands on index 14 + 4 - 1 = 17.
    for (int k = 0; k < 4; ++k) expected[c.start[2 + k] + (w - 1) / 2 - 1] = single[k];
    expected.replace(c.start[kX2] + (w - 2) / 2 - 1, 2, "X\xFD");
    expected[c.start[kZ] + (w - 1) / 2 - 1] = 'z';
    expected[c.start[kN] + 3 - 1] = 'N';
    EXPECT_EQ(model.heading_line(), expected) << "width " << w;
  }
  // A model with no layout calls already has the width 9 heading: p at index 6, d at 17.
  TableModel model;
  EXPECT_EQ(model.heading_line().substr(0, 20), "      p          d  ");
  EXPECT_EQ(model.decimals()[kD], 4.0f);
  EXPECT_EQ(model.decimals()[kF], 2.0f);
  EXPECT_EQ(model.decimals()[kN], 0.0f);
  EXPECT_EQ(model.headings()[kX2], "X\xFD");
}

}  // namespace
}  // namespace spreadma
