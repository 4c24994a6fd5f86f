// Any stream of keys and mouse events at the bar and in the lists ends in a defined state:
// every list closes with the screen as it was, a choice is an item that exists, nothing is
// written outside the screen.
#include <gtest/gtest.h>

#include <random>

#include "console/event.h"
#include "console/headless.h"
#include "ostrelan/menu_tables.h"
#include "pulldnma/menus.h"

namespace {

// Queues count events drawn from rng: four in ten are keys, one in ten each an Alt key, a press
// and a release, and three in ten mouse moves. Each event is drawn without regard to the one
// before, so a release may come without a press. The same seed gives the same stream.
void ScriptRandomEvents(console::HeadlessBackend& input, std::mt19937& rng, int count) {
  const std::vector<std::string> keys = {"\r",
                                         "\x1b",
                                         "-",
                                         " ",
                                         "f",
                                         "E",
                                         "x",
                                         "m",
                                         "9",
                                         "z",
                                         "\x7f",
                                         console::ExtendedKey(console::scan::kUp),
                                         console::ExtendedKey(console::scan::kDown),
                                         console::ExtendedKey(console::scan::kLeft),
                                         console::ExtendedKey(console::scan::kRight),
                                         console::ExtendedKey(console::scan::kHome),
                                         console::ExtendedKey(console::scan::kEnd),
                                         console::ExtendedKey(console::scan::kF10),
                                         console::ExtendedKey(console::scan::kDelete),
                                         console::ExtendedKey(console::scan::kF1)};
  for (int i = 0; i < count; ++i) {
    const int kind = static_cast<int>(rng() % 10);
    const int row = static_cast<int>(rng() % 27);  // also beyond the screen
    // Column 0 and columns 81 and 82 lie off the 80-column screen, as rows 0 and 26 lie off its 25
    // rows.
    const int col = static_cast<int>(rng() % 83);
    const int button = 1 + static_cast<int>(rng() % 3);
    if (kind < 4) {
      input.Key(keys[rng() % keys.size()]);
    } else if (kind == 4) {
      // The first five letters open the bar's five menus. The remainder of 8 stops short of the
      // literal's closing null.
      input.Alt("festhqx1"[rng() % 8]);
    } else if (kind == 5) {
      input.Press(row, col, button);
    } else if (kind == 6) {
      input.Release(row, col, button);
    } else {
      input.MoveMouse(row, col, rng() % 2 ? 1 : 0);
    }
  }
}

TEST(MenusBadInput, RandomEventStreamsEndInADefinedState) {
  const pulldnma::MenuTables tables = ostrelan::ProgramMenus();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // Names the seed in a failure, so that the one stream can be run again.
    SCOPED_TRACE(seed);
    console::TestClock clock;
    console::HeadlessBackend input(clock);
    console::MemoryPrinter printer;
    console::Console con(input, clock, printer);
    con.MouseInit();
    con.screen().BlankArea(2, 1, 25, 80, 31);
    pulldnma::MenuBar bar(con);
    bar.DrawMenuBar(tables);
    std::mt19937 rng(seed);
    ScriptRandomEvents(input, rng, 300);
    // item lives outside the loop, so a list may be opened with the item number left by another
    // menu.
    int item = 0, pulls = 0;
    try {
      while (true) {
        std::string key = con.InKey();
        // Noted before the poll, which may empty the key. The loop waits only after a round that
        // read no key and opened no menu.
        const bool read = !key.empty();
        const int menu = bar.MenuBarPoll(key, tables);
        if (menu >= 0) {
          ASSERT_LE(menu, 4);
          // A copy, because the list is drawn into the console's own screen.
          const console::Screen before = con.screen();
          // PullDown changes m when the user moves on to a neighbouring menu.
          int m = menu;
          bar.PullDown(tables, m, item, key, 0);
          // Counts lists that closed; one still open when the script ends throws past this line.
          ++pulls;
          ASSERT_GE(m, 0);
          ASSERT_LE(m, 4);
          ASSERT_GE(item, 0);
          ASSERT_LE(item, 11);
          // Esc in key means the list was cancelled, and item is then no choice.
          if (key != "\x1b") {
            ASSERT_FALSE(tables.text[item][m].empty() || tables.text[item][m] == "-");
          }
          // Row 1 is left out because it belongs to the bar.
          for (int r = 2; r <= console::kRows; ++r)
            ASSERT_EQ(con.screen().RowText(r), before.RowText(r)) << "row " << r;
        } else if (!read) {
          con.WaitForInput();
        }
      }
    } catch (const console::ScriptEnded&) {
    }
    EXPECT_EQ(con.screen().BoundsViolations(), 0u);
    // A stream that never closed a list would have checked nothing above.
    EXPECT_GT(pulls, 0);
  }
}

}  // namespace
