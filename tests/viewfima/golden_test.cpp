// Golden screens of the viewer: the window over a file of box drawing, accents and tabs with
// both markers moved, the search box, and the box that tells of no match.
#include "common/golden.h"

#include "console/event.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer_test;
namespace scan = console::scan;

std::string Sample() {
  std::string s =
      "┌────────┐\tnotes\r\n"
      "│ résumé │\tcafé ñ 中\r\n"
      "└────────┘\tend of the box\r\n"
      "\x1b[1mescapes\x1b[0m are glyphs\x07\r\n";
  s += std::string(120, '-') + "\r\n";
  for (int i = 6; i <= 40; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

TEST_F(ViewerTest, GoldenWindowAfterScrolling) {
  test_common::WriteFile("sample.txt", Sample());
  script.Ext(scan::kDown).Ext(scan::kRight).Ext(scan::kRight);
  ViewAndStop("sample.txt");
  EXPECT_GOLDEN(con.screen(), "viewfima/window.golden");
}

TEST_F(ViewerTest, GoldenSearchBox) {
  test_common::WriteFile("sample.txt", Sample());
  script.Ext(scan::kF6).Type("caf");
  ViewAndStop("sample.txt");
  EXPECT_GOLDEN(con.screen(), "viewfima/search_box.golden");
}

TEST_F(ViewerTest, GoldenMatchAndNoMatch) {
  test_common::WriteFile("sample.txt", Sample());
  Search("line 3");
  ViewAndStop("sample.txt");
  EXPECT_GOLDEN(con.screen(), "viewfima/match.golden");
  attribute = kAttr;
  Search("nowhere");
  ViewAndStop("sample.txt");
  EXPECT_GOLDEN(con.screen(), "viewfima/no_match.golden");
}

}  // namespace
