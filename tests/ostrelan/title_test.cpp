/*
 * Draws the title box on an in-memory console that already holds some text, then checks the box's
 * text and colours, the cleared screen and the hidden cursor, and at last the whole screen against
 * a golden file.
 */
#include "ostrelan/title.h"

#include <gtest/gtest.h>

#include "common/golden.h"
#include "console/cp437.h"
#include "console/headless.h"

namespace {

TEST(Title, BoxAtRowsElevenToThirteenInBrightWhiteOnBlueCursorHidden) {
  console::TestClock clock;
  console::HeadlessBackend input(clock);
  console::MemoryPrinter printer;
  console::Console con(input, clock, printer);
  con.screen().WriteTextAt("old", 1, 1, 0x4E);
  ostrelan::ShowTitle(con);
  const console::Screen& s = con.screen();
  const char* lines[] = {" ┌────────────┐ ", " │  Ostrelan  │ ", " └────────────┘ "};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(console::Utf8FromCp437(s.Text(11 + i, 27, 42)), lines[i]);
    for (int c = 27; c <= 42; ++c) EXPECT_EQ(s.At(11 + i, c).attr, 31);
    // The box takes columns 27 to 42, so 26 and 43 are its neighbours and must stay untouched.
    EXPECT_EQ(s.At(11 + i, 26).attr, 7);
    EXPECT_EQ(s.At(11 + i, 43).ch, ' ');
  }
  EXPECT_EQ(s.At(1, 1).ch, ' ') << "the screen was cleared first";
  EXPECT_FALSE(s.CursorState().visible);
  EXPECT_GOLDEN(s, "ostrelan/title.golden");
}

}  // namespace
