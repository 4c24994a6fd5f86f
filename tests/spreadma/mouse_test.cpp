// The mouse in the table: a press choosing a cell, the scroll bars' zones, and the repeat of a
// held button measured on the test clock.
#include <gtest/gtest.h>

#include "table_fixture.h"

namespace table_test {
namespace {

class Mouse : public TableTest {};

TEST_F(Mouse, APressChoosesTheCellUnderIt) {
  struct Case {
    int row, col, wantRow, wantColumn;
  };
  const Case cases[] = {
      {8, 40, 4, 4},    // r occupies 37-45
      {5, 6, 1, 1},     // p's first column
      {5, 18, 1, 1},    // p's last column
      {5, 19, 1, 2},    // d's first
      {19, 79, 15, 8},  // N's last
      {2, 30, 1, 3},    // the title row: the top row shown
      {25, 3, 15, 1},   // the status line: the bottom row shown
      {22, 50, 15, 5},  // a result row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    shared.TableState = 0;
    be.Click(c.row, c.col).Key("\x1b");
    ASSERT_TRUE(Run());
    EXPECT_EQ(View().cursor_row, c.wantRow);
    EXPECT_EQ(View().cursor_column, c.wantColumn);
  }
}

TEST_F(Mouse, ScrollBarZones) {
  struct Case {
    int row, col;
    int startRow, startColumn;
    int wantTop, wantRow, wantColumn;
  };
  const Case cases[] = {
      {20, 28, 1, 5, 1, 1, 1},     // ◄◄ : Left, repeated without delay while pressed
      {20, 35, 1, 5, 1, 1, 4},     // ◄ : Left
      {20, 40, 1, 5, 1, 1, 5},     // │ : nothing
      {20, 45, 1, 5, 1, 1, 6},     // ► : Right
      {20, 52, 1, 5, 1, 1, 8},     // ►► : Right, repeated without delay while pressed
      {20, 10, 1, 5, 1, 1, 5},     // the frame: nothing
      {6, 80, 20, 1, 5, 5, 1},     // ▲▲ : Page Up
      {10, 80, 20, 1, 19, 19, 1},  // ▲ : Up
      {12, 80, 20, 1, 20, 20, 1},  // ─ : nothing
      {14, 80, 20, 1, 20, 21, 1},  // ▼ : Down
      {17, 80, 20, 1, 35, 35, 1},  // ▼▼ : Page Down
      {4, 80, 20, 1, 20, 20, 1},   // above the bar: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    shared.TableState = 0;
    be.Key("\x1b");
    ASSERT_TRUE(Run());
    auto& v = table.Model().view();
    v.top_row = static_cast<std::int16_t>(c.startRow);
    v.cursor_row = static_cast<std::int16_t>(c.startRow);
    v.cursor_column = static_cast<std::int16_t>(c.startColumn);
    shared.TableState = 2;
    be.Click(c.row, c.col).Key("\x1b");
    ASSERT_TRUE(Run());
    EXPECT_EQ(v.top_row, c.wantTop);
    EXPECT_EQ(v.cursor_row, c.wantRow);
    EXPECT_EQ(v.cursor_column, c.wantColumn);
  }
}

// Holding ▼: one row at once, the next after 0.2 s, the next 0.198 s later (k = 0.1), ...
TEST_F(Mouse, AHeldArrowRepeatsFasterAndStopsWhenReleased) {
  struct Case {
    std::vector<int> waitsMs;
    int wantRow;
  };
  const Case cases[] = {
      {{}, 2},         {{199}, 2},      {{200}, 3},
      {{200, 198}, 3}, {{200, 199}, 4}, {{100, 100}, 3},  // the clock's steps add up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantRow);
    shared.TableState = 0;
    be.Press(13, 80);
    for (int ms : c.waitsMs) be.WaitMillis(ms);
    EXPECT_FALSE(Run());  // ends waiting, the button still held
    EXPECT_EQ(View().cursor_row, c.wantRow);
    be.Release(13, 80);
    con.WaitForInput();
  }
  // Released, it stops: the loop then sleeps until the next event.
  shared.TableState = 0;
  be.Press(13, 80).WaitMillis(100).Release(13, 80).WaitMillis(1000).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_row, 2);
}

TEST_F(Mouse, TheOuterArrowsRepeatWithoutDelayAndThenSleep) {
  be.Press(20, 52);  // ►► held: Right at once, again and again, up to column N
  EXPECT_FALSE(Run());
  EXPECT_EQ(View().cursor_column, 8);
}

TEST_F(Mouse, AHeldButtonOnACellRepeatsAsleep) {
  be.Press(8, 40).WaitMillis(200).WaitMillis(198).WaitMillis(195);
  EXPECT_FALSE(Run());
  EXPECT_EQ(View().cursor_row, 4);
  EXPECT_EQ(View().cursor_column, 4);
}

}  // namespace
}  // namespace table_test
