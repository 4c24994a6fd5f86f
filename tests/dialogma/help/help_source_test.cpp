// The topic source's translation into the help file, and the faults that stop the build.
#include "dialogma/help_source.h"

#include <gtest/gtest.h>

#include <sstream>

#include "dialogma/help_file.h"
#include "help_test_util.h"

namespace {

using dialogma::BuildHelpFile;

// A source topic: "== name" and 16 display lines (the first ones given, the rest "line k").
std::string SourceTopic(const std::string& name, std::vector<std::string> first = {}) {
  std::string out = "== " + name + "\n";
  for (int i = 1; i <= dialogma::kHelpTopicLines; ++i) {
    // Entry i - 1 of first becomes display line i, so a topic takes 17 source lines with its name.
    // Entries beyond the sixteenth are ignored.
    out +=
        (i <= static_cast<int>(first.size()) ? first[i - 1] : "line " + std::to_string(i)) + "\n";
  }
  return out;
}

// The help file's lines, unscrambled.
std::vector<std::string> FileLines(const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(file);
  std::string line;
  bool whole = true;
  while (dialogma::ReadHelpFileLine(in, line, whole)) {
    dialogma::UnscrambleHelpLine(line);
    lines.push_back(line);
  }
  return lines;
}

TEST(HelpSource, TopicsBecomeNameLinesAndPaddedDisplayLines) {
  const std::string source = "# comment\n\n" +
                             SourceTopic("First", {"  centred", "X² from M∙SD∙N ± 1   ", ""}) +
                             "\n# between topics\n" + SourceTopic("Why Do It?");
  const std::string required[] = {"First", "Why Do It?"};
  // The views point into the strings of required, which must stay alive while names is in use.
  std::vector<std::string_view> names(std::begin(required), std::end(required));
  const dialogma::HelpBuild build = BuildHelpFile(source, names);
  ASSERT_TRUE(build.errors.empty()) << build.errors.front();

  // Every line ends in CR LF and is stored scrambled.
  EXPECT_EQ(build.file.substr(build.file.size() - 2), "\r\n");
  EXPECT_EQ(build.file.find("First"), std::string::npos);

  const std::vector<std::string> lines = FileLines(build.file);
  // Two topics of one name line and 16 display lines each make 2 * 17 = 34 lines.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "First");
  // Trailing blanks go, then every line is padded to the topic's longest one (18 characters);
  // ², ∙ and ± become their code page 437 bytes.
  EXPECT_EQ(lines[1], "  centred         ");
  EXPECT_EQ(lines[2], "X\xFD from M\xF9SD\xF9N \xF1 1");
  // An empty source line is stored as one blank and is the exception to the padding.
  EXPECT_EQ(lines[3], " ");
  EXPECT_EQ(lines[4], "line 4            ");
  EXPECT_EQ(lines[17], "Why Do It?");
  EXPECT_EQ(lines[18], "line 1 ");

  // And the viewer finds both.
  std::istringstream in(build.file);
  const auto topic = dialogma::ReadHelpTopic(in, "Why Do It?");
  ASSERT_TRUE(topic);
  EXPECT_EQ((*topic)[15], "line 16");
}

TEST(HelpSource, FaultsAreReportedWithTheirSourceLine) {
  auto withLine = [](int k, const std::string& text) {
    std::vector<std::string> lines;
    for (int i = 1; i < k; ++i) lines.push_back("line " + std::to_string(i));
    lines.push_back(text);
    return lines;
  };
  std::string fifteen = "== Short\n";
  for (int i = 0; i < 15; ++i) fifteen += "x\n";
  std::string many;
  for (int i = 0; i < 26; ++i) many += SourceTopic("T" + std::to_string(i));

  struct Case {
    std::string source;
    std::string error;  // a part of the first error
  };
  const Case cases[] = {
      {SourceTopic("A", withLine(3, std::string(51, 'w'))), "line 4: line is 51 characters"},
      {SourceTopic("A", withLine(2, "< Print >")), "line 3: line starts with '<'"},
      {SourceTopic("A", withLine(1, "[ ] box")), "starts with '['"},
      {SourceTopic("A", withLine(1, "(x)")), "starts with '('"},
      {SourceTopic("A", withLine(1, "{10} f")), "starts with '{'"},
      {SourceTopic("A", withLine(1, "|3| l")), "starts with '|'"},
      {SourceTopic("A", withLine(5, "tab\there")), "line 6: control character"},
      {SourceTopic("A", withLine(5, "euro \u20AC")), "line 6: a character has no code page"},
      {fifteen, "line 1: topic \"Short\" has 15 lines"},
      {fifteen + SourceTopic("B"), "topic \"Short\" has 15 lines"},
      {SourceTopic("A") + "one more\n", "line 18: topic \"A\" has more than 16 lines"},
      {"stray text\n" + SourceTopic("A"), "line 1: text before the first topic"},
      {SourceTopic("A") + SourceTopic("A"), "topic \"A\" twice"},
      {SourceTopic("A") + SourceTopic("line 16"), "line 17: display line equals"},
      {SourceTopic("B"), "the program's topic \"A\" is missing"},
      {"== \n" + std::string(16, '\n'), "line 1: topic name missing"},
      {many, "topic \"T25\" would start on line 426"},
  };
  const std::string_view required[] = {"A"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const dialogma::HelpBuild build = BuildHelpFile(c.source, required);
    ASSERT_FALSE(build.errors.empty());
    // One fault is enough to leave the output empty, so a partly translated help file is never
    // returned for these sources.
    EXPECT_TRUE(build.file.empty());
    // The expected text may stand in any of the errors, not just the first: a source can have
    // several faults, as when it also lacks the required topic A.
    bool seen = false;
    for (const std::string& e : build.errors) seen = seen || e.find(c.error) != std::string::npos;
    EXPECT_TRUE(seen) << build.errors.front();
  }
}

TEST(HelpSource, TwentyFiveTopicsFillExactly425Lines) {
  std::string source;
  for (int i = 0; i < 25; ++i) source += SourceTopic("T" + std::to_string(i));
  const std::string_view last[] = {"T24"};
  const dialogma::HelpBuild build = BuildHelpFile(source, last);
  ASSERT_TRUE(build.errors.empty()) << build.errors.front();
  const std::vector<std::string> lines = FileLines(build.file);
  ASSERT_EQ(lines.size(), 425u);
  EXPECT_EQ(lines[408], "T24");
}

}  // namespace
