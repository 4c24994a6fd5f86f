// The file dialogs' name field takes names far longer than its 25 cells: it scrolls along the
// name, and the whole name comes back. A dialog asked for long fields does the same for its
// texts.
#include <gtest/gtest.h>

#include <string>

#include "console/event.h"
#include "dialog_fixture.h"
#include "dialogma/dialog.h"

namespace {

using dialog_test::DialogTest;
using dialogma::TextArray;
namespace scan = console::scan;

constexpr int kFieldRow = 9, kFieldCol = 7;

class LongNames : public DialogTest {
 public:
  std::int16_t Show(const char* name, TextArray& lines) {
    std::int16_t result = 0;
    EXPECT_FALSE(RunsOut([&] { dialogma::ShowDialog(con, name, "", result, lines); }));
    return result;
  }
  dialog_test::TempDir dir;
};

TEST_F(LongNames, AFieldOf25CellsTakesANameOfAnyLengthTheSystemTakes) {
  const std::string longName =
      "a study with a name much longer than the field " + std::string(200, 'x');
  be.Type(longName).Key("\r");
  TextArray lines;
  EXPECT_EQ(Show("FSaveAs", lines), 1);
  EXPECT_EQ(lines[5], longName + ".OL");
}

TEST_F(LongNames, TheFieldShowsTheWindowTheCursorIsIn) {
  be.Type(std::string(30, 'a') + "bcdef");  // 35 characters in front of ".OL"
  screen().Clear();
  TextArray lines;
  std::int16_t result = 0;
  ASSERT_TRUE(RunsOut([&] { dialogma::ShowDialog(con, "FOpen", "", result, lines); }));
  EXPECT_EQ(Text(kFieldRow, kFieldCol, kFieldCol + 24), std::string(19, 'a') + "bcdef.");
  EXPECT_EQ(screen().CursorState().col, kFieldCol + 24);
  // Home shows the start again; End the end.
  be.Type(std::string(30, 'a')).Ext(scan::kHome);
  ASSERT_TRUE(RunsOut([&] { dialogma::ShowDialog(con, "FOpen", "", result, lines); }));
  EXPECT_EQ(Text(kFieldRow, kFieldCol, kFieldCol + 24), std::string(25, 'a'));
  EXPECT_EQ(screen().CursorState().col, kFieldCol);
  be.Type(std::string(30, 'a')).Ext(scan::kHome).Ext(scan::kEnd);
  ASSERT_TRUE(RunsOut([&] { dialogma::ShowDialog(con, "FOpen", "", result, lines); }));
  EXPECT_EQ(Text(kFieldRow, kFieldCol, kFieldCol + 24), std::string(21, 'a') + ".OL ");
}

TEST_F(LongNames, ANameOverTheSystemsLimitIsCutThereAndFaulty) {
  // 4,096 bytes fit; what is typed beyond them is not taken. Without slashes the one part is far
  // over 255 bytes: the faulty-name message, and the dialog stays.
  be.Type(std::string(5000, 'n')).Key("\r").Key("\r").Key("\x1b");
  TextArray lines;
  EXPECT_EQ(Show("FSaveAs", lines), -1);
  EXPECT_GT(be.Bells(), 0);
}

TEST_F(LongNames, ADialogWithLongFieldsKeepsTextsLongerThanItsFields) {
  const std::string label = "Smith, Jones and Brown (2001), Study 2b";  // 39 characters
  const auto run = [&](TextArray& values, std::size_t longFields) {
    TextArray markup = {"Label", "< OK >", "{10} Study"};
    TextArray items;
    std::int16_t result = 0, atCursor = 0;
    dialogma::DialogOptions options;
    options.longFields = longFields;
    dialogma::RunDialog(con, result, markup, values, items, atCursor, options);
    return result;
  };
  // The field shows the text's start; End goes to its end, where typing adds to it.
  TextArray values = {"", "", label};
  ASSERT_TRUE(RunsOut([&] { run(values, 200); }));
  const int row = FindRow("│Smith, Jon│");
  ASSERT_NE(row, 0) << "the field shows the text's first ten characters between its sides";
  be.Ext(scan::kEnd).Type(" (2)").Key("\r");
  values = {"", "", label};
  EXPECT_EQ(run(values, 200), 1);
  EXPECT_EQ(values[2], label + " (2)");
  // Up to the limit only; without long fields the text is the field's ten characters.
  be.Ext(scan::kEnd).Type("abc").Key("\r");
  values = {"", "", label};
  EXPECT_EQ(run(values, 40), 1);
  EXPECT_EQ(values[2], label + "a");
  be.Key("\r");
  values = {"", "", label};
  EXPECT_EQ(run(values, 0), 1);
  EXPECT_EQ(values[2], "Smith, Jon");
}

}  // namespace
