// The table window as drawn, and the text of its cells.
#include <gtest/gtest.h>

#include "common/golden.h"
#include "spreadma/data/table_data.h"
#include "spreadma/table_view.h"
#include "table_fixture.h"

namespace table_test {
namespace {

using spreadma::BlankValue;
using spreadma::CellText;

TEST(CellText, RoundsPadsAndOverflows) {
  struct Case {
    float value;
    int column, width;
    float decimals;
    std::string want;
  };
  const Case cases[] = {
      {2.3456f, 3, 9, 3, "   2.346"},                // three blanks and 2.346
      {0.00004f, 2, 9, 4, "       0"},               // a d of 0.00004 shows 0
      {-1.43f, 2, 9, 4, "   -1.43"},                 //
      {123456.4f, 8, 7, 0, "******"},                // six digits leave N no blank
      {12345.f, 8, 7, 0, " 12345"},                  //
      {3e6f, 3, 9, 3, "********"},                   // beyond the 32-bit rounding
      {-3e38f, 5, 9, 2, "********"},                 //
      {BlankValue, 1, 13, 0, std::string(12, ' ')},  // 12 of the p column's 13
      {1e-9f, 1, 13, 0, "   < 1.0E-08"},             //
      {0.025f, 1, 13, 0, "        .025"},            //
      {2.5f, 3, 74, 3, std::string(70, ' ') + "2.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellText(c.value, c.column, c.width, c.decimals), c.want) << c.value;
  }
}

TEST(EntryLabel, RowHeadingAndBlanks) {
  EXPECT_EQ(spreadma::EntryLabel(1, "p"), "   1 p          ");
  EXPECT_EQ(spreadma::EntryLabel(32767, "X\xFD"), "32767 X\xFD        ");
}

class Drawing : public TableTest {};

TEST_F(Drawing, FreshWindow) {
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(shared.TableState, 2);
  EXPECT_GOLDEN(con.screen(), "spreadma/fresh_window.golden");
}

TEST_F(Drawing, TitleWithAFileName) {
  shared.DataFileName = "Study.ol";  // 8 characters... the title moves left by half of them
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  // L = 8: " Ostrelan " at (76 - 12) / 2 = 32, the bar at 68, the name at 69-76.
  EXPECT_EQ(Text(2, 32, 41), " Ostrelan ");
  EXPECT_EQ(Text(2, 68, 78), "╡Study.ol╞═");  // as spelled
  EXPECT_EQ(Attr(2, 69), con.scheme().HighlightColor);
}

TEST_F(Drawing, ALongFileNameShowsItsEndOnTheTitleRowOnly) {
  shared.DataFileName = "/home/someone/" + std::string(80, 'a') + "/last.ol";
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(con.screen().BoundsViolations(), 0u);
  EXPECT_EQ(Text(2, 69, 78), "/last.ol╞═");
  EXPECT_EQ(Text(3, 1, 1), "║");
  EXPECT_EQ(Text(2, 1, 1), "╔");
}

TEST_F(Drawing, ATitleShowsNoControlByteOfAName) {
  shared.DataFileName =
      "a\x1b[2Jb\xff"
      "c.OL";  // an escape sequence and a byte not UTF-8
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(2, 65, 78), "╡a?[2Jb?c.OL╞═");
}

TEST_F(Drawing, StudiesResultsAndOriginColours) {
  auto& m = table.Model();
  m.values()[1][spreadma::kT] = 2.3456f;
  m.origins()[1][spreadma::kT] = 1;
  m.values()[1][spreadma::kX2] = 10.0f;
  m.origins()[1][spreadma::kX2] = 2;
  m.values()[2][spreadma::kN] = 1234567.0f;
  m.results()[2][spreadma::kP] = 0.0f;
  shared.TableState = 1;  // keep the data, draw the window
  be.Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(5, 28, 35), "   2.346");
  EXPECT_EQ(Attr(5, 31), con.scheme().Origin1Color);
  EXPECT_EQ(Text(5, 55, 62), "      10");
  EXPECT_EQ(Attr(5, 62), con.scheme().Origin2Color);
  EXPECT_EQ(Text(6, 73, 78), "******");
  // The count line shows a count of 0 p values as 0.
  EXPECT_EQ(Text(23, 2, 18), "   N           0 ");
  EXPECT_EQ(Text(21, 2, 5), " Wtd");
}

TEST_F(Drawing, WideColumnsScrollIntoViewAndTheHighlightStopsAtColumn79) {
  shared.ColumnWidth = 40;
  shared.TableState = 1;
  // Right to d (13 + 40 fits in 74), Right to t (the view moves until t fits: from t on).
  be.Ext(scan::kRight).Ext(scan::kRight).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_column, 3);
  EXPECT_EQ(View().left_column, 3);
  EXPECT_EQ(Attr(5, 6), 112);
  EXPECT_EQ(Attr(5, 45), 112);
  EXPECT_NE(Attr(5, 46), 112);
  EXPECT_EQ(con.screen().BoundsViolations(), 0u);
}

TEST_F(Drawing, APressOnAPartlyShownColumnBringsItIntoView) {
  shared.ColumnWidth = 40;
  shared.TableState = 1;
  // p fills 6-18, d 19-58; t (59-98) is not drawn. A press at column 70 chooses t.
  be.Click(7, 70).Key("\x1b");
  ASSERT_TRUE(Run());
  EXPECT_EQ(View().cursor_column, 3);
  EXPECT_EQ(View().cursor_row, 3);
  EXPECT_EQ(View().left_column, 3);
  EXPECT_EQ(Attr(7, 6), 112);
  EXPECT_EQ(Attr(7, 45), 112);
  EXPECT_EQ(Text(4, 6, 26), std::string(19, ' ') + "t ");
}

}  // namespace
}  // namespace table_test
