// The keys of terminal users in the table: the mouse wheel, control keys and a decimal comma.
#include <gtest/gtest.h>

#include "spreadma/data/table_data.h"
#include "table_fixture.h"

namespace table_test {
namespace {

class TerminalKeys : public TableTest {};

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

TEST_F(TerminalKeys, TheWheelScrollsThreeRowsWithTheCursor) {
  struct Case {
    const char* what;
    int downsBefore;  // Down presses before the notches (the cursor row is 1 + this)
    std::vector<int> notches;
    int top, cursor;
  };
  const int up = scan::kWheelUp, down = scan::kWheelDown;
  const Case cases[] = {
      {"one notch down", 0, {down}, 4, 4},
      {"two down, one up", 2, {down, down, up}, 4, 6},
      {"up at the top moves the cursor alone", 5, {up}, 1, 3},
      {"up at the top, cursor near row 1", 1, {up}, 1, 1},
      // 50 rows: the last window starts at row 36.
      {"down to the end", 0, std::vector<int>(20, down), 36, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spreadma::DataTable fresh(con);
    shared = spreadma::SharedVariables{};
    shared.TableCommand = 0;
    shared.MaxRows = 50;
    for (int i = 0; i < c.downsBefore; ++i) be.Ext(scan::kDown);
    for (int n : c.notches) be.Ext(n);
    be.Key("\x1b");
    try {
      fresh.TableEntry(shared);
    } catch (const console::ScriptEnded&) {
      FAIL() << "the table did not return";
    }
    const spreadma::ViewState& v = fresh.Model().view();
    EXPECT_EQ(v.top_row, c.top);
    EXPECT_EQ(v.cursor_row, c.cursor);
    EXPECT_EQ(console::Utf8FromCp437(con.screen().Text(5, 2, 4)),
              std::to_string(c.top) + std::string(c.top < 10 ? 2 : 1, ' '));
    EXPECT_EQ(con.screen().At(5 + c.cursor - c.top, 14).attr, 112) << "the cursor cell";
  }
}

TEST_F(TerminalKeys, ScrolledRowsShowTheirStudies) {
  // A value in study 6; three notches down put it on the window's third row, then one up.
  shared.MaxRows = 30;
  be.Ext(scan::kDown).Ext(scan::kDown).Ext(scan::kDown).Ext(scan::kDown).Ext(scan::kDown);
  be.Type(".5\r").Ext(scan::kWheelDown).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().top_row, 4);
  EXPECT_EQ(Text(7, 2, 3), "6 ");
  EXPECT_EQ(Text(7, 15, 17), " .5");
  EXPECT_EQ(Text(19, 2, 3), "18");
}

TEST_F(TerminalKeys, UnusedControlKeysOnlyBeep) {
  // Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Y, Ctrl+A, Ctrl+Q, Backspace and Ctrl+D, in the p cell of a
  // table whose status line shows a message of its own.
  const std::string keys = "\x03\x16\x1a\x19\x01\x11\x08\x04";
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  con.ShowStatus("File STUDY.OL Saved");
  for (char c : keys) be.Key(std::string(1, c));
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(be.Bells(), 1) << "the bell rings at most once per 100 ms of the clock";
  EXPECT_EQ(Trimmed(Text(25, 1, 80)), "File STUDY.OL Saved");
  EXPECT_EQ(Text(3, 2, 20), "   1 p             ") << "no entry started";
  EXPECT_EQ(Value(1, spreadma::kP), spreadma::BlankValue);
  EXPECT_EQ(shared.DataSaved, 1) << "nothing changed";
}

TEST_F(TerminalKeys, EachUnusedControlKeyBeeps) {
  for (char c : std::string("\x03\x16\x1a")) {
    be.Key(std::string(1, c)).Wait(3);  // the bell rings again after 100 ms
  }
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(be.Bells(), 3);
}

TEST_F(TerminalKeys, CtrlLDrawsTheScreenAnewKeepingTheCursor) {
  shared.MaxRows = 40;
  be.Ext(scan::kPgDn).Ext(scan::kRight).Key("\x0c").Key("\x1b");
  ASSERT_TRUE(Run());
  con.screen().WriteTextAt("garbage", 10, 10, 7);  // what the redraw must cover, drawn after
  shared.TableState = 2;
  be.Key("\x0c").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(10, 10, 16), "       ");
  EXPECT_EQ(View().cursor_row, 16);
  EXPECT_EQ(View().cursor_column, 2);
  EXPECT_EQ(Trimmed(Text(25, 1, 80)), "Screen Redraw is Complete");
  EXPECT_EQ(be.Bells(), 0);
}

TEST_F(TerminalKeys, ADecimalCommaBeepsAndSaysToUseAPoint) {
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  const std::string before = Text(25, 1, 80);
  be.Ext(scan::kRight).Ext(scan::kRight).Type("2,1");  // in t
  EXPECT_FALSE(Run());                                 // the field stays open
  EXPECT_EQ(be.Bells(), 1);
  EXPECT_EQ(Trimmed(Text(25, 1, 80)), "Use a point for decimals (2.1, not 2,1)");
  EXPECT_EQ(Text(3, 1, 22), "║   1 t           21  ") << "the field shows what it took";
}

TEST_F(TerminalKeys, AfterADecimalCommaWhatTheFieldShowsIsStored) {
  be.Ext(scan::kRight).Ext(scan::kRight).Type("2,1\r").Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Value(1, spreadma::kT), 21.0f) << "what the field showed is stored";
  EXPECT_EQ(Text(25, 1, 80).find("Use a point"), std::string::npos) << "no stale message";
}

TEST_F(TerminalKeys, OtherRefusedCharactersOnlyBeep) {
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  const std::string before = Text(25, 1, 80);
  be.Type("1x");
  EXPECT_FALSE(Run());
  EXPECT_EQ(be.Bells(), 1);
  EXPECT_EQ(Text(25, 1, 80), before);
}

}  // namespace
}  // namespace table_test
