// REML τ² by Fisher scoring and the Knapp-Hartung interval.
#include "spreadma/stats/reml.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

#include "study_table.h"

namespace {

using stats_test::EffectsOf;
using stats_test::kFive;
using stats_test::kThree;

// The REML estimating equation at τ²: Σw²(z - μ)² - (Σw - Σw²/Σw), w = 1/(v + τ²), zero at an
// estimate inside (0, ∞) and negative at 0 when the estimate is on the boundary.
double RemlScore(const stats::StudyEffects& e, double tau2) {
  double sw = 0, sw2 = 0, swz = 0;
  for (const auto& s : e.studies) {
    const double w = 1 / (1 / s.w + tau2);
    sw += w, sw2 += w * w, swz += w * s.z;
  }
  double ss = 0;
  for (const auto& s : e.studies) {
    const double w = 1 / (1 / s.w + tau2);
    ss += w * w * (s.z - swz / sw) * (s.z - swz / sw);
  }
  return ss - (sw - sw2 / sw);
}

// The Knapp-Hartung figures at τ², worked in the test: μ = Σwz/Σw, se² = Σw(z - μ)²/((k-1)Σw).
void ExpectKnappHartung(const stats::StudyEffects& e, const stats::RemlResult& r) {
  double sw = 0, swz = 0;
  for (const auto& s : e.studies) sw += 1 / (1 / s.w + r.tau2), swz += s.z / (1 / s.w + r.tau2);
  const double mu = swz / sw;
  double ss = 0;
  for (const auto& s : e.studies) ss += (s.z - mu) * (s.z - mu) / (1 / s.w + r.tau2);
  const int df = static_cast<int>(e.studies.size()) - 1;
  const double se = std::sqrt(ss / (df * sw));
  const double crit = boost::math::quantile(boost::math::students_t(df), 0.975);
  EXPECT_EQ(r.df, df);
  EXPECT_NEAR(r.z, mu, 1e-12);
  EXPECT_NEAR(r.se, se, 1e-12);
  EXPECT_NEAR(r.lower, std::tanh(mu - crit * se), 1e-12);
  EXPECT_NEAR(r.upper, std::tanh(mu + crit * se), 1e-12);
}

// Three studies: the Hedges start is Σ(z - z̄)²/2 - Σv/3 with z̄ = .3197204:
//   (.0001041 + .0527096 + .0481298)/2 - .07/3 = .0504717 - .0233333 = .0271384; scoring then
//   climbs to the root of the estimating equation, τ² = .0417849 (14 steps); there
//   μ = .3061985, se = .1363735, t(.975, 2) = 4.3026527: CI -.2734317 .. .7128557
TEST(Reml, ThreeStudies) {
  const stats::StudyEffects e = EffectsOf(kThree);
  const stats::RemlResult r = stats::Reml(e);
  ASSERT_EQ(r.cannot, "");
  EXPECT_NEAR(r.tau2, .0417849, 2e-7);
  EXPECT_NEAR(RemlScore(e, r.tau2), 0, 1e-8);
  EXPECT_FALSE(r.boundary);
  EXPECT_EQ(r.iterations, 14);
  EXPECT_NEAR(r.lower, -.2734317, 2e-7);
  EXPECT_NEAR(r.upper, .7128557, 2e-7);
  ExpectKnappHartung(e, r);
}

TEST(Reml, FiveStudies) {
  const stats::StudyEffects e = EffectsOf(kFive);
  const stats::RemlResult r = stats::Reml(e);
  ASSERT_EQ(r.cannot, "");
  EXPECT_NEAR(r.tau2, .0211410, 2e-7);
  EXPECT_NEAR(RemlScore(e, r.tau2), 0, 1e-8);
  ExpectKnappHartung(e, r);
}

// Three close studies (r .30, .32, .31, N 50, 60, 70): z = .3095196, .3316471, .3205454,
//   v = 1/47, 1/57, 1/67; z̄ = .3205707, Σ(z - z̄)²/2 = .0001224, Σv/3 = .0179153: the Hedges
//   start is 0; the score there is negative (Q is far below its df), so the step is cut to 0
//   and τ² stays at 0 after one step: the fixed-effect z with the Knapp-Hartung interval.
TEST(Reml, StopsAtTheBoundary) {
  const stats::StudyEffects e = EffectsOf({{.30f, 50}, {.32f, 60}, {.31f, 70}});
  const stats::RemlResult r = stats::Reml(e);
  ASSERT_EQ(r.cannot, "");
  EXPECT_EQ(r.tau2, 0);
  EXPECT_TRUE(r.boundary);
  EXPECT_EQ(r.iterations, 1);
  EXPECT_LT(RemlScore(e, 0), 0);
  EXPECT_NEAR(r.z, e.fixed.z, 1e-15);
  ExpectKnappHartung(e, r);
}

TEST(Reml, CannotBeComputed) {
  EXPECT_EQ(stats::Reml(EffectsOf({{.3f, 20}})).cannot, "fewer than 2 studies with r and N over 3");
  // Equal studies: τ² = 0 and no residual variation for the interval.
  const stats::RemlResult equal = stats::Reml(EffectsOf({{.3f, 20}, {.3f, 30}}));
  EXPECT_EQ(equal.tau2, 0);
  EXPECT_EQ(equal.cannot, "the studies agree exactly, so the interval has no width");
}

}  // namespace
