/*
 * Plays a queue of events and clock steps to the program in the order they were pushed. The
 * builder calls append to the queue and return the object, so they chain; NextEvent takes steps
 * off the front and moves the shared test clock as it meets them. Polled and NextEvent share one
 * counter, which catches a loop that never waits.
 */
#include "console/headless.h"

namespace console {

HeadlessBackend& HeadlessBackend::Push(const Event& e) {
  script_.push_back({e});
  return *this;
}

HeadlessBackend& HeadlessBackend::Key(std::string keyText, bool alt) {
  return Push(Event::Key(std::move(keyText), alt));
}

HeadlessBackend& HeadlessBackend::Type(std::string_view chars) {
  for (char c : chars) Key(std::string(1, c));
  return *this;
}

HeadlessBackend& HeadlessBackend::Ext(int scanCode) {
  return Key(ExtendedKey(scanCode));
}

HeadlessBackend& HeadlessBackend::Alt(char letter) {
  return Key(ExtendedKey(AltScanCode(letter)), true);
}

HeadlessBackend& HeadlessBackend::Press(int row, int col, int button) {
  return Push(Event::Mouse(MouseAction::Press, button, row, col));
}

HeadlessBackend& HeadlessBackend::Release(int row, int col, int button) {
  return Push(Event::Mouse(MouseAction::Release, button, row, col));
}

HeadlessBackend& HeadlessBackend::Click(int row, int col, int button) {
  return Press(row, col, button).Release(row, col, button);
}

HeadlessBackend& HeadlessBackend::MoveMouse(int row, int col, int button) {
  return Push(Event::Mouse(MouseAction::Move, button, row, col));
}

HeadlessBackend& HeadlessBackend::Wait(int ticks) {
  // Stored as a tick count (negative) so the clock lands exactly that many ticks on.
  script_.push_back({std::int64_t{-ticks}});
  return *this;
}

HeadlessBackend& HeadlessBackend::WaitMillis(int ms) {
  // Widened before the multiplication, which in int would overflow from about 2.1 million
  // milliseconds.
  script_.push_back({std::int64_t{ms} * 1000});
  return *this;
}

void HeadlessBackend::Present(const Screen& screen) {
  presented_ = screen;
}

void HeadlessBackend::Polled() {
  // The read that reaches the limit throws: with a limit of 3, two pass and the third does not.
  if (++polls_ >= pollLimit_) throw PolledWithoutWaiting{polls_};
}

std::optional<Event> HeadlessBackend::NextEvent(std::optional<int> timeoutMs) {
  polls_ = 0;
  while (true) {
    // An empty script throws even when the caller gave a time-out.
    if (script_.empty()) throw ScriptEnded();
    Step step = std::move(script_.front());
    script_.pop_front();
    if (auto* e = std::get_if<Event>(&step.what)) return *e;
    const std::int64_t amount = std::get<std::int64_t>(step.what);
    if (amount < 0) {
      clock_.AdvanceTicks(static_cast<int>(-amount));
    } else {
      clock_.AdvanceMicros(amount);
    }
    // One clock step ends a timed wait, whatever its length against timeoutMs. Without a time-out
    // the loop goes on to the next step.
    if (timeoutMs) return std::nullopt;
  }
}

}  // namespace console
