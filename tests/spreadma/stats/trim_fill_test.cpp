// Trim-and-fill (estimator L0) filling on the left and on the right, worked out by hand.
#include "spreadma/stats/trim_fill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "study_table.h"

namespace {

using stats_test::EffectsOf;
using stats_test::kFive;
using stats_test::kThree;

// Three studies, fixed effect. The weighted regression of z on se has the slope of Egger's
// intercept, 3.3728509 > 0: the studies are missing on the left.
//   sorted z: .1003353 (w 100), .3095196 (w 25), .5493061 (w 50); k = 3, k(k+1) = 12, 2k-1 = 5
//   round 1: b = .2584962 (all); z - b = -.1581609, .0510234, .2908099; ranks of |z - b| 2, 1, 3;
//            positive ranks 1 + 3 = 4; L0 = (16 - 12)/5 = .8 -> k0 = 1
//   round 2: b = (10.03353 + 7.73799)/125 = .1421722 (two smallest); z - b = -.0418369,
//            .1673474, .4071339: ranks 1, 2, 3, positive 2 + 3 = 5; L0 = 8/5 = 1.6 -> 2
//   round 3: b = .1003353 (the smallest); z - b = 0, .2091843, .4489708: positive 2 + 3 = 5;
//            L0 = 1.6 -> 2 = k0: stop after 3 rounds
//   fill: 2b - .5493061 = -.3486354 (w 50), 2b - .3095196 = -.1088489 (w 25); the five are
//         symmetric about b, so z = .1003353, r = .1; se = 1/√250 = .0632456;
//         CI tanh(.1003353 ∓ 1.959964 × .0632456) = -.0236193 .. .2206073
// DerSimonian-Laird: the same rounds (the fits of one and of all three studies are the same, and
//   for the two smallest τ² = 0: Q = .875 < 1); fill: Q = 25(.2091843²)2 + 50(.4489708²)2 =
//   22.345380, C = 250 - 16250/250 = 185, τ² = (22.345380 - 4)/185 = .0991642; z = .1003353,
//   se = .1574938: CI tanh(.1003353 ∓ .3086821) = -.2053836 .. .3876382
TEST(TrimFill, FillsOnTheLeft) {
  const stats::TrimFill fe = stats::TrimAndFill(EffectsOf(kThree), stats::PoolModel::kFixed);
  ASSERT_EQ(fe.cannot, "");
  EXPECT_FALSE(fe.right);
  EXPECT_EQ(fe.k0, 2);
  EXPECT_EQ(fe.iterations, 3);
  EXPECT_NEAR(fe.filled.z, .1003353, 2e-7);
  EXPECT_NEAR(fe.filled.se, .0632456, 2e-7);
  EXPECT_NEAR(fe.filled.lower, -.0236193, 2e-7);
  EXPECT_NEAR(fe.filled.upper, .2206073, 2e-7);
  const stats::TrimFill dl =
      stats::TrimAndFill(EffectsOf(kThree), stats::PoolModel::kDerSimonianLaird);
  ASSERT_EQ(dl.cannot, "");
  EXPECT_FALSE(dl.right);
  EXPECT_EQ(dl.k0, 2);
  EXPECT_NEAR(dl.filled.se, .1574938, 2e-7);
  EXPECT_NEAR(dl.filled.lower, -.2053836, 2e-7);
  EXPECT_NEAR(dl.filled.upper, .3876382, 2e-7);
}

// Five studies, fixed effect: Egger's intercept (the slope of z on se) is -1.1932987 < 0, so
// the studies are missing on the right; z is negated:
//   sorted: -.4236489 (20), -.3654437 (100), -.2027326 (10), -.1003353 (40), .1003353 (30);
//   k(k+1) = 30, 2k - 1 = 9
//   round 1: b = -.2402402; z - b = -.1834088, -.1252036, .0375076, .1399048, .3405755:
//            ranks 4, 2, 1, 3, 5; positive 1 + 3 + 5 = 9; L0 = (36 - 30)/9 = .67 -> 1
//   round 2: b = -.3003417 (four smallest); z - b = -.1233072, -.0651020, .0976092, .2000064,
//            .4006771: ranks 3, 1, 2, 4, 5; positive 2 + 4 + 5 = 11; L0 = 14/9 = 1.56 -> 2
//   round 3: b = -47.044678/130 = -.3618821; z - b = -.0617668, -.0035616, .1591496, .2615468,
//            .4622175: ranks 2, 1, 3, 4, 5; positive 12; L0 = 18/9 = 2: stop after 3 rounds
//   fill: 2b - .1003353 = -.8240996 (30), 2b + .1003353 = -.6234289 (40); Σw = 270,
//         Σwz = -97.708180, z = -.3618821 (again b), negated back .3618821: r = .3468708;
//         se = 1/√270 = .0608581; CI .2379524 .. .4471735
TEST(TrimFill, FillsOnTheRight) {
  const stats::TrimFill fe = stats::TrimAndFill(EffectsOf(kFive), stats::PoolModel::kFixed);
  ASSERT_EQ(fe.cannot, "");
  EXPECT_TRUE(fe.right);
  EXPECT_EQ(fe.k0, 2);
  EXPECT_EQ(fe.iterations, 3);
  EXPECT_NEAR(fe.filled.z, .3618821, 2e-7);
  EXPECT_NEAR(fe.filled.r, .3468708, 2e-7);
  EXPECT_NEAR(fe.filled.se, .0608581, 2e-7);
  EXPECT_NEAR(fe.filled.lower, .2379524, 2e-7);
  EXPECT_NEAR(fe.filled.upper, .4471735, 2e-7);
  // DerSimonian-Laird (τ² = .0186454): round 1 gives L0 < .5, nothing is filled, and the
  // result is the random-effects r of the five.
  const stats::StudyEffects five = EffectsOf(kFive);
  const stats::TrimFill dl = stats::TrimAndFill(five, stats::PoolModel::kDerSimonianLaird);
  ASSERT_EQ(dl.cannot, "");
  EXPECT_TRUE(dl.right);
  EXPECT_EQ(dl.k0, 0);
  EXPECT_EQ(dl.iterations, 1);
  EXPECT_NEAR(dl.filled.r, five.random.r, 1e-12);
  EXPECT_NEAR(dl.filled.lower, five.random.lower, 1e-12);
}

TEST(TrimFill, CannotBeComputed) {
  for (const auto model : {stats::PoolModel::kFixed, stats::PoolModel::kDerSimonianLaird}) {
    EXPECT_EQ(stats::TrimAndFill(EffectsOf({{.3f, 20}, {.4f, 30}}), model).cannot,
              "fewer than 3 studies with r and N over 3");
    EXPECT_EQ(stats::TrimAndFill(EffectsOf({{.3f, 20}, {.4f, 20}, {.1f, 20}}), model).cannot,
              "all studies have the same N, so no side can be chosen");
  }
}

// All studies equal: the regression is flat (the left side), nothing is filled.
TEST(TrimFill, EqualStudiesFillNothing) {
  const stats::TrimFill t =
      stats::TrimAndFill(EffectsOf({{.3f, 20}, {.3f, 30}, {.3f, 40}}), stats::PoolModel::kFixed);
  ASSERT_EQ(t.cannot, "");
  EXPECT_EQ(t.k0, 0);
  EXPECT_NEAR(t.filled.r, .3, 1e-7);
}

}  // namespace
