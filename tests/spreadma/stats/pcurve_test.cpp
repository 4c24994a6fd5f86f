// p-curve: the right-skew and the 33 %-power tests, full and half.
#include "spreadma/stats/pcurve.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <vector>

#include "study_table.h"

namespace {

using stats_test::Study;
using stats_test::TableOf;

// The t of a one-tailed p at df, as the table holds it.
float TOf(double p, double df) {
  return static_cast<float>(
      boost::math::quantile(boost::math::complement(boost::math::students_t(df), p)));
}

// Three significant studies with two-tailed p .01, .02, .04 (N 30, 40, 50), and three that do
// not enter: a negative t, p = .06 two-tailed, and one without p.
std::vector<Study> Studies() {
  return {{.4f, 30, TOf(.005, 28), .005f}, {.3f, 40, TOf(.01, 38), .01f},
          {.2f, 50, TOf(.02, 48), .02f},   {-.3f, 40, -TOf(.01, 38), -.01f},
          {.1f, 60, TOf(.03, 58), .03f},   {.3f, 40, 2.5f, spreadma::BlankValue}};
}

// Right skew, full: pp = .01/.05, .02/.05, .04/.05 = .2, .4, .8;
//   Φ⁻¹: -.8416212, -.2533471, .8416212; Z = -.2533471/√3 = -.1462700; p = Φ(Z) = .4418541
// half (p < .025): pp = .4, .8; Z = (-.2533471 + .8416212)/√2 = .4159726; p = .6612850
TEST(PCurve, RightSkewByHand) {
  const stats::PCurve c = stats::ComputePCurve(TableOf(Studies()));
  ASSERT_EQ(c.right_full.cannot, "");
  EXPECT_EQ(c.right_full.k, 3);
  EXPECT_NEAR(c.right_full.z, -.1462700, 2e-7);
  EXPECT_NEAR(c.right_full.p, .4418541, 2e-7);
  ASSERT_EQ(c.right_half.cannot, "");
  EXPECT_EQ(c.right_half.k, 2);
  EXPECT_NEAR(c.right_half.z, .4159726, 2e-7);
  EXPECT_NEAR(c.right_half.p, .6612850, 2e-7);
}

// The noncentrality gives 33 % power at the two-tailed .05 critical t.
TEST(PCurve, NoncentralityOfThirdPower) {
  for (const double df : {1.0, 5.0, 28.0, 200.0, 5000.0}) {
    const double lambda = stats::NoncentralityOfThirdPower(df);
    const double c = boost::math::quantile(boost::math::students_t(df), 0.975);
    EXPECT_NEAR(
        boost::math::cdf(boost::math::complement(boost::math::non_central_t(df, lambda), c)),
        1.0 / 3, 1e-12)
        << df;
  }
}

// Flat against 33 % power, worked in the test: u = 3 (F(t) - 2/3) and, for the half,
// u = (F(t) - F(h))/(1 - F(h)) with h the .025 two-tailed critical t; Z = ΣΦ⁻¹(u)/√k.
TEST(PCurve, FlatAgainstThirdPower) {
  const std::vector<Study> studies = Studies();
  double full = 0, half = 0;
  for (int i = 0; i < 3; ++i) {
    const double df = studies[i].n - 2;
    const boost::math::non_central_t nct(df, stats::NoncentralityOfThirdPower(df));
    const double f = boost::math::cdf(nct, studies[i].t);
    full += boost::math::quantile(boost::math::normal(), 3 * (f - 2.0 / 3));
    if (i < 2) {
      const double fh =
          boost::math::cdf(nct, boost::math::quantile(boost::math::students_t(df), 1 - .0125));
      half += boost::math::quantile(boost::math::normal(), (f - fh) / (1 - fh));
    }
  }
  const stats::PCurve c = stats::ComputePCurve(TableOf(studies));
  ASSERT_EQ(c.flat_full.cannot, "");
  EXPECT_EQ(c.flat_full.k, 3);
  EXPECT_NEAR(c.flat_full.z, full / std::sqrt(3.0), 1e-9);
  EXPECT_NEAR(c.flat_full.p, 0.5 * std::erfc(-full / std::sqrt(6.0)), 1e-9);
  EXPECT_EQ(c.flat_half.k, 2);
  EXPECT_NEAR(c.flat_half.z, half / std::sqrt(2.0), 1e-9);
}

// A study far beyond 33 % power: 1 - u is its own tiny upper tail, clamped at 1e-16, so Φ⁻¹
// gives -(-8.2220822) = 8.2220822 and no infinity.
TEST(PCurve, ExtremeStudiesStayFinite) {
  const stats::PCurve c = stats::ComputePCurve(TableOf({{.9f, 400, 40, 1e-30f}}));
  ASSERT_EQ(c.flat_full.cannot, "");
  EXPECT_NEAR(c.flat_full.z, 8.2220822, 1e-6);
  EXPECT_NEAR(c.right_full.z, -8.2220822, 1e-6);
  EXPECT_TRUE(std::isfinite(c.flat_half.z));
}

TEST(PCurve, NoSignificantStudy) {
  const stats::PCurve c = stats::ComputePCurve(TableOf({{.1f, 60, TOf(.03, 58), .03f}}));
  for (const auto* t : {&c.right_full, &c.right_half, &c.flat_full, &c.flat_half}) {
    EXPECT_EQ(t->cannot, "no study with a positive t and p below .05");
  }
  const stats::PCurve only_full = stats::ComputePCurve(TableOf({{.2f, 50, TOf(.02, 48), .02f}}));
  EXPECT_EQ(only_full.right_full.cannot, "");
  EXPECT_EQ(only_full.right_half.cannot, "no study with p below .025");
  EXPECT_EQ(only_full.flat_half.cannot, "no study with p below .025");
}

}  // namespace
