// The viewer's window over files the tests write: frame and title, line ends, encodings,
// scrolling keys, markers, long lines and files of many lines.
#include <string>

#include "console/event.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer_test;
namespace scan = console::scan;

// n copies of a UTF-8 text.
std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(ViewerTest, FrameTitleAndTheScreenRestoredOnEsc) {
  test_common::WriteFile("report.text", "first\n");
  script.Key("x");  // a plain character is ignored
  ViewAndStop("  report.text ");
  EXPECT_EQ(Title(), "╔═╡ Search=F6 ╞" + Times(40, "═") + "╡ report.text ╞══╗");
  EXPECT_EQ(Bottom(), "╚═╪═" + Times(kWidth - 5, "═") + "╪═╝");
  EXPECT_EQ(RightBorder(), "╫" + Times(kRows - 2, "║") + "╫");
  EXPECT_EQ(Line(1), "first");
  EXPECT_EQ(Attr(1, 1), kAttr);
  EXPECT_EQ(Attr(kRows, kWidth), kAttr);
  EXPECT_FALSE(con.screen().CursorState().visible);

  for (int r = 1; r <= console::kRows; ++r) con.screen().WriteTextAt(std::string(80, '.'), r, 1, 7);
  con.screen().ShowCursor(true);
  script.Key("\x1b");
  std::string name = " report.text";
  EXPECT_TRUE(View(name));
  for (int r = 1; r <= console::kRows; ++r)
    EXPECT_EQ(con.screen().RowText(r), std::string(80, '.'));
  EXPECT_TRUE(con.screen().CursorState().visible);
  EXPECT_EQ(con.files().DosFailed(), 0);
}

TEST_F(ViewerTest, TitleLayoutsByNameLength) {
  // The 73-character title line of a 71-column window: the name inset ends two columns before
  // the corner; the search hint stands at position 3 when the name leaves room.
  struct Case {
    int length;
    bool hint;
    int insetAt;  // 0-based position of the inset's "╡" in the title, -1 when not shown
  } cases[] = {{12, true, 54}, {51, true, 15},  {52, true, -1},
               {55, true, -1}, {56, false, 10}, {64, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string name(static_cast<std::size_t>(c.length - 4), 'n');
    name += ".txt";
    test_common::WriteFile(name, "x\n");
    ViewAndStop(name);
    const std::string title = con.screen().Text(kTop, kLeft, kLeft + width + 1);
    ASSERT_EQ(title.size(), 73u);
    EXPECT_EQ(title.substr(2, 13) == console::Cp437("╡ Search=F6 ╞"), c.hint);
    // The name, as spelled, ends where " ╞══╗" begins; the hint may cover its start.
    const std::size_t nameAt = 68 - name.size(), from = std::max<std::size_t>(nameAt, 15);
    EXPECT_EQ(title.substr(from, 68 - from), name.substr(from - nameAt));
    EXPECT_EQ(title.substr(68), console::Cp437(" ╞══╗"));
    if (c.insetAt >= 0) {
      EXPECT_EQ(title[static_cast<std::size_t>(c.insetAt)], '\xB5');
    }
  }
}

TEST_F(ViewerTest, NarrowWindowLeavesOutANameThatDoesNotFit) {
  width = 20;
  test_common::WriteFile("sixteen-chars.tx", "x\n");
  ViewAndStop("sixteen-chars.tx");  // 16 + 6 is not less than 22
  EXPECT_EQ(Title(), "╔════════════════════╗");
}

TEST_F(ViewerTest, EveryKindOfLineEnd) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"CR LF", "one\r\ntwo\r\nthree\r\n"},
               {"LF", "one\ntwo\nthree\n"},
               {"CR", "one\rtwo\rthree\r"},
               {"mixed, no end at the end", "one\r\ntwo\nthree"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_common::WriteFile("ends.txt", c.bytes);
    ViewAndStop("ends.txt");
    EXPECT_EQ(Line(1), "one");
    EXPECT_EQ(Line(2), "two");
    EXPECT_EQ(Line(3), "three");
    EXPECT_EQ(Line(4), "");
  }
}

TEST_F(ViewerTest, AnEndOfFileMarkAfterTheLastLineIsNotShown) {
  test_common::WriteFile("dos.txt", "one\x1a two\r\nthree\r\n\x1a");
  ViewAndStop("dos.txt");
  EXPECT_EQ(Line(1), "one→ two");  // elsewhere it is a glyph like any other
  EXPECT_EQ(Line(2), "three");
  EXPECT_EQ(Line(3), "");
}

TEST_F(ViewerTest, Utf8ShownByCharactersOtherFilesByBytes) {
  test_common::WriteFile("utf8.txt", "┌──┐ café ñ\n│中€│\t|\n└──┘\n");
  ViewAndStop("utf8.txt");
  EXPECT_EQ(Line(1), "┌──┐ café ñ");
  EXPECT_EQ(Line(2), "│??│    |");
  EXPECT_EQ(Line(3), "└──┘");

  test_common::WriteFile("latin1.txt", "caf\xE9 \xC3\xA9\n");  // not UTF-8: every byte a glyph
  ViewAndStop("latin1.txt");
  EXPECT_EQ(Line(1), "cafΘ ├⌐");
}

