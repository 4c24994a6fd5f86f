// Waiting with a deadline, presenting during long work, and the headless back end's guards
// against loops that never wait.
#include <gtest/gtest.h>

#include <exception>

#include "common/headless_console.h"

using test_common::HeadlessConsole;

namespace {

TEST(Waiting, DeadlinePassesAfterScriptedTimeShorterSteps) {
  HeadlessConsole h;
  h.input.WaitMillis(30).WaitMillis(30).WaitMillis(30).Type("x");
  const std::int64_t start = h.clock.Micros();
  EXPECT_FALSE(h.con.WaitForInputUntil(h.con.DeadlineIn(50)));
  // Two 30 ms steps were needed to pass the 50 ms deadline; the third remains.
  EXPECT_EQ(h.clock.Micros() - start, 60'000);
  EXPECT_TRUE(h.con.WaitForInputUntil(h.con.DeadlineIn(50)));
  EXPECT_EQ(h.clock.Micros() - start, 90'000);
  EXPECT_EQ(h.con.InKey(), "x");
}

TEST(Waiting, DeadlineWaitEndsWithTheFirstEvent) {
  HeadlessConsole h;
  h.input.WaitMillis(10).Press(4, 5);
  EXPECT_TRUE(h.con.WaitForInputUntil(h.con.DeadlineIn(1000)));
  int c = 0, r = 0, b = 0;
  h.con.MouseInit();
  h.con.MouseReadCell(c, r, b);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(c, 5);
}

TEST(Waiting, PassedDeadlineStillTakesAWaitingEvent) {
  HeadlessConsole h;
  h.input.Type("k");
  EXPECT_TRUE(h.con.WaitForInputUntil(h.clock.Micros() - 5000));
  EXPECT_EQ(h.con.InKey(), "k");
  h.input.WaitMillis(1);
  EXPECT_FALSE(h.con.WaitForInputUntil(h.clock.Micros() - 5000));
}

TEST(Waiting, DeadlineWaitPresentsFirst) {
  HeadlessConsole h;
  h.screen().WriteTextAt("held", 2, 3, 7);
  h.input.WaitMillis(100);
  h.con.WaitForInputUntil(h.con.DeadlineIn(100));
  EXPECT_EQ(h.input.Presented().Text(2, 3, 6), "held");
}

// A loop that repeats while the button is held, as a scroll bar's arrow does: one step at the
// press, then one each time the repeat interval passes, until the release.
TEST(Waiting, RepeatWhileHeldCountsScriptedTime) {
  HeadlessConsole h;
  h.con.MouseInit();
  h.input.Press(1, 1);
  for (int i = 0; i < 10; ++i) h.input.WaitMillis(50);  // 500 ms held
  h.input.Release(1, 1);
  h.con.WaitForInput();
  int steps = 0;
  std::int64_t due = h.clock.Micros();
  while (true) {
    int c = 0, r = 0, b = 0;
    h.con.MouseReadCell(c, r, b);
    if (b == 0) break;
    if (h.clock.Micros() >= due) {
      ++steps;
      due = h.con.DeadlineIn(100);
    }
    h.con.WaitForInputUntil(due);
  }
  EXPECT_EQ(steps, 6);  // at 0, 100, 200, 300, 400 and 500 ms
}

TEST(Presenting, PresentIfDueWaitsForTheInterval) {
  HeadlessConsole h;
  h.con.Present();
  h.screen().WriteTextAt("Please Wait", 12, 30, 7);
  h.clock.AdvanceMillis(99);
  EXPECT_FALSE(h.con.PresentIfDue());
  EXPECT_EQ(h.input.Presented().Text(12, 30, 40), std::string(11, ' '));
  h.clock.AdvanceMillis(1);
  EXPECT_TRUE(h.con.PresentIfDue());
  EXPECT_EQ(h.input.Presented().Text(12, 30, 40), "Please Wait");
}

TEST(Presenting, PresentIfDueCountsFromTheLastPresent) {
  HeadlessConsole h;
  h.clock.AdvanceMillis(500);
  h.screen().WriteTextAt("1", 1, 1, 7);
  EXPECT_TRUE(h.con.PresentIfDue());  // nothing presented yet in the last 100 ms
  h.screen().WriteTextAt("2", 1, 1, 7);
  h.clock.AdvanceMillis(60);
  EXPECT_FALSE(h.con.PresentIfDue());
  h.clock.AdvanceMillis(60);
  EXPECT_TRUE(h.con.PresentIfDue());
  EXPECT_EQ(h.input.Presented().Text(1, 1, 1), "2");
  h.clock.AdvanceMillis(200);
  EXPECT_FALSE(h.con.PresentIfDue());  // due, but nothing changed
}

// The guards do not derive from std::exception: code under test that catches everything of the
// standard library cannot swallow them.
TEST(Headless, ScriptEndedPassesACatchOfStdException) {
  HeadlessConsole h;
  bool swallowed = false;
  EXPECT_THROW(
      {
        try {
          h.con.WaitKey();
        } catch (const std::exception&) {
          swallowed = true;
        }
      },
      console::ScriptEnded);
  EXPECT_FALSE(swallowed);
}

TEST(Headless, LoopThatNeverWaitsFailsFast) {
  HeadlessConsole h;
  h.input.Type("a");
  h.con.WaitForInput();
  EXPECT_EQ(h.con.InKey(), "a");
  long reads = 0;
  try {
    while (h.con.InKey().empty()) ++reads;  // spins: never waits
    FAIL() << "a key appeared";
  } catch (const console::PolledWithoutWaiting& p) {
    EXPECT_EQ(p.polls, console::HeadlessBackend::kPollLimit);
  }
  EXPECT_EQ(reads, console::HeadlessBackend::kPollLimit - 1);
}

TEST(Headless, MouseHoldLoopWithoutWaitFailsFast) {
  HeadlessConsole h;
  h.con.MouseInit();
  h.input.SetPollLimit(1000);
  h.input.Press(2, 2);
  h.con.WaitForInput();
  int c = 0, r = 0, b = 0;
  auto spin = [&] {
    do h.con.MouseReadCell(c, r, b);
    while (b != 0);
  };
  EXPECT_THROW(spin(), console::PolledWithoutWaiting);
}

TEST(Headless, EachWaitStartsTheCountAfresh) {
  HeadlessConsole h;
  h.input.SetPollLimit(10);
  for (int i = 0; i < 5; ++i) h.input.WaitMillis(1);
  for (int pass = 0; pass < 5; ++pass) {
    for (int i = 0; i < 9; ++i) EXPECT_EQ(h.con.InKey(), "");
    h.con.WaitForInput(1);
  }
  EXPECT_TRUE(h.input.ScriptDone());
}

}  // namespace
