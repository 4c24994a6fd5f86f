// What presents the console's screen and delivers its input: the real terminal or, in tests,
// a scripted headless one. The console asks it to present only when it is about to wait.
#pragma once

#include <functional>
#include <optional>

#include "console/event.h"
#include "console/screen.h"

namespace console {

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen's cells and cursor (a back end sends only what changed).
  virtual void Present(const Screen& screen) = 0;
  // Waits for the next event, at most timeoutMs milliseconds when given; nullopt on time-out.
  // With no time-out it waits until an event arrives (an idle program sleeps here).
  virtual std::optional<Event> NextEvent(std::optional<int> timeoutMs) = 0;

  // The terminal has one row less than the screen: it shows rows 1-23 and the status line on
  // its last row, leaving row 24 out.
  virtual bool ShortTerminal() const { return false; }
  virtual bool HasColours() const = 0;
  virtual bool HasMouse() const = 0;
  virtual void Bell() = 0;
  // Told by the console each time the program read the keyboard or the mouse without waiting
  // (a key read that found none, a mouse read). Nothing to do for a real terminal; the headless
  // back end counts them to catch a loop that never waits.
  virtual void Polled() {}
  // The character the terminal sends for Backspace (termios erase), 8 when unknown.
  virtual int EraseChar() const { return 8; }

  // The terminal's contents are no longer to be trusted (the user asked for a redraw): the
  // next present sends the whole screen.
  virtual void ForgetShown() {}
  // Runs fn with the terminal given back to the ordinary line mode (another program runs in
  // it), then takes the terminal again and repaints everything. Returns fn's result.
  virtual int RunOutside(const std::function<int()>& fn) { return fn(); }
};

}  // namespace console
