// The studies as Fisher's z effects with intervals, weights and the rows left out.
#include "spreadma/stats/study_effects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using spreadma::BlankValue;

struct Row {
  float r, n;
};

spreadma::ValueTable TableOf(const std::vector<Row>& rows) {
  spreadma::ValueTable values(rows.size() + 1, spreadma::BlankRow());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    values[i + 1][spreadma::kR] = rows[i].r;
    values[i + 1][spreadma::kN] = rows[i].n;
  }
  return values;
}

// r = .3, .5, .1 with N = 28, 53, 103 (weights N - 3 = 25, 50, 100; the pooled figures of this
// table are worked out in heterogeneity_test.cpp: τ² = .0479509, random z = .3076540 with
// se .1518949).
//   study 1: z = atanh .3 = .3095196, se = 1/√25 = .2, interval tanh(.3095196 ∓ .3919928)
//            = -.0822867 .. .6053269; study 2: se = 1/√50 = .1414214, .2656014 .. .6785851;
//            study 3: se = .1, .0953703 below: -.0953703 .. .2879521
//   prediction: √(τ² + se²) = √(.0479509 + .0230721) = .2665014, × 1.959964 = .5223331,
//            tanh(.3076540 ∓ .5223331) = -.2114408 .. .6804691
//   weights 1/(1/w + τ²) = 11.369978, 14.716506, 17.255983 of 43.342467
//            = 26.23288, 33.95401, 39.81311 %
TEST(StudyEffects, ThreeStudiesByHand) {
  const auto e = stats::ComputeStudyEffects(TableOf({{.3f, 28}, {.5f, 53}, {.1f, 103}}));
  ASSERT_TRUE(e.pooled);
  ASSERT_EQ(e.studies.size(), 3u);
  const double lower[] = {-.0822867, .2656014, -.0953703};
  const double upper[] = {.6053269, .6785851, .2879521};
  const double weight[] = {26.23288, 33.95401, 39.81311};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e.studies[i].row, i + 1);
    EXPECT_NEAR(e.studies[i].lower, lower[i], 2e-7) << i;
    EXPECT_NEAR(e.studies[i].upper, upper[i], 2e-7) << i;
    EXPECT_NEAR(e.studies[i].weight_percent, weight[i], 2e-5) << i;
  }
  EXPECT_NEAR(e.studies[0].z, .3095196, 2e-7);
  EXPECT_NEAR(e.studies[1].se, .1414214, 2e-7);
  EXPECT_NEAR(e.tau2, .0479509, 2e-7);
  EXPECT_NEAR(e.random.z, .3076540, 2e-7);
  EXPECT_NEAR(e.prediction_lower, -.2114408, 2e-7);
  EXPECT_NEAR(e.prediction_upper, .6804691, 2e-7);
  EXPECT_TRUE(e.left_out.empty());
}

// Every kind of row left out, in table order, and an empty row that is not counted at all.
TEST(StudyEffects, RowsLeftOutWithTheirReasons) {
  const auto e = stats::ComputeStudyEffects(TableOf({{.3f, BlankValue},
                                                     {BlankValue, 40},
                                                     {BlankValue, BlankValue},
                                                     {.2f, 3},
                                                     {1, 50},
                                                     {.4f, 30}}));
  ASSERT_EQ(e.studies.size(), 1u);
  EXPECT_FALSE(e.pooled);
  EXPECT_EQ(e.studies[0].row, 6);
  EXPECT_EQ(e.studies[0].weight_percent, 100);
  ASSERT_EQ(e.left_out.size(), 4u);
  const int rows[] = {1, 2, 4, 5};
  const char* texts[] = {"no N", "no r", "N <= 3", "r = ±1"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e.left_out[i].row, rows[i]);
    EXPECT_EQ(stats::LeftOutText(e.left_out[i].reason), texts[i]);
  }
  EXPECT_EQ(e.unusable, 2);
}

// With no heterogeneity the prediction interval is the random-effects interval.
TEST(StudyEffects, PredictionIntervalWithoutHeterogeneity) {
  const auto e = stats::ComputeStudyEffects(TableOf({{.3f, 23}, {.3f, 53}}));
  ASSERT_TRUE(e.pooled);
  EXPECT_EQ(e.tau2, 0);
  EXPECT_DOUBLE_EQ(e.prediction_lower, e.random.lower);
  EXPECT_DOUBLE_EQ(e.prediction_upper, e.random.upper);
}

}  // namespace
