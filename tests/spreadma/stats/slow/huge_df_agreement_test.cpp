// The agreement of the tail and the t search with the series at 10^7 + 1 and 10^8 degrees of
// freedom, where the series runs 5 x 10^7 terms for every evaluation: the slowest checks,
// labelled slow (ctest -LE slow leaves them out).
#include <gtest/gtest.h>

#include <cmath>

#include "spreadma/stats/tail.h"
#include "spreadma/stats/tail_reference.h"

namespace {

using tail_reference::CompareSearches;
using tail_reference::ExtendedSeriesTail;
using tail_reference::ReferenceQuantile;
using tail_reference::UlpsApart;

const double kHugeDfs[] = {1e7 + 1, 1e8};

TEST(TailAgreementHugeDf, FastTailMatchesTheSeriesToSinglePrecision) {
  int points = 0;
  for (double n : kHugeDfs) {
    for (double p : {1e-6, 1e-4, 0.01, 0.3}) {
      const float t = static_cast<float>(ReferenceQuantile(p, n));
      const double series = stats::SeriesUpperTail(t, n);
      const long double extended = ExtendedSeriesTail(t, n);
      if (std::fabs(series - extended) > std::ldexp(std::fabs(extended), -26)) continue;
      ++points;
      const long apart =
          UlpsApart(static_cast<float>(stats::UpperTail(t, n)), static_cast<float>(series));
      EXPECT_LE(apart, 1) << "df " << n << " p " << p;
    }
  }
  EXPECT_GE(points, 4);  // the series is exact enough at most of them
}

TEST(TailAgreementHugeDf, SearchGivesTheSeriesBisectionResult) {
  for (double n : kHugeDfs) EXPECT_TRUE(CompareSearches(0.025f, n).same) << n;
}

// The t search at 10^6 degrees of freedom, at the probabilities where the series is exact
// enough: the result of the bisection on the series, or one step from it.
TEST(TailAgreementHugeDf, SearchAtAMillionDfIsOneStepFromTheSeriesBisection) {
  const double ps[] = {1e-4, 1e-3, 0.005, 0.01, 0.025, 0.05,  0.1,
                       0.2,  0.3,  0.4,   0.45, 0.49,  0.4999};
  for (double p : ps)
    EXPECT_TRUE(CompareSearches(static_cast<float>(p), 1e6).one_step) << "p " << p;
}

}  // namespace
