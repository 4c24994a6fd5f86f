// The viewer's search: case, continuing in the same line, wrapping, no match, search texts of
// every kind, and where the match is shown.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "console/event.h"
#include "viewer_fixture.h"
#include "viewfima/text_file.h"

namespace {

using namespace viewer_test;
namespace scan = console::scan;

constexpr int kInverse = 7;  // 112 with foreground and background exchanged

TEST_F(ViewerTest, SearchIgnoresCaseAndGoesOnInTheSameLineFirst) {
  test_common::WriteFile("abc.txt", "first\nthe aBc and abc\nABC at the start\n");
  Search("abc");
  ViewAndStop("abc.txt");
  EXPECT_EQ(attribute, 255);
  EXPECT_EQ(viewer.SearchText(), "ABC");
  EXPECT_EQ(Attr(2, 4), kAttr);
  EXPECT_EQ(Attr(2, 5), kInverse);
  EXPECT_EQ(Attr(2, 7), kInverse);
  EXPECT_EQ(Attr(2, 8), kAttr);

  // The box starts with "ABC"; Enter goes on after the match: the same line first.
  attribute = kAttr;
  Search("abc");
  script.Ext(scan::kF6).Key("\r");
  ViewAndStop("abc.txt");
  EXPECT_EQ(Attr(2, 13), kInverse);
  EXPECT_EQ(Attr(2, 15), kInverse);
  script.Ext(scan::kF6).Key("\r").Ext(scan::kF6).Key("\r").Ext(scan::kF6).Key("\r");
  attribute = kAttr;
  ViewAndStop("abc.txt");
  EXPECT_EQ(Attr(3, 1), kInverse) << "the third F6 found the line after";
}

TEST_F(ViewerTest, SearchWrapsToTheFirstLineAndBringsTheMatchIntoView) {
  std::string text = NumberedLines(100);
  text.insert(text.find("line 5\n") + 6, " needle");
  test_common::WriteFile("wrap.txt", text);
  script.Ext(scan::kEnd);
  Search("needle");
  ViewAndStop("wrap.txt");
  EXPECT_EQ(Line(1), "line 4");  // the line above the match is shown too
  EXPECT_EQ(Line(2), "line 5 needle");
  EXPECT_EQ(Attr(2, 8), kInverse);

  // A match in the last line: the last full page.
  test_common::WriteFile("last.txt", NumberedLines(100) + "needle\n");
  Search("needle");
  attribute = kAttr;
  ViewAndStop("last.txt");
  EXPECT_EQ(Line(rows), "needle");
  EXPECT_EQ(Attr(rows, 1), kInverse);
}

TEST_F(ViewerTest, NoMatchSaysSoAndEveryFileEndsTheSearch) {
  // A one-line file and an empty one end a search that finds nothing too.
  for (const char* bytes : {"one line\n", "", "a\nb\nc"}) {
    SCOPED_TRACE(bytes);
    test_common::WriteFile("none.txt", bytes);
    Search("zzz");
    ViewAndStop("none.txt");
    EXPECT_EQ(console::Utf8FromCp437(con.screen().Text(5, 32, 47)), "Match not found!");
    EXPECT_EQ(con.screen().At(4, 30).ch, 0xC9);  // the double frame
    EXPECT_EQ(con.screen().At(7, 40).attr, 8);   // its shadow
  }
  test_common::WriteFile("none.txt", "one line\n");
  Search("zzz");
  script.Key(" ");
  ViewAndStop("none.txt");
  EXPECT_EQ(Line(1), "one line");
  EXPECT_EQ(attribute, kAttr);
  EXPECT_EQ(con.screen().At(kTop, kLeft).ch, 0xC9);
}

TEST_F(ViewerTest, EmptyBlankOrCancelledSearchTextsDoNothing) {
  test_common::WriteFile("blank.txt", "a   b\n");
  Search("");
  Search("     ");
  script.Ext(scan::kF6).Type("a").Key("\x1b");
  ViewAndStop("blank.txt");
  EXPECT_EQ(attribute, kAttr);
  EXPECT_EQ(Line(1), "a   b");
  EXPECT_EQ(con.screen().At(6, 11).ch, ' ') << "the search box is gone";
  EXPECT_EQ(viewer.SearchText(), "");
}

TEST_F(ViewerTest, ALongSearchTextThatWouldGiveColumnZeroStartsAtColumnOne) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789!";  // 37 characters
  ASSERT_EQ(text.size(), 37u);
  test_common::WriteFile("long.txt", std::string(34, '.') + text + "\n");
  Search(text);  // the 37th character ends the field; Enter then ends the box
  ViewAndStop("long.txt");
  EXPECT_EQ(Line(1), std::string(34, '.') + text);
  EXPECT_EQ(Attr(1, 34), kAttr);
  EXPECT_EQ(Attr(1, 35), kInverse);
  EXPECT_EQ(Attr(1, 71), kInverse);
}

TEST_F(ViewerTest, AMatchFarRightScrollsTheWindowSideways) {
  test_common::WriteFile("far.txt", std::string(149, '-') + "here\nshort\n");
  Search("here");
  ViewAndStop("far.txt");
  // First column 150 - 35 = 115: the match at offset 36.
  EXPECT_EQ(Line(1), std::string(35, '-') + "here");
  EXPECT_EQ(Attr(1, 36), kInverse);
  EXPECT_EQ(Attr(1, 39), kInverse);
  EXPECT_EQ(Line(2), "");
}

TEST_F(ViewerTest, SearchTextsWithBytesAboveOneTwentySeven) {
  test_common::WriteFile("accents.txt", "naïve café\n");
  Search("caf\x82");  // é in code page 437, as the keyboard delivers it
  ViewAndStop("accents.txt");
  EXPECT_EQ(Attr(1, 7), kInverse);
  EXPECT_EQ(Attr(1, 10), kInverse);
  EXPECT_EQ(Attr(1, 11), kAttr);
}

TEST_F(ViewerTest, SearchSeesTheShownCharactersNotTheBytes) {
  // "?" stands for a character code page 437 lacks; a tab is blanks.
  test_common::WriteFile("shown.txt", "x中y\na\tb\n");
  Search("x?y");
  ViewAndStop("shown.txt");
  EXPECT_EQ(Attr(1, 1), kInverse);
  EXPECT_EQ(Attr(1, 3), kInverse);
  attribute = kAttr;
  Search("a       b");
  ViewAndStop("shown.txt");
  EXPECT_EQ(Attr(2, 1), kInverse);
  EXPECT_EQ(Attr(2, 9), kInverse);
}

TEST(TextFile, FindCaselessAcrossBlocks) {
  test_common::TempCwd dir;
  const std::int64_t at = (1 << 20) - 3;  // across the end of the first block read
  std::string bytes(static_cast<std::size_t>(at), 'x');
  bytes += "NeEdLe" + std::string(3 << 20, 'y') + "needle\n";
  test_common::WriteFile("f", bytes);
  const int fd = open("f", O_RDONLY);
  viewfima::TextFile file(fd);
  EXPECT_EQ(file.FindCaseless(0, "NEEDLE"), at);
  EXPECT_EQ(file.FindCaseless(at, "NEEDLE"), at);
  EXPECT_EQ(file.FindCaseless(at + 1, "NEEDLE"), at + 6 + (3 << 20));
  EXPECT_EQ(file.FindCaseless(at + 7, "NEEDLES"), -1);
  EXPECT_EQ(file.FindCaseless(0, "XN"), at - 1);
  close(fd);
}

}  // namespace
