// The text and the rows of the more results: the pooled lines first as before, every section,
// and no line too long or holding a number that is not finite, over the bad tables.
#include "spreadma/stats/more_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "study_table.h"

namespace {

using stats_test::Study;
using stats_test::TableOf;

// The word boundaries keep ordinary words from matching: the text itself says "Most influential",
// which begins with "inf" but has no boundary after it. Case is ignored, so NaN and INF are caught
// too.
const std::regex kNotANumber("\\b(nan|inf|infinity)\\b", std::regex::icase);

std::vector<std::string> AllLines(const stats::MoreResultsText& text) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < text.size(); ++i) lines.push_back(text.Line(i));
  return lines;
}

// Counts UTF-8 characters, not bytes, by skipping the continuation bytes, whose top two bits are
// 10. "τ²" takes four bytes and counts as 2, so a line with Greek letters or rules is held to the
// width it takes on the screen.
std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(MoreResultsText, BeginsWithTheHeterogeneityLines) {
  const spreadma::ValueTable values = TableOf(stats_test::kFive);
  const stats::MoreResults m = stats::ComputeMoreResults(values);
  const stats::MoreResultsText text(m, stats::DefaultRowName);
  const std::vector<std::string> pooled =
      stats::HeterogeneityLines(stats::ComputeHeterogeneity(values));
  const std::vector<std::string> lines = AllLines(text);
  // Must stop the test on failure: the slice below runs to lines.begin() + pooled.size(), which
  // would pass the end of a shorter text.
  ASSERT_GT(lines.size(), pooled.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + pooled.size()), pooled);
  ASSERT_EQ(text.SectionStarts().size(), 4u);
  const char* titles[] = {"── Publication bias ", "── Robustness ", "── p-curve ",
                          "── Leave-one-out, random effects without each study "};
  for (std::size_t s = 0; s < 4; ++s) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test;
    // what follows the title is left open.
    EXPECT_EQ(lines[text.SectionStarts()[s]].rfind(titles[s], 0), 0u) << s;
  }
  // The leave-one-out table ends the text, a line per study, named by the row namer.
  EXPECT_EQ(lines.back().rfind("Study 5        .1187  -.0917 to .3189   3.382", 0), 0u)
      << lines.back();
}

// The name comes from the caller's function, which gets the row in the table, counted from 1. The
// figures are those worked in leave_one_out_test.cpp: r .1412220 without study 2, a change of
// -.1570793 from the pooled .2983013.
TEST(MoreResultsText, NamesTheMostInfluentialStudy) {
  const stats::MoreResults m = stats::ComputeMoreResults(TableOf(stats_test::kThree));
  const stats::MoreResultsText text(m, [](int row) { return "Row " + std::to_string(row); });
  const std::vector<std::string> lines = AllLines(text);
  bool found = false;
  for (const std::string& line : lines) {
    found |= line == "Most influential   Row 2: without it r .1412 (-.1571)";
  }
  EXPECT_TRUE(found);
}

// A study named by a label of 10,000 characters: cut to 40 in the text, 14 in the table.
TEST(MoreResultsText, LongNamesAreCut) {
  const stats::MoreResults m = stats::ComputeMoreResults(TableOf(stats_test::kThree));
  // Each row gets its own letter, so the cut names still tell the studies apart: row 1 is all b,
  // row 2 all c, row 3 all d.
  const stats::MoreResultsText text(m, [](int row) { return std::string(10000, 'a' + row); });
  bool found = false;
  for (const std::string& line : AllLines(text)) {
    EXPECT_LE(Chars(line), 72u) << line;
    // With the name cut to 40 the line has 19 + 40 + 12 = 71 characters, which leaves no room
    // within 72 for the figures. The line must therefore end after "without it", unlike the single
    // line that a short name gives.
    found |= line == "Most influential   " + std::string(40, 'c') + ": without it";
  }
  EXPECT_TRUE(found);
  // The last line is the row of study 3, hence the letter d; .4377 is its r of .4376960 when left
  // out, to four digits.
  EXPECT_EQ(text.Line(text.size() - 1).rfind(std::string(14, 'd') + " .4377", 0), 0u);
}