TEST_F(ViewerTest, AFileFoundNotToBeUtf8LaterIsShownByBytes) {
  // Valid for more than a slice of the scan, then a byte that is not UTF-8: once the scan has
  // met it, the lines shown are bytes.
  std::string bytes = "caf\xC3\xA9\n" + NumberedLines(30);
  bytes += std::string(3 << 20, 'x') + "\n\xE9\n";
  test_common::WriteFile("late.txt", bytes);
  script.Wait(1);
  ViewAndStop("late.txt");
  EXPECT_EQ(Line(1), "café");
  script.Ext(scan::kEnd).Ext(scan::kHome);
  ViewAndStop("late.txt");
  EXPECT_EQ(Line(1), "caf├⌐");
}

TEST_F(ViewerTest, ControlBytesAreGlyphsAndEveryByteShows) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != '\n' && b != '\r' && b != '\t') all += static_cast<char>(b);
  }
  test_common::WriteFile("bytes.bin", all.substr(0, 71) + "\n" + all.substr(71, 71) + "\n" +
                                          all.substr(142, 71) + "\n" + all.substr(213) + "\n");
  ViewAndStop("bytes.bin");
  for (int row = 0; row < 4; ++row) {
    const std::string want = all.substr(static_cast<std::size_t>(row) * 71, 71);
    EXPECT_EQ(con.screen().Text(kTop + 1 + row, kLeft + 1, kLeft + static_cast<int>(want.size())),
              want);
  }
  strip = 1;
  test_common::WriteFile("esc.txt", "a\x1B[31mb\xC1\n");
  ViewAndStop("esc.txt");
  EXPECT_EQ(Line(1), "a [31mbA");
}

TEST_F(ViewerTest, ShortFileDownAndPgDnDoNothing) {
  test_common::WriteFile("short.txt", "a\nb\nc\n");
  script.Ext(scan::kDown).Ext(scan::kPgDn).Ext(scan::kEnd);
  ViewAndStop("short.txt");
  EXPECT_EQ(Line(1), "a");
  EXPECT_EQ(Line(3), "c");
  for (int i = 4; i <= rows; ++i) EXPECT_EQ(Line(i), "") << i;
  EXPECT_EQ(RightBorder().find("▒"), std::string::npos) << "no vertical marker";
}

