/*
 * Drives the menu bar and its pull-down lists on a headless console and checks the choice made,
 * the cells drawn and the key left over. Events are scripted before the call that uses them: the
 * poll of the idle bar does not wait, so mouse and Alt events are first taken in with
 * WaitForInput, while PullDown works through the script itself. The poll gives a menu's index or
 * -1; PullDown changes the menu and item passed to it and leaves Esc in the key when cancelled.
 * The bar remembers its mode and last list between calls, so the order within a test matters.
 */
#include "pulldnma/menus.h"

#include <gtest/gtest.h>

#include "common/golden.h"
#include "console/event.h"
#include "console/headless.h"
#include "ostrelan/menu_tables.h"

namespace {

using console::scan::kDown;
using console::scan::kF10;
using console::scan::kLeft;
using console::scan::kRight;
using console::scan::kUp;
const std::string kEsc(1, '\x1b');

// Members are constructed in the order declared: con is built from input, clock and printer, and
// bar from con, so none may move above what it is built from.
struct Menus : ::testing::Test {
  console::TestClock clock;
  console::HeadlessBackend input{clock};
  console::MemoryPrinter printer;
  console::Console con{input, clock, printer};
  // These are the program's real menus, so a changed title or item there shifts the columns and
  // item numbers expected in the tests.
  pulldnma::MenuTables tables = ostrelan::ProgramMenus();
  pulldnma::MenuBar bar{con};

