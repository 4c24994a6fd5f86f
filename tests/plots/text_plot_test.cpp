// The forest and funnel plots as text: the seven studies in both character sets (expected files
// beside this test), and the inputs a plot must survive.
#include "plots/text_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "seven_studies.h"

namespace {

using plots::Glyphs;

std::string Expected(const std::string& name) {
  std::ifstream in(std::string(OSTRELAN_SOURCE_DIR) + "/tests/plots/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with an expected file; OSTRELAN_REGENERATE=1 writes it instead.
void ExpectText(const std::string& text, const std::string& name) {
  if (std::getenv("OSTRELAN_REGENERATE")) {
    std::ofstream(std::string(OSTRELAN_SOURCE_DIR) + "/tests/plots/" + name, std::ios::binary)
        << text;
    return;
  }
  EXPECT_EQ(text, Expected(name)) << name;
}

TEST(TextPlots, SevenStudiesInBothCharacterSets) {
  const stats::StudyEffects effects = stats::ComputeStudyEffects(plot_test::SevenStudies());
  const std::vector<std::string> labels = plot_test::SevenLabels();
  for (const Glyphs glyphs : {Glyphs::kPc, Glyphs::kAscii}) {
    plots::TextPlotOptions options;
    options.glyphs = glyphs;
    const std::string suffix = glyphs == Glyphs::kPc ? "utf8.txt" : "ascii.txt";
    const std::string forest =
        plots::LinesForOutput(plots::ForestText(effects, labels, options).AllLines(), glyphs);
    ExpectText(forest, "forest_" + suffix);
    ExpectText(plots::LinesForOutput(plots::FunnelText(effects, options), glyphs),
               "funnel_" + suffix);
    if (glyphs == Glyphs::kAscii) {
      for (const char c : forest) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    }
  }
}

TEST(TextPlots, EachStudyLineMarksItsIntervalAndPointOnTheAxis) {
  const stats::StudyEffects effects = stats::ComputeStudyEffects(plot_test::SevenStudies());
  plots::TextPlotOptions options;
  options.glyphs = Glyphs::kAscii;
  options.width = 100;
  const plots::ForestText forest(effects, {}, options);
  ASSERT_EQ(forest.StudyCount(), 7u);
  const int plot_width = 100 - 16 - 35 - 5;  // the name column grows by a quarter of the width
  for (std::size_t i = 0; i < forest.StudyCount(); ++i) {
    const stats::StudyEffect& s = effects.studies[i];
    const std::string line = forest.StudyLine(i);
    ASSERT_EQ(line.size(), 100u);
    const std::string cells = line.substr(line.size() - static_cast<std::size_t>(plot_width));
    const int point = plots::Position(forest.axis(), s.r, plot_width);
    EXPECT_EQ(cells[static_cast<std::size_t>(point)], '#') << i;
    const int lower = plots::Position(forest.axis(), s.lower, plot_width);
    const int upper = plots::Position(forest.axis(), s.upper, plot_width);
    EXPECT_EQ(cells[static_cast<std::size_t>(std::max(lower, 0))], lower < 0 ? '<' : '[') << i;
    EXPECT_EQ(cells[static_cast<std::size_t>(std::min(upper, plot_width - 1))],
              upper >= plot_width ? '>' : ']')
        << i;
  }
}

TEST(TextPlots, SortsByRowByRAndByN) {
  const stats::StudyEffects effects = stats::ComputeStudyEffects(plot_test::SevenStudies());
  const std::vector<std::string> labels = plot_test::SevenLabels();
  plots::TextPlotOptions options;
  options.glyphs = Glyphs::kAscii;
  auto first_names = [&](plots::SortOrder order) {
    options.sort = order;
    const plots::ForestText f(effects, labels, options);
    return f.StudyLine(0).substr(0, 5) + "/" + f.StudyLine(6).substr(0, 5);
  };
  EXPECT_EQ(first_names(plots::SortOrder::kRow), "Smith/Brown");
  EXPECT_EQ(first_names(plots::SortOrder::kEffect), "Park /Kim  ");
  EXPECT_EQ(first_names(plots::SortOrder::kSize), "Mollo/Kim  ");
}

TEST(TextPlots, InputsAPlotMustSurvive) {
  plots::TextPlotOptions options;
  // No study at all, and one study: the plot says so.
  spreadma::ValueTable none(4, spreadma::BlankRow());
  stats::StudyEffects e = stats::ComputeStudyEffects(none);
  std::vector<std::string> lines = plots::ForestText(e, {}, options).AllLines();
  EXPECT_NE(plots::LinesForOutput(lines, Glyphs::kAscii).find("No study has r and an N above 3"),
            std::string::npos);
  EXPECT_FALSE(plots::FunnelText(e, options).empty());
  spreadma::ValueTable one = none;
  one[1][spreadma::kR] = .3f;
  one[1][spreadma::kN] = 50;
  one[2][spreadma::kR] = 1;  // r = 1 and N <= 3: left out and counted
  one[2][spreadma::kN] = 20;
  one[3][spreadma::kR] = .2f;
  one[3][spreadma::kN] = 3;
  e = stats::ComputeStudyEffects(one);
  const std::string text =
      plots::LinesForOutput(plots::ForestText(e, {}, options).AllLines(), Glyphs::kAscii);
  EXPECT_NE(text.find("One study: pooling needs at least 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Left out: 2 rows"), std::string::npos) << text;
  // A label of 10,000 characters with control bytes is cut and shown without them.
  std::vector<std::string> labels = {"", std::string("\x1b]0;X\x07") + std::string(10000, 'A')};
  const plots::ForestText forest(e, labels, options);
  const std::string line = forest.StudyLine(0);
  EXPECT_EQ(line.size(), 80u);
  for (const char c : line.substr(0, 16)) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  EXPECT_EQ(line.substr(0, 7), "?]0;X?A");
  EXPECT_EQ(line[15], '\xAF') << "a long name is cut with the code page's >>";
  // A label's characters as the table shows them: a dash the code page lacks as '-', DEL and a
  // PC glyph that shares a control code as '?'.
  labels[1] = "Ng \xE2\x80\x93 \x7F\xE2\x98\xBA";
  EXPECT_EQ(plots::ForestText(e, labels, options).StudyLine(0).substr(0, 8), "Ng - ?? ");
  // 32,767 studies: every line is made on demand, each as wide as asked.
  spreadma::ValueTable many(32768, spreadma::BlankRow());
  for (std::size_t r = 1; r < many.size(); ++r) {
    many[r][spreadma::kR] = static_cast<float>(std::sin(static_cast<double>(r)) * 0.8);
    many[r][spreadma::kN] = static_cast<float>(10 + r % 500);
  }
  e = stats::ComputeStudyEffects(many);
  const plots::ForestText big(e, {}, options);
  ASSERT_EQ(big.StudyCount(), 32767u);
  EXPECT_EQ(big.StudyLine(32766).size(), 80u);
  for (const std::string& l : plots::FunnelText(e, options)) EXPECT_EQ(l.size(), 80u);
}

}  // namespace
