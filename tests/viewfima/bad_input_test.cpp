// Files that cannot be viewed, and files that change while they are viewed.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/dos_files.h"
#include "console/event.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer_test;
namespace scan = console::scan;

TEST_F(ViewerTest, FilesThatCannotBeOpenedLeaveTheErrorAndTheScreen) {
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  struct Case {
    std::string name;
    int error;
  } cases[] = {{"missing.txt", 53},
               {"nowhere/missing.txt", 76},
               {"folder", 75},
               {"pipe", 75},
               {"/dev/null", 75},
               {"", 64},
               {"   ", 64},
               {"a-name-of-more-than-sixty-four-characters-is-a-name-like-others.txt", 53},
               {std::string(256, 'n'), 64}};  // a part over the system's 255 bytes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.Key("\x1b");  // never read: the view does not open
    EXPECT_NO_THROW(View(c.name));
    EXPECT_EQ(con.files().DosErrorNumber(), c.error);
    EXPECT_EQ(con.files().DosFailed(), -1);
    for (int r = 1; r <= console::kRows; ++r) {
      EXPECT_EQ(con.screen().RowText(r), std::string(80, '.')) << r;
    }
    script.Key("x");  // (drained below)
    con.FlushKeys();
  }
  EXPECT_EQ(console::DosErrorText(75), "Access denied");
}

TEST_F(ViewerTest, AFileWithoutPermissionGivesAccessDenied) {
  test_common::WriteFile("secret.txt", "x\n");
  chmod("secret.txt", 0);
  const int error = test_common::RunUnprivileged([this] {
    View("secret.txt");
    return con.files().DosErrorNumber();
  });
  EXPECT_EQ(error, 75);
}

TEST_F(ViewerTest, AFileThatShrinksWhileViewedShowsNothingBeyondItsEnd) {
  test_common::WriteFile("shrink.txt", NumberedLines(3000));
  // Before the first key the file is cut to its first three lines.
  backend.Hook(1, [] { EXPECT_EQ(truncate("shrink.txt", 20), 0); });
  script.Ext(scan::kPgDn).Ext(scan::kDown).Ext(scan::kEnd).Ext(scan::kUp).Ext(scan::kHome);
  ViewAndStop("shrink.txt");
  EXPECT_EQ(Line(1), "line 1");
  EXPECT_EQ(Line(3), "line 3");  // the 20 bytes end without a line end
  for (int i = 4; i <= rows; ++i) EXPECT_EQ(Line(i), "") << i;

  test_common::WriteFile("shrink.txt", NumberedLines(3000));
  script.Ext(scan::kEnd);
  backend.Hook(2, [] { EXPECT_EQ(truncate("shrink.txt", 20), 0); });
  Search("line 2");
  ViewAndStop("shrink.txt");  // the search after the cut finds line 2 of what is left
  EXPECT_EQ(Line(1), "line 1");
  EXPECT_EQ(Line(2), "line 2");
  EXPECT_EQ(Attr(2, 1), 7);
}

TEST_F(ViewerTest, AFileThatGrowsOrChangesWhileViewed) {
  test_common::WriteFile("grow.txt", "old one\nold two\n");
  backend.Hook(1, [] { test_common::WriteFile("grow.txt", "new one\nnew two\nnew three\n"); });
  script.Ext(scan::kDown).Ext(scan::kHome);
  ViewAndStop("grow.txt");
  EXPECT_EQ(Line(1), "new one");
  EXPECT_EQ(Line(2), "new two");
}

}  // namespace
