// The headless back end for tests: a script of events and clock steps, the cells exposed.
// When the program waits for input after the script is used up, NextEvent throws ScriptEnded,
// so a test of a loop always ends. A loop that reads input again and again without ever waiting
// (it would spin for ever on a real terminal's idle) makes Polled throw PolledWithoutWaiting.
//
// Neither derives from std::exception, so a `catch (const std::exception&)` in the code under
// test can never swallow them (as QuitRequested).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <variant>

#include "console/backend.h"
#include "console/clock.h"

namespace console {

// Thrown when the program waits for input after the script is used up.
struct ScriptEnded {
  const char* what() const noexcept { return "headless script used up"; }
};

// Thrown when the program read input kPollLimit times (or the limit set) without waiting once.
struct PolledWithoutWaiting {
  long polls = 0;
  const char* what() const noexcept { return "input read without waiting (a busy loop)"; }
};

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(TestClock& clock) : clock_(clock) {}

  // Script building. Keys: one character each, or Ext(scan) / AltKey('c').
  HeadlessBackend& Key(std::string keyText, bool alt = false);
  HeadlessBackend& Type(std::string_view chars);  // one key event per byte
  HeadlessBackend& Ext(int scanCode);
  HeadlessBackend& Alt(char letter);  // Alt+letter as the terminal layer delivers it
  HeadlessBackend& Press(int row, int col, int button = 1);
  HeadlessBackend& Release(int row, int col, int button = 1);
  HeadlessBackend& Click(int row, int col, int button = 1);  // press then release
  HeadlessBackend& MoveMouse(int row, int col, int button = 0);
  // Advances the test clock; the program sees a time-out if it was waiting with one, else the
  // next event (the clock has still moved).
  HeadlessBackend& Wait(int ticks);
  HeadlessBackend& WaitMillis(int ms);
  HeadlessBackend& Push(const Event& e);
  bool ScriptDone() const { return script_.empty(); }

  void Present(const Screen& screen) override;
  std::optional<Event> NextEvent(std::optional<int> timeoutMs) override;
  // Counts a read without waiting; throws PolledWithoutWaiting at the limit. Every NextEvent
  // call starts the count afresh.
  void Polled() override;
  bool HasColours() const override { return colours_; }
  bool HasMouse() const override { return mouse_; }
  bool ShortTerminal() const override { return short_; }
  void Bell() override { ++bells_; }

  void SetColours(bool on) { colours_ = on; }
  // A terminal of 24 rows (set before the console is made, or followed by a Resize event).
  void SetShortTerminal(bool on) { short_ = on; }
  void SetMouse(bool on) { mouse_ = on; }
  int Bells() const { return bells_; }
  // Reads without waiting allowed between two waits (well above what any pass of a loop
  // makes between waits, far below what a spinning loop makes in a second).
  static constexpr long kPollLimit = 100'000;
  void SetPollLimit(long limit) { pollLimit_ = limit; }
  // The screen as last presented.
  const Screen& Presented() const { return presented_; }

 private:
  struct Step {
    std::variant<Event, std::int64_t> what;  // an event, or microseconds to advance
  };
  TestClock& clock_;
  std::deque<Step> script_;
  Screen presented_;
  bool colours_ = true;
  bool mouse_ = true;
  bool short_ = false;
  int bells_ = 0;
  long polls_ = 0;
  long pollLimit_ = kPollLimit;
};

}  // namespace console
