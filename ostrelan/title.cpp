/*
 * Clears the screen and draws a three-line box with the program's name, converting its
 * line-drawing characters to code page 437 for the screen.
 */
#include "ostrelan/title.h"

#include "console/attributes.h"
#include "console/cp437.h"

namespace ostrelan {

void ShowTitle(console::Console& con) {
  console::Screen& s = con.screen();
  s.Clear();
  s.ShowCursor(false);
  s.WriteTextAt(console::Cp437(" ┌────────────┐ "), 11, 27, console::attr::kWhiteOnBlue);
  s.WriteTextAt(console::Cp437(" │  Ostrelan  │ "), 12, 27, console::attr::kWhiteOnBlue);
  s.WriteTextAt(console::Cp437(" └────────────┘ "), 13, 27, console::attr::kWhiteOnBlue);
  s.Locate(13, 27);
}

}  // namespace ostrelan
