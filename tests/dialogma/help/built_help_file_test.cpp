// The help file the build writes: every topic the program asks for is there, early enough for
// the viewer to find it, and shows as plain text in the help box.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "dialogma/help_file.h"
#include "help_test_util.h"

namespace {

const std::filesystem::path kBuiltHelpFile =
    std::filesystem::path(OSTRELAN_BINARY_DIR) / "Ostrelan.HLP";

TEST(BuiltHelpFile, EveryTopicTheProgramAsksForIsFoundAndShowsAsText) {
  ASSERT_TRUE(std::filesystem::is_regular_file(kBuiltHelpFile))
      << kBuiltHelpFile << " is missing: build the target ostrelan_help";
  const std::string file = help_test::ReadFile(kBuiltHelpFile);

  // The stored lines, unscrambled, exactly as the file holds them.
  std::vector<std::string> lines;
  std::istringstream in(file);
  std::string line;
  bool whole = true;
  while (dialogma::ReadHelpFileLine(in, line, whole)) {
    ASSERT_TRUE(whole);
    dialogma::UnscrambleHelpLine(line);
    lines.push_back(line);
  }

  for (std::string_view name : dialogma::kProgramHelpTopics) {
    SCOPED_TRACE(std::string(name));
    const auto at = std::find(lines.begin(), lines.end(), name);
    ASSERT_NE(at, lines.end());
    const auto nameLine = at - lines.begin() + 1;
    EXPECT_LE(nameLine, dialogma::kHelpNameLineLimit);
    ASSERT_LE(nameLine + dialogma::kHelpTopicLines, static_cast<long>(lines.size()));

    bool anyText = false;
    for (int k = 1; k <= dialogma::kHelpTopicLines; ++k) {
      const std::string& shown = lines[nameLine - 1 + k];
      EXPECT_FALSE(dialogma::StartsLikeControl(shown)) << shown;
      EXPECT_LE(shown.size(), dialogma::kHelpLineWidth) << shown;
      for (char c : shown) EXPECT_GE(static_cast<unsigned char>(c), 32) << shown;
      anyText = anyText || shown.find_first_not_of(' ') != std::string::npos;
    }
    EXPECT_TRUE(anyText);

    std::istringstream again(file);
    const auto topic = dialogma::ReadHelpTopic(again, name);
    ASSERT_TRUE(topic);
    EXPECT_EQ((*topic)[0], lines[nameLine]);
  }
}

}  // namespace
