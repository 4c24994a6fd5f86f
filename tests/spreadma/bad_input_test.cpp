// Bad input: presses everywhere on the screen and long streams of arbitrary keys end in a
// defined state, the cursor in the table and every cell a finite number or empty.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "spreadma/data/table_data.h"
#include "table_fixture.h"

namespace table_test {
namespace {

// Runs the table on scripted clicks and keys and then checks its state instead of any particular
// result. Each test queues input on the backend, sets the shared variables that the table reads on
// entry, calls Run and then ExpectSound. One test sweeps the screen systematically, the other
// draws random keys from fixed seeds.
class BadInput : public TableTest {
 public:
  // Checks the view first and then each value of the model. The window shows 15 rows, so the
  // cursor may be at most 14 below the top row: with the top at 3, rows 3 to 17.
  void ExpectSound() {
    const auto& v = View();
    EXPECT_GE(v.cursor_row, 1);
    EXPECT_LE(v.cursor_row, table.Model().MaxRows());
    EXPECT_GE(v.top_row, 1);
    EXPECT_LE(v.top_row, v.cursor_row);
    EXPECT_LE(v.cursor_row, v.top_row + 14);
    EXPECT_GE(v.cursor_column, 1);
    EXPECT_LE(v.cursor_column, 8);
    EXPECT_LE(v.left_column, v.cursor_column);
    EXPECT_EQ(con.screen().BoundsViolations(), 0u);
    // Empty cells pass too, because the value that marks them is itself finite; infinity or NaN
    // from an entry or a calculation fails.
    for (const auto& row : table.Model().values())
      for (float x : row) EXPECT_TRUE(std::isfinite(x));
  }
};

// Starts at row 2, since a press in row 1 leaves the table and the rest of the clicks would not
// reach it.
TEST_F(BadInput, PressesOnEveryCellOfTheScreen) {
  // The width decides which column lies under a press and how far the table scrolls sideways, so
  // each width repeats the sweep.
  for (int width : {9, 40, 74}) {
    SCOPED_TRACE(width);
    shared.ColumnWidth = static_cast<std::int16_t>(width);
    for (int row = 2; row <= 25; ++row) {
      // Set before every run, because the shared variables outlive the call to Run.
      shared.TableState = 0;
      for (int col = 1; col <= 80; ++col) be.Click(row, col);
      // Escape after the 80 clicks ends the run, which is why Run must return true.
      be.Key("\x1b");
      ASSERT_TRUE(Run());
      ExpectSound();
    }
  }
  // No Escape is queued this time, so a true result shows that the press itself ended the run.
  shared.TableState = 2;
  be.Click(1, 80);  // the menu bar: the table is left
  ASSERT_TRUE(Run());
}

TEST_F(BadInput, ArbitraryKeyStreams) {
  // Enter is listed three times and so makes up 3 of 28 draws, which completes more entries. With
  // digits, signs and e, exponents too large for a float can come up. Escape is missing, so the
  // stream has no plain way out.
  const std::vector<std::string> keys = {"0",
                                         "1",
                                         "5",
                                         ".",
                                         "-",
                                         "+",
                                         "e",
                                         "E",
                                         "x",
                                         " ",
                                         "\r",
                                         "\r",
                                         "\r",
                                         "\b",
                                         "\t",
                                         "\x01",
                                         console::ExtendedKey(console::scan::kUp),
                                         console::ExtendedKey(console::scan::kDown),
                                         console::ExtendedKey(console::scan::kLeft),
                                         console::ExtendedKey(console::scan::kRight),
                                         console::ExtendedKey(console::scan::kPgUp),
                                         console::ExtendedKey(console::scan::kPgDn),
                                         console::ExtendedKey(console::scan::kHome),
                                         console::ExtendedKey(console::scan::kEnd),
                                         console::ExtendedKey(console::scan::kShiftTab),
                                         console::ExtendedKey(console::scan::kF2),
                                         console::ExtendedKey(console::scan::kF3),
                                         console::ExtendedKey(console::scan::kDelete)};
  // The six seeds cover all four pairings of rows and width: odd seeds get 15 rows, exactly one
  // window, even ones 300; seeds 3 and 6 get width 60, the others 9.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // Seeded with a constant, so a failing stream can be repeated from the seed in the trace.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    shared = spreadma::SharedVariables{};
    shared.TableCommand = 0;
    shared.MaxRows = static_cast<std::int16_t>(seed % 2 ? 15 : 300);
    shared.ColumnWidth = static_cast<std::int16_t>(seed % 3 ? 9 : 60);
    for (int i = 0; i < 1500; ++i) be.Key(keys[pick(random)]);
    Run();  // may end inside a dialog or a field
    // Checked wherever the stream stopped. The loop below then uses up the keys still queued, so
    // that none of them reach the next seed.
    ExpectSound();
    while (!be.ScriptDone()) con.WaitForInput();
  }
}

}  // namespace
}  // namespace table_test
