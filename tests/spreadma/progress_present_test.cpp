// The engine's progress texts on the console: every step is written into the cell screen, and
// long work is presented at least every 100 ms although the clock is looked at only now and then.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/headless_console.h"
#include "spreadma/console_reporter.h"

namespace {

using test_common::HeadlessConsole;

TEST(ProgressPresent, EveryStepWrittenAndPresentedAtLeastEvery100Ms) {
  HeadlessConsole h;
  spreadma::ConsoleReporter reporter(h.con);
  h.con.Present();
  std::int64_t last_change = h.clock.Micros();
  std::string shown = h.input.Presented().Text(25, 70, 75);
  std::int64_t longest_stale = 0;
  int presents = 0;
  for (int step = 1; step <= 40000; ++step) {  // 400 ms of steps 10 us apart
    char buf[16];
    const std::string_view text = stats::IntegerText(step, buf);
    reporter.WriteText(25, 70, text, stats::Paint::kKeep);
    ASSERT_EQ(h.screen().Text(25, 70, 69 + static_cast<int>(text.size())), std::string(text));
    const std::string now_shown = h.input.Presented().Text(25, 70, 75);
    if (now_shown != shown) {
      shown = now_shown;
      last_change = h.clock.Micros();
      ++presents;
    }
    longest_stale = std::max(longest_stale, h.clock.Micros() - last_change);
    h.clock.AdvanceMicros(10);
  }
  EXPECT_GE(presents, 3) << presents;
  // The clock is read once in 32 texts: at most 31 steps beyond the interval.
  EXPECT_LE(longest_stale, console::Console::kPresentIntervalMicros + 32 * 10);
}

}  // namespace
