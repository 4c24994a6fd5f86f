// The named dialogs: their results, the caller's lines and the repetitions for help and for
// failed number checks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console/event.h"
#include "dialog_fixture.h"
#include "dialogma/dialog.h"

namespace {

using dialog_test::DialogTest;
using dialogma::TextArray;
namespace scan = console::scan;

class Catalogue : public DialogTest {
 public:
  // Shows the dialog; the script must close it.
  std::int16_t Show(const char* name, const char* message, TextArray& lines) {
    std::int16_t result = 0;
    const bool ranOut = RunsOut([&] { dialogma::ShowDialog(con, name, message, result, lines); });
    EXPECT_FALSE(ranOut) << name << " did not close";
    EXPECT_TRUE(be.ScriptDone()) << name << ": events left over";
    return ranOut ? std::int16_t{-99} : result;
  }
  // Shows the dialog and leaves it (or what it opened) on the screen.
  void ShowOpen(const char* name, const char* message, TextArray& lines) {
    std::int16_t result = 0;
    ASSERT_TRUE(RunsOut([&] { dialogma::ShowDialog(con, name, message, result, lines); }))
        << name << " closed";
  }
};

TEST_F(Catalogue, QuestionResultsAndItsLines) {
  struct Case {
    const char* keys;
    int result;
  } cases[] = {{"\r", 1}, {"y", 1}, {"\t\r", 2}, {"N", 2}, {"\t\t\r", -1}, {"\x1b", -1}};
  for (const Case& c : cases) {
    be.Type(c.keys);
    TextArray lines(5, "old");
    EXPECT_EQ(Show("YNCH", "Save the data?", lines), c.result) << c.keys;
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(Catalogue, QuestionHelpShowsTheTopicThenTheSameQuestion) {
  TextArray lines;
  ShowOpen("YNCH", "Save the data?", lines);
  const auto first = screen().Cells();

  // "< Help >" opens the help box (which takes the Esc); then the question is back as it was.
  screen().Clear();
  be.Type("\t\t\t\r\x1b");
  ShowOpen("YNCH", "Save the data?", lines);
  EXPECT_TRUE(screen().Cells() == first);

  be.Type("\t\t\t\r\x1b\t\r");
  EXPECT_EQ(Show("YNCH", "Save the data?", lines), 2);
}

TEST_F(Catalogue, EndsWithTheCursorAndPointerAsTheProgramExpects) {
  const int shown = con.MouseShowCount();
  be.Key("\r");
  TextArray lines;
  EXPECT_EQ(Show("YNCH", "Save the data?", lines), 1);
  EXPECT_EQ(con.MouseShowCount(), shown);
  const console::Cursor& c = screen().CursorState();
  EXPECT_EQ(c.row, 3);
  EXPECT_EQ(c.col, 19);
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.startLine, 7);
}

TEST_F(Catalogue, InformationShowsTheCallersLinesAndTidiesThem) {
  TextArray lines = {"", "", "", "", "", "  padded  ", "<less than", "third"};
  ShowOpen("Info", "First line", lines);
  // Rows 6-15: the message on row 9, elements 5-7 on rows 10-12, centred on column 30.
  EXPECT_EQ(FindOnRow(9, "First line"), 30 - 10 / 2);
  EXPECT_GT(FindOnRow(10, "  padded  "), 0);
  EXPECT_GT(FindOnRow(11, "<less than"), 0);  // a message line, not a button
  EXPECT_GT(FindOnRow(12, "third"), 0);
  EXPECT_EQ(FindRow("< OK >"), 14);

  struct Case {
    const char* keys;
    int result;
  } cases[] = {{"\r", 1}, {"y", 1}, {"n", 2}, {"\x1b", -1}};
  for (const Case& c : cases) {
    be.Type(c.keys);
    lines = {"", "", "", "", "", "  padded  ", "<less than", "third"};
    EXPECT_EQ(Show("Info", "First line", lines), c.result) << c.keys;
    EXPECT_EQ(lines[5], "padded");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "third");
  }
}

// File names go into messages and questions as they were typed or found on the disk; one that
// starts like a control is still shown as text, and the box has no control to stop on.
TEST_F(Catalogue, CallersTextsThatLookLikeControlsStayText) {
  struct Case {
    const char* name;
    const char* message;
    int element;  // of the caller's lines (0: none)
    const char* text;
  } cases[] = {
      {"Info", " ", 6, "{12}A.OL"},
      {"Info", " ", 5, "|305| X.OL"},
      {"Info", " ", 6, "[AB"},
      {"Info", "(A).OL", 0, "(A).OL"},
      {"YNCH", "(X).OL exists.  Overwrite?", 0, "(X).OL exists.  Overwrite?"},
  };
  for (const Case& c : cases) {
    screen().Clear();
    TextArray lines(8);
    if (c.element != 0) lines[static_cast<std::size_t>(c.element)] = c.text;
    ShowOpen(c.name, c.message, lines);
    const int row = FindRow(c.text);
    EXPECT_GT(row, 0) << c.text;
    EXPECT_GT(FindOnRow(row, c.text), FindBox().left + 1) << c.text;
    // The focus is on the first button, as in a box of texts.
    EXPECT_EQ(screen().CursorState().row, FindBox().bottom - 1) << c.text;
    be.Key("\r");
    lines = TextArray(8);
    if (c.element != 0) lines[static_cast<std::size_t>(c.element)] = c.text;
    EXPECT_EQ(Show(c.name, c.message, lines), 1) << c.text;
  }
}

TEST_F(Catalogue, ColumnWidthBoxOpensAgainUntilANumberIsEntered) {
  TextArray lines(5);
  ShowOpen("InBoxCW", "  Column Width (minimum of 10): ", lines);
  // Rows 7-15, columns 22-59: the prompt as a text row, then a 20-column field with no label.
  EXPECT_EQ(FindOnRow(8, "  Column Width (minimum of 10): "), 41 - 32 / 2);
  EXPECT_EQ(Text(9, 22, 59), "│" + std::string(36, ' ') + "│");
  std::string top = "┌";
  for (int i = 0; i < 20; ++i) top += "─";
  EXPECT_EQ(Text(10, 30, 51), top + "┐");

  // Empty, then a letter: the box opens again with what was typed; Alt+C clears it.
  be.Type("\rx\r");
  lines = TextArray(5);
  ShowOpen("InBoxCW", "  Column Width (minimum of 10): ", lines);
  EXPECT_EQ(Text(11, 31, 50), "x" + std::string(19, ' '));

  be.Type("\rx\r").Alt('c').Type("12\r");
  lines = TextArray(5);
  EXPECT_EQ(Show("InBoxCW", "  Column Width (minimum of 10): ", lines), 1);
  EXPECT_EQ(lines[4], "12");
  be.Type("x\x1b");
  EXPECT_EQ(Show("InBoxCW", "  Column Width (minimum of 10): ", lines), -1);
}

TEST_F(Catalogue, PairedChoiceGivesTheOrdinalOrTheHelpRequest) {
  TextArray lines(7);
  lines[6] = std::string(1, dialogma::kBullet);  // "UnPaired"
  be.Key("\r");
  EXPECT_EQ(Show("PairedBox", "t - Test", lines), 1);
  EXPECT_EQ(lines[5], "2");
  EXPECT_EQ(lines[6], "2");

  // Tab from the group reaches "< OK >", then Cancel and Help; the help box takes the Esc.
  lines = TextArray(7);
  lines[5] = std::string(1, dialogma::kBullet);
  be.Type("\t\t\t\r\x1b");
  EXPECT_EQ(Show("PairedBox", "t - Test", lines), 3);
}

TEST_F(Catalogue, MeansBoxKeepsTheTypedValuesOverHelp) {
  // "12" into the first mean; Shift+Tab to "< Help >"; Esc closes the help; Enter accepts.
  be.Type("12").Ext(scan::kShiftTab).Type("\r\x1b\r");
  TextArray lines(11);
  EXPECT_EQ(Show("MeanBox", "UnPaired t-Test", lines), 1);
  EXPECT_EQ(lines[5], "12");
  EXPECT_EQ(lines[6], "");

  be.Type("1\t2\t3\r");
  lines = TextArray(11);
  EXPECT_EQ(Show("MeanDiffBox", "Paired t - Test", lines), 1);
  EXPECT_EQ(lines[8], "1");
  EXPECT_EQ(lines[9], "2");
  EXPECT_EQ(lines[10], "3");
}

TEST_F(Catalogue, CountBoxesOpenAgainUntilBothCountsAreNumbers) {
  struct Case {
    const char* name;
    int first, second;
  } cases[] = {{"NBox", 6, 8}, {"ChiBox", 6, 7}};
  for (const Case& c : cases) {
    // A letter in the first count: OK opens the box again with the letter still there.
    screen().Clear();
    be.Type("a\t5\r");
    TextArray lines(10);
    ShowOpen(c.name, "t - Test", lines);
    const int row = FindRow("a         ");
    EXPECT_GT(row, 0) << c.name;
    EXPECT_GT(FindRow("5         "), row) << c.name;

    be.Type("a\t5\r").Alt('c').Type("4\r");
    lines = TextArray(10);
    EXPECT_EQ(Show(c.name, "t - Test", lines), 1) << c.name;
    EXPECT_EQ(lines[c.first], "4");
    EXPECT_EQ(lines[c.second], "5");

    be.Type("a\x1b");
    lines = TextArray(10);
    EXPECT_EQ(Show(c.name, "t - Test", lines), -1) << c.name;
  }
}

TEST_F(Catalogue, UnknownNameShowsNothingAndStops) {
  const auto before = screen().Cells();
  TextArray lines;
  std::int16_t result = 0;
  EXPECT_THROW(dialogma::ShowDialog(con, "NoSuchBox", "", result, lines), std::invalid_argument);
  EXPECT_TRUE(screen().Cells() == before);
  EXPECT_EQ(screen().CursorState().row, 25);
  EXPECT_EQ(screen().CursorState().col, 1);
}

}  // namespace
