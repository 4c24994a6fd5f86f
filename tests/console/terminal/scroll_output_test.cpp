// The frame writer's band scroll: rows that moved on the screen are scrolled on the terminal
// (ANSI scroll region with SU/SD, or index/reverse index), and what the terminal then shows is
// the screen, cell for cell.
#include <gtest/gtest.h>

#include <random>

#include "console/terminal_output.h"
#include "vt_model.h"

namespace console {
namespace {

OutputOptions Scrolling(bool counted) {
  OutputOptions o;
  o.scroll.region = true;
  o.scroll.counted = counted;
  o.scroll.ind = "\n";
  o.scroll.ri = "\x1bM";
  return o;
}

// A grid like the table's window: a frame column each side, a bar of varied glyphs at the
// right, a numbered text row on each row.
CellGrid Window(int firstNumber) {
  CellGrid g;
  g.fill(Cell{' ', 0x17});
  const std::uint8_t bar[] = {208, 30, 30, 210, 186, 208, 30, 196, 31, 210};
  for (int r = 1; r <= kRows; ++r) {
    g[(r - 1) * kColumns] = Cell{186, 0x1F};
    g[(r - 1) * kColumns + 79] = Cell{bar[r % 10], 0x1F};
  }
  for (int r = 5; r <= 19; ++r) {
    const int n = firstNumber + r - 5;
    for (int i = 0; i < 40; ++i)
      g[(r - 1) * kColumns + 1 + i] = Cell{static_cast<std::uint8_t>('A' + (n * 7 + i) % 26), 0x17};
  }
  return g;
}

// The band [5, 19] of a moved by n rows (up when positive), its bar column staying; the rows
// that come in are filled from seed on.
CellGrid Moved(const CellGrid& a, int n, int seed = 0) {
  CellGrid g = a;
  for (int r = 5; r <= 19; ++r) {
    const int from = r + n;
    for (int c = 2; c <= 79; ++c) {
      const auto fresh = static_cast<std::uint8_t>(seed ? 'a' + (seed * 5 + r * 3 + c) % 26 : '*');
      g[(r - 1) * kColumns + c - 1] =
          from >= 5 && from <= 19 ? a[(from - 1) * kColumns + c - 1] : Cell{fresh, 0x17};
    }
  }
  return g;
}

void ExpectShows(const testvt::TerminalModel& m, const CellGrid& g, const char* what) {
  for (int r = 1; r <= kRows; ++r) {
    std::string want;
    for (int c = 1; c <= kColumns; ++c) want += GlyphUtf8(g[(r - 1) * kColumns + c - 1].ch);
    ASSERT_EQ(m.Text(r, 1, kColumns), want) << what << ", row " << r;
  }
}

TEST(ScrollOutput, MovedRowsAreScrolledAndTheRestWrittenAgain) {
  struct Case {
    const char* what;
    bool counted;
    int moved;
  };
  const Case cases[] = {
      {"SU one row", true, 1},
      {"SD one row", true, -1},
      {"SU three rows", true, 3},
      {"index one row", false, 1},
      {"reverse index two rows", false, -2},
  };
  for (const Case& c : cases) {
    FrameWriter w(Scrolling(c.counted)), plain;
    testvt::TerminalModel m;
    const CellGrid before = Window(1);
    Cursor k;
    m.Feed(w.Update(before, k));
    plain.Update(before, k);
    const CellGrid after = Moved(before, c.moved);
    const std::string bytes = w.Update(after, k);
    m.Feed(bytes);
    EXPECT_TRUE(m.Problems().empty()) << c.what;
    EXPECT_EQ(m.Scrolls(), c.counted ? 1 : std::abs(c.moved)) << c.what;
    ExpectShows(m, after, c.what);
    EXPECT_LT(bytes.size(), plain.Update(after, k).size()) << c.what;
  }
}

TEST(ScrollOutput, NothingIsScrolledWithoutTheStringsOrForSmallChanges) {
  FrameWriter w;  // no scroll strings
  testvt::TerminalModel m;
  Cursor k;
  m.Feed(w.Update(Window(1), k));
  m.Feed(w.Update(Moved(Window(1), 1), k));
  EXPECT_EQ(m.Scrolls(), 0);
  FrameWriter s(Scrolling(true));
  testvt::TerminalModel n;
  CellGrid g = Window(1);
  n.Feed(s.Update(g, k));
  g[6 * kColumns + 10] = Cell{'x', 0x17};
  n.Feed(s.Update(g, k));
  EXPECT_EQ(n.Scrolls(), 0);
}

TEST(ScrollOutput, AShortTerminalScrollsAboveTheRowItLeavesOut) {
  FrameWriter w(Scrolling(true));
  w.SetTerminalSize(24, 80);
  testvt::TerminalModel m(24, 80);
  Cursor k;
  CellGrid g = Window(1);
  m.Feed(w.Update(g, k));
  // Everything moves up by one, rows 24 and 25 included.
  CellGrid up = g;
  for (int r = 1; r < kRows; ++r)
    std::copy_n(g.begin() + r * kColumns, kColumns, up.begin() + (r - 1) * kColumns);
  m.Feed(w.Update(up, k));
  EXPECT_TRUE(m.Problems().empty());
  for (int r = 1; r <= 23; ++r) {
    std::string want;
    for (int c = 1; c <= kColumns; ++c) want += GlyphUtf8(up[(r - 1) * kColumns + c - 1].ch);
    ASSERT_EQ(m.Text(r, 1, kColumns), want) << r;
  }
}

TEST(ScrollOutput, RandomMovesAlwaysEndOnTheScreen) {
  std::mt19937 rng(20261225);
  FrameWriter w(Scrolling(true));
  testvt::TerminalModel m;
  Cursor k;
  CellGrid g = Window(1);
  m.Feed(w.Update(g, k));
  int scrolled = 0;
  for (int step = 0; step < 300; ++step) {
    const int n = std::uniform_int_distribution<int>(-4, 4)(rng);
    g = Moved(g, n, step + 1);
    const int edits = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int e = 0; e < edits; ++e) {
      const int i = std::uniform_int_distribution<int>(0, kRows * kColumns - 1)(rng);
      g[static_cast<std::size_t>(i)] = Cell{static_cast<std::uint8_t>('a' + e), 0x17};
    }
    m.Feed(w.Update(g, k));
    scrolled = m.Scrolls();
    ExpectShows(m, g, "random step");
    ASSERT_TRUE(m.Problems().empty());
  }
  EXPECT_GT(scrolled, 100);
}

}  // namespace
}  // namespace console
