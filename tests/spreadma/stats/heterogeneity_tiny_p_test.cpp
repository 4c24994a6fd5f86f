// Cochran's Q far beyond its df: its p is kept in double precision, not lost below the single
// range (the machine outputs write it as such).
#include <gtest/gtest.h>

#include <cmath>

#include "spreadma/stats/heterogeneity.h"

namespace {

TEST(HeterogeneityTinyP, QPBelowTheSingleRangeStaysADouble) {
  // Three studies (df 2, where the chi-square tail is exactly e^(-Q/2)) whose correlations
  // differ by far more than their errors: Q about 417, p about 1e-91.
  spreadma::ValueTable values(5, spreadma::BlankRow());
  const float r[] = {0.05f, 0.6f, 0.3f};
  for (int i = 0; i < 3; ++i) {
    values[i + 1][spreadma::kR] = r[i];
    values[i + 1][spreadma::kN] = 2000;
  }
  const stats::Heterogeneity h = stats::ComputeHeterogeneity(values);
  ASSERT_TRUE(h.computed);
  EXPECT_EQ(h.df, 2);
  EXPECT_GT(h.q, 300);
  EXPECT_GT(h.q_p, 0);
  EXPECT_LT(h.q_p, 1e-60);
  EXPECT_NEAR(h.q_p / std::exp(-h.q / 2), 1.0, 1e-12);
}

}  // namespace
