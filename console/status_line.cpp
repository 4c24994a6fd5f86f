/*
 * Centres a message into a full status line, or repeats the one kept in statusText_ when given
 * none.
 */
#include "console/status_line.h"

#include <cmath>

namespace console {

namespace {
// Rounds to the nearest integer, a half going to the even neighbour.
int RoundHalfEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}
}  // namespace

void StatusLine::ShowStatus(Screen& screen, std::string& text, int normalColor) {
  screen.Locate(kRows, 1);
  if (text.empty()) {
    text = statusText_;
  } else {
    const std::string_view shown = std::string_view(text).substr(0, kColumns);
    const double n = static_cast<double>(shown.size());
    std::string line(static_cast<std::size_t>(RoundHalfEven(40 - n / 2)), ' ');
    line += shown;
    line.append(static_cast<std::size_t>(RoundHalfEven(40 - (n + 1) / 2)), ' ');
    // Both halves can round down: 3 characters get 38 blanks on each side, 79 in all, while 5 get
    // 38 and 37, which makes 80.
    if (line.size() == 79) line.push_back(' ');
    statusText_ = line;
  }
  screen.WriteTextHidingMouse(statusText_, normalColor);
}

}  // namespace console
