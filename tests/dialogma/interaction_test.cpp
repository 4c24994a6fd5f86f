// Focus, keys and mouse inside a dialog, driven by scripted events.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/event.h"
#include "dialog_fixture.h"
#include "dialogma/dialog.h"

namespace {

using dialog_test::Box;
using dialog_test::DialogTest;
using dialogma::TextArray;
namespace scan = console::scan;

constexpr int kAttr = 30;  // neither the help nor the highlight colour: centred on column 41
const std::string kBullet(1, dialogma::kBullet);

class Interaction : public DialogTest {
 public:
  // Runs the markup to its end; the script must close it.
  std::int16_t Run(TextArray markup, TextArray& values, int attr = kAttr) {
    TextArray items;
    std::int16_t result = 0, atCursor = 0;
    screen().Clear();
    con.FlushKeys();
    const bool ranOut = RunsOut([&] {
      dialogma::RunDialog(con, result, markup, values, items, atCursor,
                          {.style = 11, .attr = attr});
    });
    EXPECT_FALSE(ranOut) << "the dialog did not close";
    EXPECT_TRUE(be.ScriptDone()) << "events left over";
    return ranOut ? std::int16_t{-99} : result;
  }
  // Runs the markup until the script is used up and leaves it on the screen.
  void Show(TextArray markup, TextArray& values, int attr = kAttr) {
    TextArray items;
    std::int16_t result = 0, atCursor = 0;
    screen().Clear();
    con.FlushKeys();
    ASSERT_TRUE(RunsOut([&] {
      dialogma::RunDialog(con, result, markup, values, items, atCursor,
                          {.style = 11, .attr = attr});
    })) << "the dialog closed";
  }
  // The attributes of a button's two brackets, found by its caption on row r.
  std::pair<int, int> Brackets(int r, const std::string& caption) {
    const int c = FindOnRow(r, caption);
    return {Attr(r, c), Attr(r, c + static_cast<int>(caption.size()) - 1)};
  }
  // Adds key texts to the script: one character each, "\t" Tab, "S" Shift+Tab.
  void Script(const std::string& keys) {
    for (char k : keys) {
      if (k == 'S') {
        be.Ext(scan::kShiftTab);
      } else {
        be.Key(std::string(1, k));
      }
    }
  }
};

const TextArray kQuestion = {"Q", "< Yes >", "< No >", "< Cancel >", " ", "Question?", " "};

TEST_F(Interaction, TabAndShiftTabCycleTheButtonsOfATextOnlyBox) {
  const std::string captions[] = {"< Yes >", "< No >", "< Cancel >"};
  struct Case {
    const char* keys;
    int focused;  // 0-based button with the default's brackets
  } cases[] = {{"", 0}, {"\t", 1}, {"\t\t", 2}, {"\t\t\t", 0}, {"S", 2}, {"SS", 1}, {"\tS", 0}};
  for (const Case& c : cases) {
    Script(c.keys);
    TextArray values(1);
    Show(kQuestion, values);
    const int row = FindRow("< Yes >");
    for (int b = 0; b < 3; ++b) {
      const int want = b == c.focused ? 112 : kAttr;
      EXPECT_EQ(Brackets(row, captions[b]), std::make_pair(want, want))
          << "keys \"" << c.keys << "\" button " << b;
    }
    // The cursor stands two cells right of the focused button's "<".
    EXPECT_EQ(screen().CursorState().col, FindOnRow(row, captions[c.focused]) + 2) << c.keys;
    EXPECT_EQ(screen().CursorState().row, row);
  }
}

TEST_F(Interaction, EnterChoosesTheFocusedButton) {
  struct Case {
    const char* keys;
    int result;
  } cases[] = {{"\r", 1}, {"\t\r", 2}, {"\t\t\r", -1}, {"\t\t\t\r", 1}, {"S\r", -1},
               {"y", 1},  {"n", 2},    {"\t\t\ty", 1}, {"\x1b", -1},    {"\t ", 2}};
  for (const Case& c : cases) {
    Script(c.keys);
    TextArray values(1);
    EXPECT_EQ(Run(kQuestion, values), c.result) << '"' << c.keys << '"';
  }
}

TEST_F(Interaction, KeysOnACheckBoxAndOnOptions) {
  const TextArray box = {"T", "< OK >", "< Cancel >", "[ ] Tick"};
  const TextArray single = {"T", "< OK >", "[ ] Tick"};
  const TextArray options = {"T", "< OK >", "< No >", "( ) a", "( ) b"};
  struct Case {
    const char* what;
    const TextArray& markup;
    const char* keys;
    int result;
    const char* tick;  // the check box's value afterwards (line 3), or nullptr
  } cases[] = {
      {"y accepts", box, "y", 1, ""},
      {"Y accepts", box, " Y", 1, "X"},
      {"n gives 2", box, "n", -1, nullptr},  // button 2 is "< Cancel >"
      {"n in a single-button box", single, "n", 2, ""},
      {"Space ticks, Enter accepts", box, " \r", 1, "X"},
      {"Space twice unticks", box, "  \r", 1, ""},
      {"Esc cancels and keeps the value", box, " \x1b", -1, nullptr},
      {"Space on a button chooses it", box, "\t\t ", -1, nullptr},
      {"Space on an option accepts with 1", options, " ", 1, nullptr},
      {"Space on the second button", options, "\t\t ", 2, nullptr},
  };
  for (const Case& c : cases) {
    Script(c.keys);
    TextArray values(c.markup.size());
    EXPECT_EQ(Run(c.markup, values), c.result) << c.what;
    if (c.tick != nullptr) {
      EXPECT_EQ(values[c.markup.size() - 1], c.tick) << c.what;
    }
    if (c.result == -1) {
      EXPECT_EQ(values[3], "") << c.what;
    }
  }
}

// The box {"T", "< OK >", "[ ] Tick"}: rows 11-15, columns 34-47; the check box on row 12
// with its mark at column 38.
const TextArray kTickBox = {"T", "< OK >", "[ ] Tick"};

TEST_F(Interaction, CheckBoxDoesNotFlipWhileTheMouseButtonIsDown) {
  be.Press(12, 41);
  TextArray values(3);
  Show(kTickBox, values);
  EXPECT_EQ(Text(12, 37, 44), "[ ] Tick");
  EXPECT_EQ(screen().CursorState().col, 38);
}

TEST_F(Interaction, CheckBoxFlipsOnRelease) {
  be.Press(12, 41).Release(12, 41).Press(12, 38).Release(12, 30);
  TextArray values(3);
  Show(kTickBox, values);
  EXPECT_EQ(Text(12, 37, 44), "[ ] Tick");  // ticked, then unticked by the second click

  be.Click(12, 44).Key("\r");
  TextArray again(3);
  EXPECT_EQ(Run(kTickBox, again), 1);
  EXPECT_EQ(again[2], "X");
}

TEST_F(Interaction, PressedButtonIsChosenOnReleaseWherever) {
  const int row = 15;  // button row of kQuestion: rows 10-16
  TextArray values(1);
  Show(kQuestion, values);
  const int no = FindOnRow(row, "< No >");
  ASSERT_GT(no, 0);

  be.Press(row, no + 2);
  Show(kQuestion, values);
  EXPECT_EQ(Attr(row, no + 1), 15);  // between the brackets: white on black while held
  EXPECT_EQ(Attr(row, no + 4), 15);
  EXPECT_EQ(Brackets(row, "< No >"), std::make_pair(112, 112));
  EXPECT_EQ(Brackets(row, "< Yes >"), std::make_pair(kAttr, kAttr));

  be.Release(row, no + 2);  // the press above is still held
  EXPECT_EQ(Run(kQuestion, values), 2);

  be.Press(row, no + 2).MoveMouse(1, 1, 1).Release(1, 1);
  EXPECT_EQ(Run(kQuestion, values), 2);

  // Moving onto another control before releasing leaves the button unchosen.
  be.Press(14, 40).MoveMouse(12, 40, 1).Release(12, 40);  // from "< OK >" onto the box
  TextArray ticks(3);
  Show(kTickBox, ticks);
  EXPECT_EQ(Text(12, 37, 39), "[X]");
}

// Options "One", "Two", "Three" on lines 4-6 ("Two" is selected in the tests): box rows 9-16,
// columns 31-50, options on rows 11-13 with their marks at column 35.
const TextArray kGroup = {"T", "< OK >", "< Cancel >", " ", "( ) One", "( ) Two", "( ) Three"};

TEST_F(Interaction, OptionGroupMovesAndWraps) {
  struct Case {
    std::function<void(console::HeadlessBackend&)> keys;
    const char* what;
    const char* ordinal;
  } cases[] = {
      {[](auto&) {}, "nothing", " 2"},
      {[](auto& b) { b.Ext(scan::kDown); }, "Down", " 3"},
      {[](auto& b) { b.Ext(scan::kDown).Ext(scan::kDown); }, "Down Down wraps", " 1"},
      {[](auto& b) { b.Ext(scan::kUp); }, "Up", " 1"},
      {[](auto& b) { b.Ext(scan::kUp).Ext(scan::kUp); }, "Up Up wraps", " 3"},
      {[](auto& b) { b.Ext(scan::kRight); }, "Right moves up", " 1"},
      {[](auto& b) { b.Ext(scan::kLeft); }, "Left moves down", " 3"},
      {[](auto& b) { b.Ext(scan::kLeft).Ext(scan::kLeft).Ext(scan::kRight); }, "Left Left Right",
       " 3"},
  };
  for (const Case& c : cases) {
    c.keys(be);
    be.Key("\r");
    TextArray values = {"", "", "", "", "", kBullet, ""};
    EXPECT_EQ(Run(kGroup, values), 1) << c.what;
    for (int i = 5; i <= 6; ++i) EXPECT_EQ(values[i], c.ordinal) << c.what << " line " << i;
    EXPECT_EQ(values[4], c.ordinal) << c.what;
  }
}

TEST_F(Interaction, OptionMarksFollowTheSelection) {
  be.Ext(scan::kDown);
  TextArray values = {"", "", "", "", "", kBullet, ""};
  Show(kGroup, values);
  EXPECT_EQ(Text(11, 34, 36), "( )");
  EXPECT_EQ(Text(12, 34, 36), "( )");
  EXPECT_EQ(Text(13, 34, 36), "(•)");
  EXPECT_EQ(screen().CursorState().row, 13);

  // A click selects the option under the pointer; Esc gives the values back unchanged.
  be.Click(11, 37).Key("\x1b");
  values = {"", "", "", "", "", kBullet, ""};
  EXPECT_EQ(Run(kGroup, values), -1);
  EXPECT_EQ(values[5], kBullet);
  be.Click(11, 37).Key("\r");
  EXPECT_EQ(Run(kGroup, values), 1);
  EXPECT_EQ(values[4], " 1");
}

TEST_F(Interaction, TabIntoTheGroupLandsOnTheSelectedOption) {
  const TextArray markup = {"T", "< OK >", "[ ] Tick", "( ) One", "( ) Two", "( ) Three"};
  // Box rows 9-16: the check box on row 10, the options on rows 11-13.
  be.Key("\t");
  TextArray values = {"", "", "", "", kBullet, ""};
  Show(markup, values);
  EXPECT_EQ(screen().CursorState().row, 12);
  // A second Tab leaves the group for the button; Shift+Tab from "< OK >" goes to the last line,
  // an option, and so back to the selected one.
  be.Key("\t").Key("\t").Ext(scan::kShiftTab).Ext(scan::kDown).Key("\r");
  values = {"", "", "", "", kBullet, ""};
  EXPECT_EQ(Run(markup, values), 1);
  EXPECT_EQ(values[3], " 3");
}

// A field of 10 on line 3: box rows 9-16, columns 31-50, the field on row 12, columns 36-45.
const TextArray kField = {"T", "< OK >", "< Cancel >", "{10} Name"};

TEST_F(Interaction, FieldShowsItsWidthAndCancelGivesTheTextBack) {
  TextArray values = {"", "", "", "abcdefghijklmnop"};
  Show(kField, values);
  EXPECT_EQ(Text(12, 35, 46), "│abcdefghij│");
  EXPECT_EQ(screen().CursorState().col, 36);

  be.Type("X\x1b");
  EXPECT_EQ(Run(kField, values), -1);
  EXPECT_EQ(values[3], "abcdefghijklmnop");

  be.Type("X\r");  // insert mode: typed in front
  EXPECT_EQ(Run(kField, values), 1);
  EXPECT_EQ(values[3], "Xabcdefghi");
}

TEST_F(Interaction, KeysThatLeaveOrKeepAField) {
  struct Case {
    std::function<void(console::HeadlessBackend&)> keys;
    const char* what;
    int result;
    const char* value;
  } cases[] = {
      {[](auto& b) { b.Ext(scan::kUp).Type("z\r"); }, "Up keeps the field", 1, "zab       "},
      {[](auto& b) { b.Ext(scan::kDown).Type("yn\r"); }, "letters are typed", 1, "ynab      "},
      {[](auto& b) { b.Ext(scan::kF1).Type("q\r"); }, "F1 keeps the field", 1, "qab       "},
      {[](auto& b) { b.Alt('x').Key("\t").Key("\r"); }, "Alt+X moves on like Tab", -1,
       "ab        "},
      {[](auto& b) { b.Key("\t").Key("\r"); }, "Tab to OK", 1, "ab        "},
      {[](auto& b) { b.Ext(scan::kShiftTab).Key("\r"); }, "Shift+Tab to Cancel", -1, "ab"},
      {[](auto& b) { b.Alt('c').Type("k\r"); }, "Alt+C clears", 1, "k         "},
  };
  for (const Case& c : cases) {
    c.keys(be);
    TextArray values = {"", "", "", "ab"};
    EXPECT_EQ(Run(kField, values), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(values[3], c.value) << c.what;
    }
  }
}

TEST_F(Interaction, MouseMovesTheFocusOutOfAField) {
  const TextArray markup = {"T", "< OK >", "< Cancel >", "{10} Name", "[ ] Tick"};
  TextArray values(5);
  Show(markup, values);
  const int row = FindRow("< Cancel >");
  const int cancel = FindOnRow(row, "< Cancel >");
  const int tickRow = FindRow("[ ] Tick");
  const int tickCol = FindOnRow(tickRow, "[ ] Tick");

  // A press on the check box flips it on release; a click on nothing stays in the field.
  be.Click(1, 1).Type("a").Click(tickRow, tickCol + 4).Key("\r");
  EXPECT_EQ(Run(markup, values), 1);
  EXPECT_EQ(values[3], "a         ");
  EXPECT_EQ(values[4], "X");

  // A click on "< Cancel >" chooses it.
  be.Type("b").Click(row, cancel + 3);
  values = {"", "", "", "", ""};
  EXPECT_EQ(Run(markup, values), -1);
  EXPECT_EQ(values[3], "");
}

TEST_F(Interaction, NumericFieldTakesOnlyNumberCharacters) {
  const TextArray markup = {"T", "< OK >", "{ 10} Value"};
  be.Type("1a2e-5x\r");
  TextArray values(3);
  EXPECT_EQ(Run(markup, values), 1);
  EXPECT_EQ(values[2], "12e-5     ");
}

}  // namespace
