// The exact distribution of Kendall's statistic at its largest k (a quarter of a second a
// case), against the normal approximation used beyond it.
#include <gtest/gtest.h>

#include <cmath>

#include "spreadma/stats/bias.h"

namespace {

// At k = 1,000 the exact tail and the normal approximation agree to 4 digits (the steps of S
// are 2 wide, so they differ by up to about φ(0) · 2 / (2 sd) = 3.8e-5 near the middle).
TEST(Kendall, ExactMeetsTheNormalApproximationAtAThousand) {
  const double n = 1000, sd = std::sqrt(n * (n - 1) * (2 * n + 5) / 18);
  for (const double s : {1000.0, 10000.0, 30000.0}) {
    const double normal = 0.5 * std::erfc(s / sd / std::sqrt(2.0));
    EXPECT_NEAR(stats::KendallExactUpperTail(1000, s), normal, 1e-4) << s;
  }
}

}  // namespace
