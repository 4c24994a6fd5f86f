// The headless back end for tests: a script of events and clock steps, the cells exposed.
// When the program waits for input after the script is used up, NextEvent throws ScriptEnded,
// so a test of a loop always ends.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <variant>

#include "console/backend.h"
#include "console/clock.h"

namespace console {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("headless script used up") {}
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
  bool HasColours() const override { return colours_; }
  bool HasMouse() const override { return mouse_; }
  void Bell() override { ++bells_; }

  void SetColours(bool on) { colours_ = on; }
  void SetMouse(bool on) { mouse_ = on; }
  int Bells() const { return bells_; }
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
  int bells_ = 0;
};

}  // namespace console
