/*
 * Compares a drawn screen with its stored dump, then changes a second copy of it to see what the
 * difference report names. Sample draws the same screen at each call, so it serves as the wanted
 * side of both comparisons.
 */
#include "common/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/cp437.h"
#include "console/screen.h"

namespace {

console::Screen Sample() {
  console::Screen s;
  s.WriteTextAt(console::Cp437("╔═╗ X² ▲▼ ☺"), 2, 1, 0x1F);
  s.WriteTextAt("tail", 25, 77, 0x70);
  s.Locate(3, 19);
  return s;
}

TEST(GoldenScreen, MatchesItsFileAndNamesEveryDifferingCell) {
  console::Screen s = Sample();
  EXPECT_GOLDEN(s, "console/golden_sample.golden");

  // Three changes, one for each kind of report: the attribute of one cell (1F to 4E), one
  // character (the l of "tail" in column 80) and the cursor's visibility.
  s.ColorArea(2, 3, 2, 3, 0x4E);
  s.WriteTextAt("?", 25, 80, 0x70);
  s.ShowCursor(false);
  const std::string why = golden::Difference(golden::Dump(Sample()), golden::Dump(s));
  EXPECT_NE(why.find("row 2 col 3 attribute: want 1F got 4E"), std::string::npos) << why;
  EXPECT_NE(why.find("row 25 characters:"), std::string::npos) << why;
  EXPECT_NE(why.find("cursor 3 19 hidden"), std::string::npos) << why;
  EXPECT_EQ(why.find("row 1 "), std::string::npos) << "unchanged rows are not listed\n" << why;
}

TEST(GoldenScreen, MissingFileFailsWithTheDump) {
  if (std::getenv("OSTRELAN_REGENERATE") != nullptr) GTEST_SKIP() << "would write the file";
  const ::testing::AssertionResult r = golden::Matches(Sample(), "console/no_such.golden");
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("OSTRELAN_REGENERATE=1"), std::string::npos);
}

}  // namespace