  // The bar is drawn from tables here, so a derived fixture has to fill tables before it calls
  // this.
  void SetUp() override {
    con.MouseInit();
    con.screen().BlankArea(2, 1, 25, 80, 31);
    bar.DrawMenuBar(tables);
  }
  console::Screen& s() { return con.screen(); }
  // Converted to UTF-8 so that expected rows can be written as plain literals.
  std::string Row(int r, int c1, int c2) { return console::Utf8FromCp437(s().Text(r, c1, c2)); }
  // An attribute is the background times 16 plus the foreground: 112 is 7 * 16 + 0, black on light
  // grey, and 127 is the same ground with white letters.
  int Attr(int r, int c) { return s().At(r, c).attr; }
  // Runs the list of the menu with the events scripted before; returns the item chosen.
  int Pull(int menu, int item, std::string& key) {
    // PullDown changes both numbers, so it gets copies; the menu it ended in goes to lastMenu and
    // the item is returned.
    int m = menu, i = item;
    bar.PullDown(tables, m, i, key, 0);
    lastMenu = m;
    return i;
  }
  int lastMenu = -1;
};

TEST_F(Menus, BarPlacesTheTitlesAndTheirHotKeys) {
  const auto places = pulldnma::BarLayout(tables);
  ASSERT_EQ(places.size(), 5u);
  const int starts[] = {4, 10, 16, 28, 52};
  const int keys[] = {33, 18, 31, 20, 35};  // Alt+F, E, S, T, H
  for (int m = 0; m < 5; ++m) {
    // A title's zone begins one cell before its first letter: File's zone starts at column 3 and
    // its F stands at 4.
    EXPECT_EQ(places[m].zoneStart + 1, starts[m]) << m;
    EXPECT_EQ(places[m].hotKey, keys[m]) << m;
  }
  EXPECT_EQ(Row(1, 1, 60), "   File  Edit  Statistics  Tools                   Help     ");
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(Attr(1, c), 112) << c;
  // The digits run on from 120 for 1 to 128 for 9, and 0 follows as the tenth with 129. A
  // character without a code gives 0.
  EXPECT_EQ(pulldnma::HotKeyCode('1'), 120);
  EXPECT_EQ(pulldnma::HotKeyCode('0'), 129);
  EXPECT_EQ(pulldnma::HotKeyCode('-'), 0);
}

TEST_F(Menus, F10AtTheIdleBarHighlightsFileAndRightWalksAroundTheBar) {
  std::string key = console::ExtendedKey(kF10);
  EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
  EXPECT_TRUE(bar.KeyboardMode());
  EXPECT_EQ(key, "");
  // The highlight covers the whole zone, columns 3 to 8: the four letters of File and a blank on
  // either side.
  EXPECT_EQ(Attr(1, 3), 7);
  EXPECT_EQ(Attr(1, 8), 7);
  EXPECT_EQ(Attr(1, 4), 15) << "File's hot letter on the highlight";
  EXPECT_EQ(Attr(1, 10), 127) << "Edit's hot letter shown";
  EXPECT_FALSE(s().CursorState().visible);
  EXPECT_GOLDEN(s(), "pulldnma/keyboard_mode_file.golden");
  // Four steps lead from File, index 0, to Help, index 4. A fifth wraps to 0, and Left from there
  // goes back to 4.
  for (int i = 0; i < 4; ++i) {
    key = console::ExtendedKey(kRight);
    EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
  }
  EXPECT_EQ(bar.HighlightedTitle(), 4);
  EXPECT_EQ(Attr(1, 51), 7);
  EXPECT_EQ(Attr(1, 52), 15);
  EXPECT_EQ(Attr(1, 4), 127) << "File back in the bar's colours, its letter shown";
  EXPECT_EQ(Attr(1, 3), 112);
  key = console::ExtendedKey(kRight);
  bar.MenuBarPoll(key, tables);
  EXPECT_EQ(bar.HighlightedTitle(), 0);
  key = console::ExtendedKey(kLeft);
  bar.MenuBarPoll(key, tables);
  EXPECT_EQ(bar.HighlightedTitle(), 4);
  key = "\r";
  EXPECT_EQ(bar.MenuBarPoll(key, tables), 4);
  EXPECT_FALSE(bar.KeyboardMode());
  EXPECT_TRUE(s().CursorState().visible);
  EXPECT_EQ(Attr(1, 52), 112) << "the bar is drawn anew";
}

TEST_F(Menus, KeysInKeyboardModeEndInADefinedState) {
  struct Case {
    std::string key;
    int menu;          // result of the poll
    bool keyboard;     // still in keyboard mode
    std::string left;  // the last key afterwards
  };
  // A key that matches no title ends the mode and stays for the caller, as q and Delete do. A
  // plain hot letter, Down or Up is used up, while Alt+T chooses Tools and still stays in the key.
  // A second F10 leaves Esc behind.
  const Case cases[] = {
      {"s", 2, false, ""},
      {"H", 4, false, ""},
      {"q", -1, false, "q"},
      {kEsc, -1, false, kEsc},
      {console::ExtendedKey(console::scan::kDelete), -1, false,
       console::ExtendedKey(console::scan::kDelete)},
      {console::ExtendedKey(kDown), 0, false, ""},
      {console::ExtendedKey(kUp), 0, false, ""},
      {console::ExtendedKey(kF10), -1, false, kEsc},
      {console::ExtendedKey(console::AltScanCode('t')), 3, false,
       console::ExtendedKey(console::AltScanCode('t'))},
  };
  for (const Case& c : cases) {
    // F10 enters the mode only from the idle bar, so each case relies on the one before having
    // left it.
    std::string key = console::ExtendedKey(kF10);
    bar.MenuBarPoll(key, tables);
    ASSERT_TRUE(bar.KeyboardMode());
    key = c.key;
    EXPECT_EQ(bar.MenuBarPoll(key, tables), c.menu) << console::KeyCode(c.key);
    EXPECT_EQ(bar.KeyboardMode(), c.keyboard) << console::KeyCode(c.key);
    EXPECT_EQ(key, c.left) << console::KeyCode(c.key);
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(Attr(1, col), 112) << "bar redrawn";
  }
}

TEST_F(Menus, AltLetterAndPlainHotLetterAtTheIdleBarChooseTheMenu) {
  std::string key = console::ExtendedKey(console::AltScanCode('h'));
  EXPECT_EQ(bar.MenuBarPoll(key, tables), 4);
  key = "e";
  EXPECT_EQ(bar.MenuBarPoll(key, tables), 1);
  EXPECT_EQ(key, "");
  key = "z";
  EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
  key = "";
  EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
  EXPECT_FALSE(bar.KeyboardMode());
}

TEST_F(Menus, APressOnATitleChoosesItsMenuAndElsewhereOnTheBarNothing) {
  input.Press(1, 30);
  con.WaitForInput();
  std::string key;
  EXPECT_EQ(bar.MenuBarPoll(key, tables), 3) << "Tools' zone is columns 27-33";
  // Two events need two waits: the poll sees the mouse only as far as the script has been taken
  // in. Column 40 lies in the gap between Tools and Help.
  input.Release(1, 30).Press(1, 40);
  con.WaitForInput();
  con.WaitForInput();
  EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
  input.Release(1, 40).Press(5, 5);
  con.WaitForInput();
  con.WaitForInput();
  EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
}

TEST_F(Menus, AltHOpensHelpWithItsFrameAtColumnFifty) {
  input.Key(kEsc);
  std::string key;
  // Item 0 leaves the choice of the starting item to the list, which opens on item 1.
  int m = 4, i = 0;
  bar.PullDown(tables, m, i, key, 0);
  EXPECT_EQ(key, kEsc);
  EXPECT_EQ(i, 1);
  // The list is already taken down when PullDown returns, so the open list is read from the
  // picture last presented.
  const console::Screen& shown = input.Presented();
  EXPECT_EQ(console::Utf8FromCp437(shown.Text(2, 50, 69)), "┌──────────────────┐");
  EXPECT_EQ(console::Utf8FromCp437(shown.Text(3, 50, 69)), "│ Keyboard Help    │");
  EXPECT_EQ(shown.At(3, 52).ch, 'K');
  EXPECT_EQ(shown.At(3, 52).attr, 15) << "the current item's hot letter";
  EXPECT_EQ(shown.At(3, 51).attr, 7);
  EXPECT_EQ(shown.At(4, 52).attr, 127);
  EXPECT_EQ(shown.At(4, 53).attr, 112);
  EXPECT_EQ(shown.At(11, 71).attr, 8) << "shadow right of the frame";
  EXPECT_EQ(shown.At(12, 52).attr, 8) << "shadow under the frame";
  EXPECT_EQ(shown.At(1, 51).attr, 7) << "title zone highlighted";
  EXPECT_GOLDEN(shown, "pulldnma/help_list_open.golden");
}

TEST_F(Menus, ClosingRestoresEveryCellUnderTheList) {
  // Row 4 lies under the File list, and the unusual attribute shows whether colours come back as
  // well as characters.
  s().WriteTextAt("under the list", 4, 2, 0x4E);
  const console::Screen before = s();
  input.Ext(kDown).Ext(kDown).Key(kEsc);
  std::string key;
  Pull(0, 0, key);
  EXPECT_EQ(s().Cells(), before.Cells());
}

TEST_F(Menus, HotLetterChoosesTheNextMatchAndTheListReopensOnIt) {
  input.Type("m");
  std::string key;
  EXPECT_EQ(Pull(4, 1, key), 5) << "Meta-Analysis";
  int item = 5;
  // The search begins after the current item and ignores case. From item 5 it therefore finds 6,
  // though 5 has the same hot letter.
  input.Type("M");
  int m = 4;
  bar.PullDown(tables, m, item, key, 0);
  EXPECT_EQ(item, 6) << "Methodology: the list opened on Meta-Analysis";
  input.Type("x");
  EXPECT_EQ(Pull(0, 3, key), 11) << "Exit's hot letter is its second";
}

TEST_F(Menus, UpAndDownWrapAndSkipSeparators) {
  struct Case {
    int start;
    int scan;
    int chosen;
  };
  // Items 6 and 9 of File are separators: Up from 7 gives 5, Down from 5 gives 7 and Down from 8
  // gives 10. Items 1 and 11 are the ends where the wrap takes place.
  const Case cases[] = {{11, kDown, 1},
                        {7, kUp, 5},
                        {5, kDown, 7},
                        {1, kUp, 11},
                        {8, kDown, 10},
                        {1, console::scan::kEnd, 11},
                        {9 + 2, console::scan::kHome, 1}};
  for (const Case& c : cases) {
    // Reopen on the start item: the previous list was this menu.
    int m = 0, item = c.start;
    std::string key;
    // This first opening only makes File the last list shown, so that the second one opens on the
    // item asked for.
    input.Key(kEsc);
    bar.PullDown(tables, m, item, key, 0);
    item = c.start;
    input.Ext(c.scan).Key("\r");
    bar.PullDown(tables, m, item, key, 0);
    EXPECT_EQ(item, c.chosen) << c.start << " " << c.scan;
  }
}

TEST_F(Menus, LeftAndRightOpenTheNeighbourMenusWrapping) {
  // Right closes File and opens Edit on its first item, which Enter then chooses.
  input.Ext(kRight).Key("\r");
  std::string key;
  EXPECT_EQ(Pull(0, 0, key), 1);
  EXPECT_EQ(lastMenu, 1);
  input.Ext(kLeft).Ext(kLeft).Key("\r");
  EXPECT_EQ(Pull(1, 1, key), 1);
  EXPECT_EQ(lastMenu, 4) << "from Edit left twice wraps to Help";
}

TEST_F(Menus, ADragFromTheBarDownEditReleasedOnColumnWidthChoosesIt) {
  input.Press(1, 11);
  con.WaitForInput();
  std::string key;
  ASSERT_EQ(bar.MenuBarPoll(key, tables), 1);
  // The button stays down from the press on the title. The frame takes row 2 and item 1 row 3, so
  // a release on row 7 chooses item 7 - 2 = 5.
  input.MoveMouse(3, 14, 1).MoveMouse(5, 14, 1).MoveMouse(7, 14, 1).Release(7, 14);
  EXPECT_EQ(Pull(1, 0, key), 5);
  EXPECT_NE(key, kEsc);
}

TEST_F(Menus, ADragReleasedBelowTheListCancels) {
  input.Press(1, 11);
  con.WaitForInput();
  input.MoveMouse(5, 14, 1).MoveMouse(15, 14, 1).Release(15, 14);
  std::string key;
  Pull(1, 0, key);
  EXPECT_EQ(key, kEsc);
}

TEST_F(Menus, AClickOnTheTitleKeepsTheListOpenAndAClickOnAnItemChoosesIt) {
  input.Press(1, 5);
  con.WaitForInput();
  // The release on the title is no choice and must not close the list; the later click on row 4
  // picks item 2.
  input.Release(1, 5).Click(4, 8);
  std::string key;
  EXPECT_EQ(Pull(0, 0, key), 2);
}

TEST_F(Menus, ADragOverAnotherTitleOpensThatMenu) {
  input.Press(1, 5);
  con.WaitForInput();
  // Column 30 of the bar is in Tools' zone, so the list changes while the button is held, and the
  // release on row 4 picks item 2 of the new list.
  input.MoveMouse(1, 30, 1).MoveMouse(4, 30, 1).Release(4, 30);
  std::string key;
  EXPECT_EQ(Pull(0, 0, key), 2);
  EXPECT_EQ(lastMenu, 3) << "Tools, item 2 (Buc)";
}

TEST_F(Menus, TheRightButtonCancelsWhenReleased) {
  input.Press(5, 40, 2).Release(5, 40, 2);
  std::string key;
  Pull(2, 0, key);
  EXPECT_EQ(key, kEsc);
}

TEST_F(Menus, AltHeldShowsTheHotLettersUnlessAChoiceWasMadeWithAltStillHeld) {
  // An Alt key waiting at the idle bar: Alt is held, the hot letters show.
  input.Alt('z');
  con.WaitForInput();
  std::string key;
  EXPECT_EQ(bar.MenuBarPoll(key, tables), -1);
  EXPECT_EQ(Attr(1, 4), 127);
  EXPECT_EQ(Attr(1, 52), 127);
  con.FlushKeys();
  bar.MenuBarPoll(key, tables);  // released with no key read: Alt alone, keyboard mode
  EXPECT_TRUE(bar.KeyboardMode());
  EXPECT_EQ(Attr(1, 4), 15);

  // Alt+N chooses New Data in File with another Alt key behind it: the latch keeps the Alt
  // handling off until Alt is released.
  pulldnma::MenuBar latched(con);
  // A second bar starts out idle, without the keyboard mode the first one has just entered.
  latched.DrawMenuBar(tables);
  input.Alt('n').Alt('z');
  con.WaitForInput();
  con.WaitForInput();  // both keys wait in the keyboard buffer
  int m = 0, item = 0;
  latched.PullDown(tables, m, item, key, 0);
  EXPECT_EQ(item, 1);
  // With the key empty, the poll has only the state of Alt to go by, which the waiting Alt+Z still
  // shows as held.
  key.clear();
  EXPECT_EQ(latched.MenuBarPoll(key, tables), -1);
  EXPECT_EQ(Attr(1, 4), 112) << "no hot letters while the latch is on";
}

TEST(MenuColours, SwitchesAnywhereOnTheCommandLineInAnyCase) {
  struct Case {
    const char* line;
    int normal, highlighted;
  };
  // /b alone changes nothing. With /nohi it gives 112 and 7, the colours of the other letters, so
  // that the hot letters no longer stand out.
  const Case cases[] = {
      {"", 127, 15}, {"/b", 127, 15}, {"study.ol /nohi", 116, 2}, {"/NoHi x /B", 112, 7}};
  for (const Case& c : cases) {
    const pulldnma::HotColors h = pulldnma::HotColorsFor(c.line);
    EXPECT_EQ(h.normal, c.normal) << c.line;
    EXPECT_EQ(h.highlighted, c.highlighted) << c.line;
  }
}

TEST_F(Menus, NoHiShowsRedOnTheListAndGreenOnTheHighlightedItem) {
  pulldnma::MenuBar noHi(con, "/NOHI");
  input.Key(kEsc);
  int m = 0, i = 0;
  std::string key;
  noHi.PullDown(tables, m, i, key, 0);
  const console::Screen& shown = input.Presented();
  // Row 3 is the current item and takes the highlighted colour; row 4 takes the normal one, 116,
  // which is 7 * 16 + 4, red on light grey.
  EXPECT_EQ(shown.At(3, 4).attr, 2);
  EXPECT_EQ(shown.At(4, 4).attr, 116);
}

// A menu of its own: a wide list at the right end and a disabled item.
struct OwnMenus : Menus {
  // The first index is the row, with titles in row 0 and items below, and the second is the menu.
  // A code in row 0 adds columns before the title; on an item, 1 disables it.
  void SetUp() override {
    tables = {};
    tables.text[0][0] = "One";
    tables.text[1][0] = "Alpha";
    tables.code[1][0] = 1;  // disabled
    tables.text[2][0] = "Beta";
    tables.text[3][0] = "Alps";
    tables.text[0][1] = "Far";
    tables.code[0][1] = 60;  // 60 extra columns before it
    tables.text[1][1] = "A rather long item text";
    Menus::SetUp();
  }
};

TEST_F(OwnMenus, AListTooWideForItsPlaceMovesLeftToEndAtColumnEighty) {
  input.Key(kEsc);
  int m = 1, i = 0;
  std::string key;
  bar.PullDown(tables, m, i, key, 0);
  const console::Screen& shown = input.Presented();
  // The item text has 23 characters; a blank and a frame cell on each side make 27, which fills
  // columns 54 to 80.
  EXPECT_EQ(shown.At(2, 80).ch, 0xBF) << "frame's top right corner";
  EXPECT_EQ(shown.At(2, 54).ch, 0xDA);
  EXPECT_EQ(shown.At(4, 79).attr, 112) << "no shadow beyond the screen";
}

TEST_F(OwnMenus, DisabledItemsAreGreyNeverChosenAndSkippedByTheirHotLetter) {
  // The list opens on Alpha although it is disabled. Enter there leaves the list open, so the
  // letter that follows still reaches it.
  input.Key("\r").Type("a");
  std::string key;
  EXPECT_EQ(Pull(0, 0, key), 3) << "Enter on disabled Alpha is dropped; A picks Alps";
  input.Key(kEsc);
  // Opened on Beta, so that Alpha is drawn without the highlight and shows its disabled colour.
  int m = 0, i = 2;
  bar.PullDown(tables, m, i, key, 0);
  EXPECT_EQ(input.Presented().At(3, 3).attr, 120);
  EXPECT_EQ(input.Presented().At(3, 4).attr, 120) << "no hot letter on a disabled item";
}

}  // namespace