// The bad tables of the methods: every line fits the window, no "nan" or "inf" anywhere, and
// each result row is a number or says why not.
TEST(MoreResultsText, BadTables) {
  std::vector<Study> many, tiny_n, huge;
  for (int i = 0; i < 32767; ++i) {
    // The remainders vary the rows without a random source: r is -.1 in every third study and .2
    // in the others, N runs from 20 to 519 and t from 1.5 to 7.5.
    many.push_back({i % 3 ? .2f : -.1f, 20.0f + i % 500, 1.5f + i % 7, .02f});
  }
  for (int i = 0; i < 5; ++i) tiny_n.push_back({.1f * i, 4.0f + 1e-5f * i});
  // The first study strains single precision from both sides: N 3e38 is just under the largest
  // float, about 3.4e38, and p 1e-37 just above the smallest normal one, about 1.2e-38. Squares of
  // such an N overflow in float.
  huge = {{.6f, 3e38f, 40, 1e-37f}, {.1f, 20, 2.1f, .02f}, {.2f, 30}, {-.1f, 25}};
  const struct {
    const char* what;
    std::vector<Study> studies;
  } cases[] = {
      {"no study", {}},
      {"k = 1", {{.3f, 20}}},
      {"k = 2", {{.3f, 20}, {.1f, 40}}},
      {"k = 3", stats_test::kThree},
      {"all equal", {{.3f, 20, 1.3f, .1f}, {.3f, 20, 1.3f, .1f}, {.3f, 20, 1.3f, .1f}}},
      {"N just above 3", tiny_n},
      {"one huge study", huge},
      {"r near 1", {{.9999999f, 1e7f}, {-.9999999f, 1e7f}, {.5f, 10}}},
      {"32,767 studies", many},
  };
  for (const auto& c : cases) {
    const spreadma::ValueTable values = TableOf(c.studies);
    const stats::MoreResults m = stats::ComputeMoreResults(values);
    const stats::MoreResultsText text(m, stats::DefaultRowName);
    // The leave-one-out table has a line per study, so the text of 32,767 studies is sampled at
    // every 997th line, some 33 of them, while the short texts are read in full.
    for (std::size_t i = 0; i<text.size(); i += text.size()> 2000 ? 997 : 1) {
      const std::string line = text.Line(i);
      EXPECT_LE(Chars(line), 72u) << c.what << ": " << line;
      EXPECT_FALSE(std::regex_search(line, kNotANumber)) << c.what << ": " << line;
    }
    for (const stats::ResultRow& row : stats::MoreResultRows(m, stats::DefaultRowName)) {
      // An empty figure is passed over here, since a row need not have all five; the check after
      // this loop settles whether an empty value is explained.
      for (const auto& v : {row.value, row.lower, row.upper, row.df, row.p}) {
        if (v) {
          EXPECT_TRUE(std::isfinite(*v)) << c.what << ": " << row.statistic;
        }
      }
      // A row without a value must carry a note with this exact beginning, so that a reader of the
      // rows can tell a result that failed from one that was forgotten.
      EXPECT_TRUE(row.value || row.note.rfind("cannot be computed: ", 0) == 0)
          << c.what << ": " << row.statistic << " " << row.note;
    }
  }
}

TEST(MoreResultRows, ThreeStudies) {
  const stats::MoreResults m = stats::ComputeMoreResults(TableOf(stats_test::kThree));
  const std::vector<stats::ResultRow> rows = stats::MoreResultRows(m, stats::DefaultRowName);
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.statistic);
  const std::vector<std::string> expected = {"egger_intercept",
                                             "egger_se",
                                             "egger_t",
                                             "begg_kendall_tau",
                                             "trim_fill_fixed_k0",
                                             "trim_fill_fixed_r",
                                             "trim_fill_random_k0",
                                             "trim_fill_random_r",
                                             "prediction_r",
                                             "reml_tau2",
                                             "reml_knapp_hartung_r",
                                             "leave_one_out_most_influential_r",
                                             "pcurve_right_skew_full_z",
                                             "pcurve_right_skew_half_z",
                                             "pcurve_flat_33_full_z",
                                             "pcurve_flat_33_half_z"};
  // The checks below pick rows by position and so depend on this order: 4 and 5 are the fixed
  // trim-and-fill, 8 the prediction interval, 11 the leave-one-out and 12 the first p-curve row. A
  // row inserted before them shifts the indexes.
  EXPECT_EQ(names, expected);
  EXPECT_NEAR(*rows[0].value, 3.3728509, 2e-7);
  EXPECT_NEAR(*rows[1].value, 4.4750610, 2e-7);
  EXPECT_EQ(*rows[4].value, 2);  // two filled
  EXPECT_EQ(rows[4].note, "missing on the left");
  EXPECT_EQ(*rows[5].k, 5);  // three studies and two filled
  EXPECT_EQ(rows[5].note, "2 filled on the left");
  // The lower prediction limit worked in study_effects_test.cpp for the same three effects and
  // weights: tanh(.3076540 - .5223331).
  EXPECT_NEAR(*rows[8].lower, -.2114408, 2e-7);
  EXPECT_EQ(rows[11].note, "without Study 2");
  EXPECT_EQ(rows[12].note, "cannot be computed: no study with a positive t and p below .05");
}

}  // namespace
