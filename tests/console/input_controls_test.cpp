/*
 * Drives the edit field, the edit line and the pick list with queued keys and mouse clicks on a
 * headless console. Input is queued before the control is called, and the control takes it until
 * something ends it; the tests then look at the values it handed back and at the screen. A key
 * that ends a control is reported as its character code, or as minus its scan code when it is an
 * extended key; mouse endings give codes from 1000 up.
 */
#include "console/input_controls.h"

#include <gtest/gtest.h>

#include "common/headless_console.h"

using test_common::HeadlessConsole;

using console::EditField;
using console::EditLine;
using console::PickFromList;
namespace scan = console::scan;

namespace {

// What goes into EditField and what comes back. The -1 values let a test see that a call returned
// without setting trimmed or exit; row and col start as the field's place and hold the click's
// place after a mouse ending.
struct FieldRun {
  std::string text;
  int trimmed = -1;
  int exit = -1;
  int row = 5, col = 10, cursor = 10;
};

// Runs EditField on a field at (5, 10) in edit attribute 0x70 and exit attribute 0x1F.
FieldRun RunField(HeadlessConsole& h, std::string text, bool numbers = false, bool upper = false) {
  FieldRun r;
  r.text = std::move(text);
  EditField(h.con, r.text, r.trimmed, r.exit,
            {.numbersOnly = numbers, .upperCase = upper, .exitAttr = 0x1F, .editAttr = 0x70}, r.row,
            r.col, r.cursor);
  return r;
}

TEST(EditField, TypingIntoTheLastCellEndsWithThatCharacter) {
  HeadlessConsole h;
  h.input.Type("abcdefghijkl");
  FieldRun r = RunField(h, std::string(12, ' '));
  EXPECT_EQ(r.exit, 'l');
  EXPECT_EQ(r.trimmed, 12);
  EXPECT_EQ(r.text, "abcdefghijkl");
  EXPECT_EQ(h.Text(5, 10, 21), "abcdefghijkl");
  EXPECT_EQ(h.Attr(5, 10), 0x1F) << "repainted in the exit attribute";
}

// Each case's keys finish with one that ends the field. In "delete closes up", Right moves to the
// b, Delete removes it, the c moves left and a blank fills the end: "ac    ", with a trimmed
// length of 2.
TEST(EditField, KeysEditTheField) {
  struct Case {
    const char* name;
    std::string start;
    std::vector<std::string> keys;
    std::string text;
    int exit;
    int trimmed;
  };
  const std::string left = console::ExtendedKey(scan::kLeft);
  const std::string right = console::ExtendedKey(scan::kRight);
  const std::string home = console::ExtendedKey(scan::kHome);
  const std::string end = console::ExtendedKey(scan::kEnd);
  const std::string del = console::ExtendedKey(scan::kDelete);
  const std::string ins = console::ExtendedKey(scan::kInsert);
  const std::string altC = console::ExtendedKey(scan::kAltC);
  const std::string altR = console::ExtendedKey(scan::kAltR);
  const Case cases[] = {
      {"overwrite", "abc   ", {"X", "\r"}, "Xbc   ", 13, 3},
      {"insert toggled on", "abc   ", {ins, "X", "\r"}, "Xabc  ", 13, 4},
      {"backspace deletes left", "abc   ", {end, "\b", "\r"}, "ab    ", 13, 2},
      {"backspace in first cell ends", "abc   ", {"\b"}, "abc   ", 8, 3},
      {"delete closes up", "abc   ", {right, del, "\x1b"}, "ac    ", 27, 2},
      {"left in first cell ends", "abc   ", {left}, "abc   ", -75, 3},
      {"right in last cell ends", "ab", {right, right}, "ab", -77, 2},
      {"end after last non-blank", "ab    ", {end, "Z", "\r"}, "abZ   ", 13, 3},
      {"end of a full field is its last cell", "abcd", {end, "Z"}, "abcZ", 'Z', 4},
      {"alt+c blanks, enter", "abc   ", {altC, "\r"}, "      ", 13, 0},
      {"alt+r restores", "abc   ", {"x", "y", altR, "\t"}, "abc   ", 9, 3},
      {"home then type", "abc   ", {end, home, "Q", "\r"}, "Qbc   ", 13, 3},
      {"other extended key ends", "abc", {console::ExtendedKey(scan::kF1)}, "abc", -59, 3},
  };
  for (const Case& c : cases) {
    // A new console for each case, so that no unread key or changed cursor shape reaches the next
    // one.
    HeadlessConsole h;
    for (const auto& k : c.keys) h.input.Key(k);
    FieldRun r = RunField(h, c.start);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.exit, c.exit) << c.name;
    EXPECT_EQ(r.trimmed, c.trimmed) << c.name;
  }
}

