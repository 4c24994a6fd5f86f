// The fast evaluation of the tail against the series that defines it, and both against a
// reference outside the program (Boost.Math's Student's t), across 1 to 10^6 degrees of freedom
// (the t search at 10^6, and 10^7 and 10^8, are in slow/, labelled slow).
#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "spreadma/stats/probability.h"
#include "spreadma/stats/t_search.h"
#include "spreadma/stats/tail.h"
#include "tail_reference.h"

namespace {

using stats::SearchT;
using stats::TailForm;
using tail_reference::Compared;
using tail_reference::CompareSearches;
using tail_reference::ExtendedSeriesTail;
using tail_reference::ReferenceQuantile;
using tail_reference::ReferenceTail;
using tail_reference::UlpsApart;

const double kPs[] = {1e-6, 3e-6, 1e-5, 1e-4, 1e-3, 0.005, 0.01, 0.025,
                      0.05, 0.1,  0.2,  0.3,  0.4,  0.45,  0.49, 0.4999};

const double kDfs[] = {1,    2,    3,    4,     5,     6,    7,       9,    10,
                       15,   20,   29,   30,    50,    99,   100,     101,  250,
                       499,  500,  998,  999,   1000,  1001, 2499,    2500, 2501,
                       2502, 3000, 5001, 10000, 33333, 1e5,  1e5 + 1, 1e6,  1e6 + 1};

TEST(TailAgreement, FastTailMatchesTheSeriesToSinglePrecision) {
  int points = 0, equal = 0, one_apart = 0, series_inaccurate = 0;
  for (double n : kDfs) {
    for (double p : kPs) {
      const float t = static_cast<float>(ReferenceQuantile(p, n));
      const double series = stats::SeriesUpperTail(t, n);
      const long double extended = ExtendedSeriesTail(t, n);
      // Where the double series is off by more than a quarter of a single's spacing it is not
      // the yardstick.
      if (std::fabs(series - extended) > std::ldexp(std::fabs(extended), -26)) {
        ++series_inaccurate;
        continue;
      }
      ++points;
      const long apart =
          UlpsApart(static_cast<float>(stats::UpperTail(t, n)), static_cast<float>(series));
      EXPECT_LE(apart, 1) << "df " << n << " p " << p;
      equal += apart == 0;
      one_apart += apart == 1;
    }
  }
  std::printf("tail: %d points, %d equal, %d one single apart, %d where the series is inexact\n",
              points, equal, one_apart, series_inaccurate);
  EXPECT_LE(one_apart * 50, points);  // rare: rounding of values that lie on a single's midpoint
  EXPECT_LE(series_inaccurate * 10, points);
}

// (10^6 degrees of freedom, where each evaluation of the series runs 5 x 10^5 terms, is in slow/.)
TEST(TailAgreement, SearchGivesTheSeriesBisectionResult) {
  const double dfs[] = {1, 2, 3, 5, 10, 30, 101, 998, 1000, 2501, 5000, 10001, 1e5};
  int searches = 0, differ = 0;
  for (double n : dfs) {
    for (double p : kPs) {
      const Compared c = CompareSearches(static_cast<float>(p), n);
      ++searches;
      differ += !c.same;
      EXPECT_TRUE(c.one_step) << "df " << n << " p " << p;
    }
  }
  std::printf("t search: %d searches, %d differ by one step\n", searches, differ);
  EXPECT_LE(differ * 20, searches);
}

// Sparing the steps whose outcome is known changes nothing: the same midpoints, steps and
// result as evaluating every step.
TEST(TailAgreement, GuidedSearchEqualsThePlainBisection) {
  std::vector<std::pair<double, double>> cases;  // (df, p)
  for (double n : {1.0, 2.0, 3.0, 4.0, 7.0, 12.0, 40.0, 333.0, 1000.0, 4001.0, 1e5, 1e8, 3e20}) {
    for (double p : {1e-9, 2e-7, 1e-6, 1e-4, 0.001, 0.0123, 0.025, 0.05, 0.1, 0.25, 0.4, 0.4999,
                     0.49999, 0.0}) {
      cases.emplace_back(n, p);
    }
  }
  std::uint32_t seed = 12345;  // a fixed sweep of df 1 to 10^7 and p 10^-8 to 0.5
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int i = 0; i < 3000; ++i) {
    cases.emplace_back(stats::RoundDf(std::pow(10.0, 7 * next())), 0.5 * std::pow(1e-8, next()));
  }
  long plain_evaluations = 0, guided_evaluations = 0;
  for (const auto& [n, p] : cases) {
    const float pa = static_cast<float>(p);
    const stats::TSearchResult plain = SearchT(pa, n, TailForm::kFast, false, nullptr);
    const stats::TSearchResult guided = SearchT(pa, n, TailForm::kFast, true, nullptr);
    EXPECT_EQ(guided.t, plain.t) << "df " << n << " p " << p;
    EXPECT_EQ(guided.steps, plain.steps) << "df " << n << " p " << p;
    plain_evaluations += plain.evaluations;
    guided_evaluations += guided.evaluations;
  }
  std::printf("guided search: %zu searches, %.1f evaluations each instead of %.1f\n", cases.size(),
              double(guided_evaluations) / cases.size(), double(plain_evaluations) / cases.size());
  EXPECT_LT(guided_evaluations * 3, plain_evaluations);
}

TEST(TailAgreement, TailMatchesBoostStudentsT) {
  for (double n : kDfs) {
    for (double p : kPs) {
      const float t = static_cast<float>(ReferenceQuantile(p, n));
      const float reference = static_cast<float>(ReferenceTail(t, n));
      stats::NullReporter quiet;
      const float ours = stats::TailProbability(t, static_cast<float>(n), quiet).value();
      // Where the double series cancels (tiny p at large df) the series is the definition no
      // longer; compare the fast tail there, which is exact.
      EXPECT_LE(UlpsApart(ours, reference), 1) << "df " << n << " p " << p;
      EXPECT_EQ(stats::TailProbability(-t, static_cast<float>(n), quiet).value(), -ours);
    }
  }
}

TEST(TailAgreement, TFromPMatchesBoostQuantile) {
  for (double n : kDfs) {
    for (double p : kPs) {
      stats::NullReporter quiet;
      const float t = stats::TFromP(static_cast<float>(p), static_cast<float>(n), quiet).value();
      const double pa = static_cast<float>(p);
      const double ratio = ReferenceTail(t, n) / pa;
      const double wanted = ReferenceQuantile(pa, n);
      if (wanted > stats::kHighestT || wanted < stats::kLowestT) {  // out of the search's reach
        const float bound = wanted > 1 ? stats::kHighestT : stats::kLowestT;
        EXPECT_NEAR(t, bound, bound * 1e-6) << "df " << n << " p " << p;
        continue;
      }
      EXPECT_GT(ratio, 0.99999 - 1e-7) << "df " << n << " p " << p;
      EXPECT_LT(ratio, 1.00001 + 1e-7) << "df " << n << " p " << p;
    }
  }
}

}  // namespace
