#include "ostrelan/title.h"

#include "console/cp437.h"

namespace ostrelan {

void ShowTitle(console::Console& con) {
  console::Screen& s = con.screen();
  s.Clear();
  s.ShowCursor(false);
  constexpr int kTitleAttr = 31;  // bright white on blue
  s.WriteTextAt(console::Cp437(" ┌────────────┐ "), 11, 27, kTitleAttr);
  s.WriteTextAt(console::Cp437(" │  Ostrelan  │ "), 12, 27, kTitleAttr);
  s.WriteTextAt(console::Cp437(" └────────────┘ "), 13, 27, kTitleAttr);
  s.Locate(13, 27);
}

}  // namespace ostrelan