TEST(EditField, EveryCodeFrom32UpIsTyped) {
  // 127 is the house glyph, typed like any other character (Backspace arrives as code 8).
  HeadlessConsole h;
  h.input.Type("a\x7f\xfe\r");
  FieldRun r = RunField(h, "    ");
  EXPECT_EQ(r.exit, 13);
  EXPECT_EQ(r.text, "a\x7f\xfe ");
  EXPECT_EQ(r.trimmed, 3);
}

TEST(EditField, NumbersOnlyAndUpperCase) {
  HeadlessConsole h;
  h.input.Type("a1e+x\r");
  FieldRun r = RunField(h, "      ", true);
  // The a and the x are dropped, while the e and the + pass as parts of a number.
  EXPECT_EQ(r.text, "1e+   ");
  HeadlessConsole u;
  u.input.Type("ab1\r");
  r = RunField(u, "    ", false, true);
  EXPECT_EQ(r.text, "AB1 ");
}

TEST(EditField, InsertModeFollowsTheCursorShapeAndIsRestored) {
  HeadlessConsole h;
  h.screen().SetCursorShape(0, 7);  // a tall cursor: insert mode on
  h.input.Type("X").Key("\r");
  FieldRun r = RunField(h, "abc ");
  // X was inserted, not typed over the a: abc moved right and the blank in the last cell fell out.
  EXPECT_EQ(r.text, "Xabc");
  EXPECT_EQ(h.screen().CursorState().startLine, 0);
  EXPECT_EQ(h.screen().CursorState().endLine, 7);
  EXPECT_EQ(h.input.Presented().CursorState().startLine, 3) << "insert shape while editing";
}

TEST(EditField, MouseClicksInsideMoveOutsideEnd) {
  HeadlessConsole h;
  h.con.MouseInit();
  // Column 12 is the third cell of a field starting at 10, so Z replaces the c and the cursor
  // moves on to 13. The second click lies outside: it ends the field and its place comes back in
  // row and col, but the cursor keeps 13.
  h.input.Click(5, 12).Type("Z").Click(9, 40);
  FieldRun r = RunField(h, "abcdef");
  EXPECT_EQ(r.text, "abZdef");
  EXPECT_EQ(r.exit, 1000);
  EXPECT_EQ(r.row, 9);
  EXPECT_EQ(r.col, 40);
  EXPECT_EQ(r.cursor, 13);
  HeadlessConsole right;
  right.con.MouseInit();
  right.input.Click(5, 11, 2);
  r = RunField(right, "abc");
  EXPECT_EQ(r.exit, 1001);
  EXPECT_EQ(r.col, 11) << "any right click ends, even inside";
}

TEST(EditField, EmptyTextReturnsAtOnce) {
  HeadlessConsole h;
  FieldRun r = RunField(h, "");
  EXPECT_EQ(r.exit, -1);
  EXPECT_EQ(r.trimmed, -1);
  FieldRun off = RunField(h, "");
  // The screen has 25 rows, so the text is not empty this time but its row is out of range; exit
  // still holds the -1 from the call before.
  off.row = 30;
  std::string t = "abc";
  EditField(h.con, t, off.trimmed, off.exit, {.exitAttr = 7, .editAttr = 7}, off.row, off.col,
            off.cursor);
  EXPECT_EQ(off.exit, -1) << "a field off the screen is no field";
}

