/*
 * Draws on an 80 by 25 screen held in memory and reads the cells back, covering text, frames,
 * saved areas, scrolling, clipping, the status line and the conversion between UTF-8 and code page
 * 437. Rows and columns count from 1. Many tests build up state step by step on one screen, so
 * their checks depend on the order of the calls before them.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/status_line.h"

using console::Cell;
using console::Cp437;
using console::Screen;
using console::Utf8FromCp437;

namespace {

// Converted to UTF-8 so that the expected rows can be written with readable line characters.
std::string Row(const Screen& s, int r, int c1, int c2) {
  return Utf8FromCp437(s.Text(r, c1, c2));
}

TEST(Screen, TextWrapsToNextRowAndAttribute255KeepsColours) {
  Screen s;
  // Both rows need their colour first: attribute 255 keeps whatever a cell already has, here 0x1E.
  s.ColorArea(1, 1, 2, 80, 0x1E);
  s.WriteTextAt("abcdef", 1, 78, 255);
  EXPECT_EQ(Row(s, 1, 78, 80), "abc");
  EXPECT_EQ(Row(s, 2, 1, 3), "def");
  EXPECT_EQ(s.At(1, 78).attr, 0x1E);
  EXPECT_EQ(s.At(2, 3).attr, 0x1E);
  s.Locate(5, 10);
  s.WriteText("hi", 0x4F);
  EXPECT_EQ((s.At(5, 11)), (Cell{'i', 0x4F}));
  EXPECT_EQ(s.CursorState().col, 10);  // the cursor does not move
}

TEST(Screen, EmptyTextWritesNothing) {
  Screen s;
  const auto before = s.Cells();
  s.WriteTextAt("", 3, 3, 0x70);
  EXPECT_EQ(s.Cells(), before);
}

TEST(Screen, FramesUseTheirStyleCharacters) {
  struct Case {
    int style;
    const char* top;
    const char* middle;
    const char* bottom;
  };
  const Case cases[] = {
      {1, "┌──┐", "│  │", "└──┘"}, {2, "╔══╗", "║  ║", "╚══╝"}, {3, "╒══╕", "│  │", "╘══╛"},
      {4, "╓──╖", "║  ║", "╙──╜"}, {7, "••••", "•  •", "••••"},
  };
  for (const Case& c : cases) {
    Screen s;
    s.DrawFrame(2, 2, 4, 5, c.style, 0x31);
    EXPECT_EQ(Row(s, 2, 2, 5), c.top) << c.style;
    EXPECT_EQ(Row(s, 3, 2, 5), c.middle) << c.style;
    EXPECT_EQ(Row(s, 4, 2, 5), c.bottom) << c.style;
    EXPECT_EQ(s.At(3, 2).attr, 0x31);
    EXPECT_EQ(s.At(3, 3).attr, 7) << "the interior is untouched";
  }
}

TEST(Screen, SaveDrawRestoreLeavesTheScreenAsBefore) {
  Screen s;
  s.WriteTextAt("Study data", 5, 5, 0x1F);
  const auto before = s.Cells();
  console::SaveBuffer buf;
  s.SaveArea(4, 3, 10, 40, buf);
  EXPECT_EQ(buf.size(), 7u * 38u);
  // Cells are stored row by row, with the character in the low byte and the attribute in the high
  // one. The area starts at (4, 3) and is 38 wide, so index 1 * 38 + 2 is the cell (5, 5), the S
  // of "Study".
  EXPECT_EQ(buf[1 * 38 + 2], static_cast<std::uint16_t>('S' | (0x1F << 8)));
  s.BlankArea(1, 1, 25, 80, 0x70);
  s.DrawFrame(4, 3, 10, 40, 2, 0x4E);
  s.RestoreArea(4, 3, 10, 40, buf);
  s.BlankArea(1, 1, 3, 80, 7);  // outside the saved rectangle: put back by hand
  s.BlankArea(11, 1, 25, 80, 7);
  s.BlankArea(4, 1, 10, 2, 7);
  s.BlankArea(4, 41, 10, 80, 7);
  EXPECT_EQ(s.Cells(), before);
}

// Row r starts as four digits r with attribute 0x10 + r. Up by one puts "2222" in row 1, down by
// two brings it to row 3, and there left by one and right by two leave "  22". Each step starts
// from the result of the one before.
TEST(Screen, ScrollsMoveCellsAndBlankCharactersKeepingAttributes) {
  Screen s;
  for (int r = 1; r <= 4; ++r)
    s.WriteTextAt(std::string(4, static_cast<char>('0' + r)), r, 1, 0x10 + r);
  s.ScrollAreaUp(1, 1, 4, 4, 1);
  EXPECT_EQ(Row(s, 1, 1, 4), "2222");
  EXPECT_EQ(s.At(1, 1).attr, 0x12);
  EXPECT_EQ(Row(s, 4, 1, 4), "    ");
  EXPECT_EQ(s.At(4, 1).attr, 0x14) << "vacated cells keep their attribute";
  s.ScrollAreaDown(1, 1, 4, 4, 2);
  EXPECT_EQ(Row(s, 3, 1, 4), "2222");
  EXPECT_EQ(Row(s, 1, 1, 4), "    ");
  s.ScrollAreaLeft(3, 1, 3, 4, 1);
  EXPECT_EQ(Row(s, 3, 1, 4), "222 ");
  s.ScrollAreaRight(3, 1, 3, 4, 2);
  EXPECT_EQ(Row(s, 3, 1, 4), "  22");
  // A scroll by the whole height blanks every character and keeps every attribute.
  std::vector<int> attrs;
  for (int r = 1; r <= 4; ++r) attrs.push_back(s.At(r, 1).attr);
  s.ScrollAreaUp(1, 1, 4, 4, 4);
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(Row(s, r, 1, 4), "    ");
    EXPECT_EQ(s.At(r, 1).attr, attrs[r - 1]);
  }
  const auto before = s.Cells();
  // A scroll by 0 changes nothing; it does not blank the area.
  s.ScrollAreaLeft(1, 1, 4, 4, 0);
  EXPECT_EQ(s.Cells(), before);
}

TEST(Screen, AttributesCombineAndSplit) {
  // A foreground of 16 or more sets the top bit: 17 is 16 + 1, so with background 1 the value is
  // 128 + 16 + 1 = 145. Without it, 15 and 1 give 16 + 15 = 31.
  EXPECT_EQ(Screen::CombineAttribute(17, 1), 145);
  EXPECT_EQ(Screen::CombineAttribute(15, 1), 31);
  int fg = 0, bg = 0;
  Screen::SplitAttribute(145, fg, bg);
  EXPECT_EQ(fg, 17);
  EXPECT_EQ(bg, 1);
  EXPECT_EQ(Screen::AreaCellCount(1, 1, 25, 80), 2000);
  // 257 columns are 1 in eight bits.
  EXPECT_EQ(Screen::AreaCellCount(1, 1, 1, 257), 1) << "each factor is taken as 8 bits";
}

TEST(Screen, WrongCallersAreClippedNeverWriteOutside) {
  Screen s;
  s.WriteTextAt(std::string(300, 'x'), 25, 1, 0x70);  // runs off the end
  s.WriteTextAt("abc", 0, 0, 0x70);                   // outside
  s.WriteTextAt("abc", 26, 81, 0x70);
  s.DrawFrame(-5, -5, 40, 100, 1, 0x70);  // larger than the screen
  s.BlankArea(20, 70, 30, 90, 0x70);
  s.ColorArea(30, 1, 20, 80, 0x70);  // upside down
  s.ScrollAreaUp(1, 1, 25, 80, 1000);
  console::SaveBuffer small(3);
  s.RestoreArea(1, 1, 25, 80, small);  // buffer too small
  std::vector<std::string> lines{"a", "b"};
  s.Locate(24, 79);
  // Five lines of ten columns are asked for, but there are only two texts, and just two rows and
  // two columns are left from (24, 79).
  s.WriteTextBlock(lines, 5, 1, 10, 0x70);
  EXPECT_GT(s.BoundsViolations(), 0u);
  EXPECT_EQ(s.At(25, 80).ch, ' ');  // the block's second line, padded, on the last row
}

TEST(Screen, TextBlockPadsCutsAndStartsAtFirstCharacter) {
  Screen s;
  std::vector<std::string> lines{"abcdefgh", "xy", ""};
  s.Locate(3, 10);
  // Each line is shown from its third character, four wide: "abcdefgh" gives "cdef", while "xy" is
  // too short and gives four blanks that still take the attribute. Column 14 is already outside
  // the block.
  s.WriteTextBlock(lines, 3, 3, 4, 0x20);
  EXPECT_EQ(Row(s, 3, 10, 14), "cdef ");
  EXPECT_EQ(Row(s, 4, 10, 13), "    ");
  EXPECT_EQ(s.At(5, 13).attr, 0x20);
  EXPECT_EQ(s.At(5, 14).attr, 7);
}

TEST(StatusLine, CentresRemembersAndRepeats) {
  Screen s;
  console::StatusLine status;
  std::string t;
  status.ShowStatus(s, t, 31);
  EXPECT_EQ(t, "") << "nothing shown before the first message";
  t = "Opening file";
  status.ShowStatus(s, t, 31);
  // 80 - 12 leaves 68 blanks, 34 on each side. The seven characters below leave 73, and the odd
  // blank goes to the right: 36 and 37.
  EXPECT_EQ(status.StatusText(), std::string(34, ' ') + "Opening file" + std::string(34, ' '));
  t = "Seven c";
  status.ShowStatus(s, t, 31);
  EXPECT_EQ(status.StatusText(), std::string(36, ' ') + "Seven c" + std::string(37, ' '));
  EXPECT_EQ(s.Text(25, 1, 80), status.StatusText());
  EXPECT_EQ(s.At(25, 1).attr, 31);
  EXPECT_EQ(s.CursorState().row, 25);
  EXPECT_EQ(s.CursorState().col, 1);
  s.BlankArea(25, 1, 25, 80, 7);
  t = "";
  status.ShowStatus(s, t, 31);
  // An empty text asks for the last message again and receives the whole padded line; a single
  // blank, as below, is a message of its own and clears the line.
  EXPECT_EQ(t, std::string(36, ' ') + "Seven c" + std::string(37, ' '));
  EXPECT_EQ(s.Text(25, 1, 80), t);
  t = " ";
  status.ShowStatus(s, t, 7);
  EXPECT_EQ(s.Text(25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(s.At(25, 40).attr, 7);
  for (int n = 0; n <= 80; ++n) {
    t = std::string(static_cast<std::size_t>(n), 'x');
    // Skipped because an empty text repeats the last message and would not test centring.
    if (n == 0) continue;
    status.ShowStatus(s, t, 7);
    EXPECT_EQ(status.StatusText().size(), 80u) << n;
  }
}

TEST(Cp437, ProgramTextsRoundTrip) {
  EXPECT_EQ(Cp437("X² from Counts"), std::string("X\xFD from Counts"));
  EXPECT_EQ(Cp437("t from M∙SD∙N"), std::string("t from M\xF9SD\xF9N"));
  EXPECT_EQ(Cp437("┌─┐"), std::string("\xDA\xC4\xBF"));
  EXPECT_EQ(Utf8FromCp437(std::string("\x1E\x1F\x10\x11", 4)), "▲▼►◄");
  EXPECT_EQ(Cp437("€"), "?");
  // Characters the code page lacks become a near one where there is one: the Greek chi an X, the
  // minus sign and the dash a hyphen, curly quotes straight ones. The euro sign above has none and
  // becomes a question mark.
  EXPECT_EQ(Cp437("χ²(1) = 4.30, d = −0.38 – “Smith”"), "X\xFD(1) = 4.30, d = -0.38 - \"Smith\"");
  // Codes below 32 are included, as they have glyphs of their own, such as 0x1E for the upward
  // triangle.
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Cp437(Utf8FromCp437(one)), one) << b;
  }
}

}  // namespace