TEST_F(ViewerTest, ScrollingThroughThreeThousandLines) {
  test_common::WriteFile("many.txt", NumberedLines(3000));
  struct Step {
    const char* what;
    std::function<void(console::HeadlessBackend&)> keys;
    int firstLine;
  } steps[] = {
      {"Down twice", [](auto& b) { b.Ext(scan::kDown).Ext(scan::kDown); }, 3},
      {"Up after Down", [](auto& b) { b.Ext(scan::kDown).Ext(scan::kDown).Ext(scan::kUp); }, 2},
      {"Up at the top", [](auto& b) { b.Ext(scan::kUp); }, 1},
      {"PgDn twice", [](auto& b) { b.Ext(scan::kPgDn).Ext(scan::kPgDn); }, 39},
      {"PgUp past the top",
       [](auto& b) { b.Ext(scan::kPgDn).Ext(scan::kDown).Ext(scan::kPgUp).Ext(scan::kPgUp); }, 1},
      {"End", [](auto& b) { b.Ext(scan::kEnd); }, 2982},
      {"PgDn at the end", [](auto& b) { b.Ext(scan::kEnd).Ext(scan::kPgDn).Ext(scan::kDown); },
       2982},
      {"End then PgUp", [](auto& b) { b.Ext(scan::kEnd).Ext(scan::kPgUp); }, 2963},
      {"Home", [](auto& b) { b.Ext(scan::kEnd).Ext(scan::kHome); }, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.keys(script);
    ViewAndStop("many.txt");
    EXPECT_EQ(Line(1), "line " + std::to_string(s.firstLine));
    EXPECT_EQ(Line(rows), "line " + std::to_string(s.firstLine + rows - 1));
  }
  // Line 2,500 by paging down.
  for (int i = 0; i < 131; ++i) script.Ext(scan::kPgDn);
  ViewAndStop("many.txt");
  EXPECT_EQ(Line(1), "line 2490");
  EXPECT_EQ(Line(11), "line 2500");
}

TEST_F(ViewerTest, PgDnNearTheEndShowsAFullLastPage) {
  test_common::WriteFile("fifty.txt", NumberedLines(50));
  script.Ext(scan::kPgDn).Ext(scan::kPgDn);
  ViewAndStop("fifty.txt");
  EXPECT_EQ(Line(1), "line 32");
  EXPECT_EQ(Line(rows), "line 50");
}

TEST_F(ViewerTest, VerticalMarker) {
  // Exactly rows lines: the marker stays at the top (row 2 of the border).
  test_common::WriteFile("exact.txt", NumberedLines(kRows));
  script.Ext(scan::kDown);
  ViewAndStop("exact.txt");
  EXPECT_EQ(RightBorder(), "╫▒" + Times(kRows - 3, "║") + "╫");
  // At the end of a longer file it stands at row rows - 1; at the start at row 2.
  test_common::WriteFile("longer.txt", NumberedLines(100));
  script.Ext(scan::kEnd);
  ViewAndStop("longer.txt");
  std::string border = RightBorder();
  EXPECT_EQ(con.screen().At(kTop + rows - 1, kLeft + width + 1).ch, 0xB1) << border;
  EXPECT_EQ(con.screen().At(kTop + 2, kLeft + width + 1).ch, 0xBA);
  script.Ext(scan::kEnd).Ext(scan::kHome);
  ViewAndStop("longer.txt");
  EXPECT_EQ(con.screen().At(kTop + 2, kLeft + width + 1).ch, 0xB1);
  EXPECT_EQ(con.screen().At(kTop + rows - 1, kLeft + width + 1).ch, 0xBA);
}

TEST_F(ViewerTest, RightStopsOncePastTheLongestLineAndTheMarkerFollows) {
  test_common::WriteFile("wide.txt", std::string(100, 'a') + "b\nshort\n");
  for (int i = 0; i < 120; ++i) script.Ext(scan::kRight);
  ViewAndStop("wide.txt");
  EXPECT_EQ(Line(1), "");  // first column 102: past the 101 characters
  script.Ext(scan::kRight).Ext(scan::kRight);
  ViewAndStop("wide.txt");
  EXPECT_EQ(Line(1), std::string(71, 'a'));
  EXPECT_EQ(Line(2), "ort");
  // x = ((3 + 1) × 67) \ 101 = 2: the marker at column L + 4.
  EXPECT_EQ(Bottom(), "╚═╪═▒" + Times(kWidth - 6, "═") + "╪═╝");
  script.Ext(scan::kRight).Ext(scan::kLeft).Ext(scan::kLeft).Ext(scan::kLeft);
  ViewAndStop("wide.txt");
  EXPECT_EQ(Line(1), std::string(71, 'a'));
  script.Ext(scan::kRight).Ext(scan::kRight).Ext(scan::kCtrlLeft);
  ViewAndStop("wide.txt");
  EXPECT_EQ(Line(2), "short");
}

TEST_F(ViewerTest, TheLongestLineCountsBeforeItIsShown) {
  // Line 25 is below the first page; the scan learnt its length.
  std::string text = NumberedLines(24) + std::string(99, 'x') + "y\n" + NumberedLines(5);
  test_common::WriteFile("below.txt", text);
  for (int i = 0; i < 120; ++i) script.Ext(scan::kRight);
  script.Ext(scan::kLeft).Ext(scan::kPgDn);
  ViewAndStop("below.txt");
  EXPECT_EQ(Line(25 - 11), "y");  // first column 100; the window shows lines 12-30
}

TEST_F(ViewerTest, ALineOfAMegabyteOpensAndScrollsInBoundedMemory) {
  std::string big(1 << 20, 'x');
  big[70] = 'y';
  test_common::WriteFile("big.txt", big + "\nafter\n");
  for (int i = 0; i < 5000; ++i) script.Ext(scan::kRight);
  ViewAndStop("big.txt");
  // The scroll reaches column 4,097 and no further; the line shows that far.
  EXPECT_EQ(Line(1), std::string(71, 'x'));
  EXPECT_EQ(Line(2), "");
  script.Ext(scan::kDown).Ext(scan::kHome);
  ViewAndStop("big.txt");
  EXPECT_EQ(Line(1), std::string(70, 'x') + "y");
  EXPECT_EQ(Line(2), "after");
}

TEST_F(ViewerTest, TheScanRunsInSlicesWhileNoKeyWaits) {
  // 5 MiB: the first page comes from the first block; the rest is learnt a slice at a time.
  std::string text;
  while (text.size() < (5u << 20)) text += "0123456789abcdefghijklmnopqrstuvwxyz0123456789\n";
  test_common::WriteFile("five.txt", text);
  script.Ext(scan::kDown).Wait(1).Wait(1);
  ViewAndStop("five.txt");
  EXPECT_EQ(RightBorder().find("▒"), std::string::npos) << "the scan has not finished";
  script.Ext(scan::kDown);
  for (int i = 0; i < 6; ++i) script.Wait(1);
  ViewAndStop("five.txt");
  EXPECT_NE(RightBorder().find("▒"), std::string::npos) << "the scan finished while idle";
}

TEST_F(ViewerTest, AMouseButtonClosesTheView) {
  test_common::WriteFile("m.txt", "m\n");
  script.Press(10, 10);
  EXPECT_NO_THROW(View("m.txt"));
  EXPECT_EQ(con.screen().RowText(kTop + 1), std::string(80, '.'));
}

}  // namespace