// The mode argument works both ways: going in it chooses a new field (0), the remembered one (1)
// or the remembered one with the cursor on a given column (2), and coming out it holds the exit
// code. It must therefore be set again before each call.
TEST(EditLine, ResumesTheRememberedField) {
  HeadlessConsole h;
  std::string text = "12    ";
  int trimmed = 0, mode = 0;
  h.input.Ext(scan::kEnd).Type("3").Ext(scan::kUp);
  EditLine(h.con, text, trimmed, mode,
           {.numbersOnly = true, .exitAttr = 0x1F, .editAttr = 0x70, .row = 2, .col = 3});
  EXPECT_EQ(mode, -72);
  EXPECT_EQ(text, "123   ");
  // Mode 1: same field, cursor where it was; the text argument is not what is edited.
  std::string other = "zzzzzz";
  mode = 1;
  h.input.Type("4\r");
  EditLine(h.con, other, trimmed, mode,
           {.numbersOnly = true, .exitAttr = 0x1F, .editAttr = 0x70, .row = 9, .col = 9});
  EXPECT_EQ(mode, 13);
  // The 4 went in after the remembered "123", at column 6, and the result replaced the z's. Row 9,
  // column 9 was ignored: the field is still at (2, 3).
  EXPECT_EQ(other, "1234  ");
  EXPECT_EQ(trimmed, 4);
  EXPECT_EQ(h.Text(2, 3, 8), "1234  ");
  // Mode 2: cursor on the given column, clamped to the field.
  mode = 2;
  h.input.Type("9\r");
  EditLine(h.con, other, trimmed, mode,
           {.numbersOnly = true, .exitAttr = 0x1F, .editAttr = 0x70, .row = 2, .col = 1});
  // Column 1 lies left of the field, which starts at 3, so the 9 replaced its first character.
  EXPECT_EQ(other, "9234  ");
}

TEST(EditLine, AnEmptyNewFieldIsRememberedSoResumingStartsAfresh) {
  HeadlessConsole h;
  std::string text = "abc";
  int trimmed = 0, mode = 0;
  h.input.Type("\r");
  EditLine(h.con, text, trimmed, mode,
           {.numbersOnly = false, .exitAttr = 0x1F, .editAttr = 0x70, .row = 2, .col = 3});
  ASSERT_EQ(mode, 13);
  // A new field of width 0 returns at once, leaving the exit code, and replaces the old field.
  std::string empty;
  mode = 0;
  trimmed = -5;
  EditLine(h.con, empty, trimmed, mode,
           {.numbersOnly = false, .exitAttr = 0x1F, .editAttr = 0x70, .row = 4, .col = 4});
  // Both values are still those the caller put in, 0 and -5.
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(trimmed, -5);
  // So mode 1 now starts the field it is given instead of resuming the first one.
  std::string next = "xyz ";
  mode = 1;
  h.input.Type("Q\r");
  EditLine(h.con, next, trimmed, mode,
           {.numbersOnly = false, .exitAttr = 0x1F, .editAttr = 0x70, .row = 6, .col = 6});
  EXPECT_EQ(mode, 13);
  EXPECT_EQ(next, "Qyz ");
  EXPECT_EQ(h.Text(6, 6, 9), "Qyz ");
  EXPECT_EQ(h.Text(2, 3, 5), "abc");
}

// Runs PickFromList over n items "item01".. in 5 rows x 2 columns at (3, 10), gap 2.
struct ListRun {
  std::vector<std::string> items;
  int current = 1, first = 1, exit = 0, top = 3, left = 10;
};
// The added 0 keeps each label six characters wide, so with the gap of 2 the second column starts
// at 10 + 6 + 2 = 18. A page holds ten items, running down the first column and then the second.
ListRun RunList(HeadlessConsole& h, int n, int current, int first = 1) {
  ListRun r;
  for (int i = 1; i <= n; ++i) r.items.push_back((i < 10 ? "item0" : "item") + std::to_string(i));
  r.current = current;
  r.first = first;
  PickFromList(h.con, r.items, r.current, r.first, n, r.exit,
               {.normalAttr = 0x1F, .highlightAttr = 0x70, .rowsShown = 5, .columns = 2, .gap = 2},
               r.top, r.left);
  return r;
}

// Item 10 is the last on the first page. Moving to 11 shifts the page by one column of five, so it
// shows 6 to 15 and item 11 stands at the top of the second column.
TEST(PickFromList, DownPagesByOneColumn) {
  HeadlessConsole h;
  h.input.Ext(scan::kDown).Key("\r");
  ListRun r = RunList(h, 30, 10);
  EXPECT_EQ(r.exit, 13);
  EXPECT_EQ(r.current, 11);
  EXPECT_EQ(r.first, 6);
  EXPECT_EQ(h.Text(3, 10, 15), "item06");
  EXPECT_EQ(h.Text(3, 18, 23), "item11");
  EXPECT_EQ(h.Attr(3, 18), 0x70);
  EXPECT_EQ(h.Attr(3, 10), 0x1F);
}

