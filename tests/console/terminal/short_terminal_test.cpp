// A terminal of 24 rows: the frame writer leaves row 24 out and shows the status line (row 25)
// on the terminal's last row; the request to enlarge breaks between phrases.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/terminal_output.h"
#include "vt_model.h"

namespace console {
namespace {

// A grid whose every row is filled with its own letter ('A' for row 1, ...).
CellGrid RowLetters() {
  CellGrid g;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      g[(r - 1) * kColumns + (c - 1)] = Cell{static_cast<std::uint8_t>('A' + r - 1), 7};
  return g;
}

Cursor At(int row, int col) {
  Cursor c;
  c.row = row, c.col = col;
  return c;
}

TEST(ShortTerminal, ShowsRowsOneToTwentyThreeAndTheStatusLineOnTheLastRow) {
  for (bool protectLastCell : {false, true}) {
    OutputOptions o;
    o.protectLastCell = protectLastCell;
    FrameWriter w(o);
    w.SetTerminalSize(24, 80);
    EXPECT_TRUE(w.ShortTerminal());
    testvt::TerminalModel m(24, 80);
    CellGrid g = RowLetters();
    m.Feed(w.Update(g, At(25, 10)));
    ASSERT_TRUE(m.Problems().empty());
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(m.Text(r, 1, 80), std::string(80, 'A' + r - 1));
    EXPECT_EQ(m.Text(24, 1, 79), std::string(79, 'Y')) << "row 25 on the terminal's row 24";
    EXPECT_EQ(m.Text(24, 80, 80), protectLastCell ? " " : "Y");
    EXPECT_EQ(m.CursorRow(), 24);
    EXPECT_EQ(m.CursorCol(), 10);
    // A change on row 24 sends nothing; one on row 25 goes to the last row.
    g[(24 - 1) * kColumns] = Cell{'!', 7};
    EXPECT_EQ(w.Update(g, At(25, 10)), "");
    g[(25 - 1) * kColumns + 4] = Cell{'#', 7};
    m.Feed(w.Update(g, At(25, 10)));
    EXPECT_EQ(m.Text(24, 5, 5), "#");
    EXPECT_EQ(m.Text(23, 1, 80), std::string(80, 'W'));
  }
}

TEST(ShortTerminal, ACursorOnTheRowLeftOutIsHidden) {
  FrameWriter w;
  w.SetTerminalSize(24, 80);
  testvt::TerminalModel m(24, 80);
  m.Feed(w.Update(RowLetters(), At(24, 3)));
  EXPECT_FALSE(m.CursorVisible());
  m.Feed(w.Update(RowLetters(), At(23, 3)));
  EXPECT_TRUE(m.CursorVisible());
  EXPECT_EQ(m.CursorRow(), 23);
}

TEST(ShortTerminal, TwentyFiveRowsOrMoreShowTheWholeScreen) {
  for (int rows : {25, 26, 40}) {
    FrameWriter w;
    w.SetTerminalSize(rows, 80);
    EXPECT_FALSE(w.ShortTerminal());
    testvt::TerminalModel m(rows, 80);
    m.Feed(w.Update(RowLetters(), At(1, 1)));
    const int top = (rows - 25) / 2;
    EXPECT_EQ(m.Text(top + 24, 1, 80), std::string(80, 'X'));
    EXPECT_EQ(m.Text(top + 25, 1, 80), std::string(80, 'Y'));
  }
}

// The request's lines on a terminal of the size, each trimmed.
std::vector<std::string> RequestLines(int rows, int cols) {
  testvt::TerminalModel m(rows, cols);
  m.Feed(EnlargeRequest(rows, cols));
  std::vector<std::string> lines;
  for (int r = 1; r <= rows; ++r) {
    std::string t = m.Text(r, 1, cols);
    const auto a = t.find_first_not_of(' ');
    if (a == std::string::npos) continue;
    lines.push_back(t.substr(a, t.find_last_not_of(' ') - a + 1));
  }
  return lines;
}

TEST(ShortTerminal, TheRequestToEnlargeBreaksBetweenPhrases) {
  struct Case {
    int rows, cols;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {20,
       60,
       {"Please enlarge the terminal to at least 80 × 24",
        "(it is 60 × 20) or press Ctrl+Q to quit"}},
      {23,
       80,
       {"Please enlarge the terminal to at least 80 × 24 (it is 80 × 23)",
        "or press Ctrl+Q to quit"}},
      {12,
       30,
       {"Please enlarge the terminal", "to at least 80 × 24", "(it is 30 × 12)",
        "or press Ctrl+Q to quit"}},
      {10,
       20,
       {"Please enlarge the", "terminal", "to at least 80 × 24", "(it is 20 × 10)",
        "or press Ctrl+Q to", "quit"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestLines(c.rows, c.cols), c.lines) << c.cols;
}

}  // namespace
}  // namespace console
