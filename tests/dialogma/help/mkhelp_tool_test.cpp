// The build tool: a faulty topic source fails with its faults reported and writes nothing; a
// sound one gives the help file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "dialogma/help_file.h"
#include "dialogma/help_source.h"
#include "help_test_util.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool on source, with stderr into errors; returns its exit status.
int RunTool(const fs::path& source, const fs::path& output, const fs::path& errors) {
  // The single quotes keep a path with blanks in it together as one shell argument.
  const std::string command = std::string("'") + OSTRELAN_MKHELP + "' '" + source.string() + "' '" +
                              output.string() + "' 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not the exit code; a tool ended by a signal yields -1, which
  // neither test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives every topic a header and exactly kHelpTopicLines texts. Each text names its topic, so a
// test can find one line and spoil it.
std::string SoundSource() {
  std::string source;
  for (std::string_view name : dialogma::kProgramHelpTopics) {
    source += "== " + std::string(name) + "\n";
    for (int i = 1; i <= dialogma::kHelpTopicLines; ++i) {
      source += "Text " + std::to_string(i) + " of " + std::string(name) + "\n";
    }
  }
  return source;
}

TEST(MkhelpTool, AFaultySourceFailsAndLeavesTheOldHelpFile) {
  help_test::TempDir tmp;
  const fs::path source = tmp.path() / "topics.txt", out = tmp.path() / "Ostrelan.HLP",
                 errors = tmp.path() / "errors.txt";
  help_test::WriteFile(out, "old");
  std::string bad = SoundSource();
  // The 17 characters are the whole text, so the number of lines stays the same. The report's 21
  // is one topic of 17 lines (header and 16 texts), then the KeyHelp header and its third text.
  bad.replace(bad.find("Text 3 of KeyHelp"), 17, "< Print >");
  help_test::WriteFile(source, bad);
  EXPECT_EQ(RunTool(source, out, errors), 1);
  EXPECT_EQ(help_test::ReadFile(out), "old");
  const std::string report = help_test::ReadFile(errors);
  EXPECT_NE(report.find(source.string() + ":21: line starts with '<'"), std::string::npos)
      << report;
}

TEST(MkhelpTool, ASoundSourceGivesTheHelpFile) {
  help_test::TempDir tmp;
  const fs::path source = tmp.path() / "topics.txt", out = tmp.path() / "Ostrelan.HLP",
                 errors = tmp.path() / "errors.txt";
  help_test::WriteFile(source, SoundSource());
  ASSERT_EQ(RunTool(source, out, errors), 0) << help_test::ReadFile(errors);
  // The tool must write the same bytes as the library does for the same source, and leave no
  // temporary file beside them.
  EXPECT_EQ(help_test::ReadFile(out),
            dialogma::BuildHelpFile(SoundSource(), dialogma::kProgramHelpTopics).file);
  EXPECT_FALSE(fs::exists(tmp.path() / "Ostrelan.HLP.tmp"));
}

}  // namespace
