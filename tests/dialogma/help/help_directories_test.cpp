// Where the viewer looks for the help file: the current directory, beside the executable, then
// the installed data directory.
#include <gtest/gtest.h>

#include "dialogma/help.h"
#include "help_test_util.h"

namespace {

namespace fs = std::filesystem;

// The data directory is expected beside the executable's bin directory, so /opt/ost/bin gives
// /opt/ost/share/ostrelan. Entries after the third are only checked for being absolute and ending
// in "ostrelan", which leaves their number and place open.
TEST(HelpDirectories, CurrentThenExecutableThenDataDirectory) {
  const std::vector<fs::path> dirs = dialogma::DefaultHelpDirectories("/opt/ost/bin/ostrelan");
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], fs::path("."));
  EXPECT_EQ(dirs[1], fs::path("/opt/ost/bin"));
  EXPECT_EQ(dirs[2], fs::path("/opt/ost/share/ostrelan"));
  for (std::size_t i = 3; i < dirs.size(); ++i) {
    EXPECT_TRUE(dirs[i].is_absolute()) << dirs[i];
    EXPECT_EQ(dirs[i].filename(), "ostrelan") << dirs[i];
  }
}

// The parent of "./ostrelan" is ".", already the first entry. It must not be added again, so the
// data directory moves up from index 2 to index 1.
TEST(HelpDirectories, AnExecutableInTheCurrentDirectoryIsNotSearchedTwice) {
  const std::vector<fs::path> dirs = dialogma::DefaultHelpDirectories("./ostrelan");
  ASSERT_GE(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], fs::path("."));
  EXPECT_EQ(dirs[1], fs::path("../share/ostrelan"));
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), fs::path(".")), 1);
}

TEST(HelpDirectories, TheRunningExecutableIsKnown) {
  const fs::path self = dialogma::ExecutablePath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::exists(self));
  // This is the file name of the test program itself, so renaming the test executable means
  // changing it here too.
  EXPECT_EQ(self.filename(), "dialogma_help_tests");
}

TEST(HelpDirectories, TheFirstDirectoryHoldingTheFileWins) {
  help_test::TempDir tmp;
  const fs::path a = tmp.Sub("a"), b = tmp.Sub("b"), c = tmp.Sub("c");
  dialogma::HelpConfig config;
  config.directories = {a, b, c};

  EXPECT_FALSE(dialogma::FindHelpFile(config));

  help_test::WriteFile(c / "Ostrelan.HLP", "c");
  EXPECT_EQ(dialogma::FindHelpFile(config), c / "Ostrelan.HLP");

  // Files appear from the last directory to the first, so each new one has to take over from the
  // one found before.
  help_test::WriteFile(b / "Ostrelan.HLP", "b");
  EXPECT_EQ(dialogma::FindHelpFile(config), b / "Ostrelan.HLP");

  // A directory of that name is no help file; a name in other letter case is one.
  fs::create_directories(a / "Ostrelan.HLP");
  EXPECT_EQ(dialogma::FindHelpFile(config), b / "Ostrelan.HLP");
  fs::remove(a / "Ostrelan.HLP");
  help_test::WriteFile(a / "OSTRELAN.hlp", "a");
  EXPECT_EQ(dialogma::FindHelpFile(config), a / "OSTRELAN.hlp");
}

}  // namespace