// Left and Right move by one column, that is five items: 12 becomes 7, 28 would become 33 and
// stops at 30, and 4 has no column before it and goes to 1. In the last case the page start 7 is
// taken back to 6, as columns begin at 1, 6, 11 and so on.
TEST(PickFromList, CursorKeysAndTheirLimits) {
  struct Case {
    int n, current, first, scan;
    int wantCurrent, wantFirst;
  };
  const Case cases[] = {
      {30, 28, 21, scan::kRight, 30, 21},  // Right stops at the last item
      {30, 30, 21, scan::kDown, 30, 21},
      {30, 1, 1, scan::kUp, 1, 1},
      {30, 4, 1, scan::kLeft, 1, 1},  // first column: item 1
      {30, 12, 6, scan::kLeft, 7, 6},
      {30, 6, 6, scan::kUp, 5, 1},     // before the page: back one column
      {30, 9, 7, scan::kDown, 10, 6},  // first shown is aligned to its column
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.input.Ext(c.scan).Key("\x1b");
    ListRun r = RunList(h, c.n, c.current, c.first);
    EXPECT_EQ(r.exit, 27);
    EXPECT_EQ(r.current, c.wantCurrent) << c.current << " " << c.scan;
    EXPECT_EQ(r.first, c.wantFirst) << c.current << " " << c.scan;
  }
}

TEST(PickFromList, DoubleClickIsTimedInTicks) {
  // Row 4 is the second row, so both clicks hit item 2. Five ticks apart they end the list with
  // 1003; ten apart they are two single clicks and Enter ends it.
  for (int apart : {5, 10}) {
    HeadlessConsole h;
    h.con.MouseInit();
    h.input.Wait(20).Click(4, 11).Wait(apart).Click(4, 11).Key("\r");
    ListRun r = RunList(h, 30, 1);
    EXPECT_EQ(r.current, 2);
    EXPECT_EQ(r.exit, apart == 5 ? 1003 : 13) << apart;
  }
}

TEST(PickFromList, AFirstClickRightAfterTheListStartsIsASingleClick) {
  HeadlessConsole h;
  h.con.MouseInit();
  // The click comes just one tick in, when a time of the last click that was never set could be
  // mistaken for a recent click.
  h.input.Wait(1).Click(4, 11).Key("\r");
  ListRun r = RunList(h, 30, 1);
  EXPECT_EQ(r.current, 2);
  EXPECT_EQ(r.exit, 13) << "no earlier click to pair it with";
}

TEST(PickFromList, ClicksOutsideTheItemsAndBelowTheLast) {
  HeadlessConsole h;
  h.con.MouseInit();
  h.input.Wait(20).Click(7, 19);  // second column, last row: item 10 of 7 -> the last
  // The columns cover 10 to 15 and 18 to 23, so column 16 belongs to no item. The press ends the
  // list with 1000 and its place comes back in top and left.
  h.input.Press(3, 16);           // the gap between the columns
  ListRun r = RunList(h, 7, 1);
  EXPECT_EQ(r.current, 7);
  EXPECT_EQ(r.exit, 1000);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.left, 16);
  EXPECT_EQ(h.Text(5, 18, 23), "      ") << "places after the last item are blank";
  HeadlessConsole m;
  m.con.MouseInit();
  // Button 3 ends the list with 1002 even though the press is on an item.
  m.input.Press(4, 11, 3);
  r = RunList(m, 7, 1);
  EXPECT_EQ(r.exit, 1002);
}

// The count passed is 0 although the vector holds one blank text, so Down has no item to go to and
// Tab must still end the list.
TEST(PickFromList, EmptyListStillAnswersKeys) {
  HeadlessConsole h;
  h.input.Ext(scan::kDown).Key("\t");
  ListRun r;
  r.items = {"            "};
  PickFromList(h.con, r.items, r.current, r.first, 0, r.exit,
               {.normalAttr = 7, .highlightAttr = 0x70, .rowsShown = 8, .columns = 4, .gap = 1},
               r.top, r.left);
  EXPECT_EQ(r.exit, 9);
}

}  // namespace
