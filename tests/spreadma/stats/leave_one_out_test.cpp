// Leave-one-out by running sums, against hand figures and against pooling each subset anew.
#include "spreadma/stats/leave_one_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "study_table.h"

namespace {

using stats_test::EffectsOf;
using stats_test::kThree;

// Three studies (z .3095196 w 25, .5493061 w 50, .1003353 w 100):
//   without study 1: z_FE = (27.465307 + 10.033535)/150 = .2499256; Q = 50(.2993805)² +
//     100(.1495903)² = 6.7191592, df 1; C = 150 - 12500/150 = 66.666667;
//     τ² = 5.7191592/66.666667 = .0857874; I² = 5.7191592/6.7191592 = 85.1172 %;
//     random r = .3037850, CI -.1250986 .. .6370100
//   without study 2: z_FE = (7.737990 + 10.033535)/125 = .1421722; Q = 25(.1673474)² +
//     100(.0418369)² = .8751611 < 1: τ² = 0, I² = 0; r = tanh .1421722 = .1412220,
//     se 1/√125: CI tanh(.1421722 ∓ .1753045) = -.0331202 .. .3072236
//   without study 3: Q = .9582930, τ² = 0, r = .4376960
//   the pooled r of all three is .2983013: study 2 moves it most, by -.1570793
TEST(LeaveOneOut, ThreeStudiesByHand) {
  const stats::LeaveOneOut l = stats::LeaveEachOut(EffectsOf(kThree));
  ASSERT_EQ(l.cannot, "");
  ASSERT_EQ(l.rows.size(), 3u);
  EXPECT_NEAR(l.rows[0].q, 6.7191592, 2e-6);
  EXPECT_NEAR(l.rows[0].tau2, .0857874, 2e-7);
  EXPECT_NEAR(l.rows[0].i2, 85.1172, 2e-4);
  EXPECT_NEAR(l.rows[0].random.r, .3037850, 2e-7);
  EXPECT_NEAR(l.rows[0].random.lower, -.1250986, 2e-7);
  EXPECT_NEAR(l.rows[0].random.upper, .6370100, 2e-7);
  EXPECT_NEAR(l.rows[1].q, .8751611, 2e-6);
  EXPECT_EQ(l.rows[1].tau2, 0);
  EXPECT_EQ(l.rows[1].i2, 0);
  EXPECT_NEAR(l.rows[1].random.r, .1412220, 2e-7);
  EXPECT_NEAR(l.rows[1].random.lower, -.0331202, 2e-7);
  EXPECT_NEAR(l.rows[1].random.upper, .3072236, 2e-7);
  EXPECT_NEAR(l.rows[2].q, .9582930, 2e-6);
  EXPECT_NEAR(l.rows[2].random.r, .4376960, 2e-7);
  EXPECT_EQ(l.most, 1u);
  EXPECT_EQ(l.rows[l.most].row, 2);
  EXPECT_NEAR(l.change, -.1570793, 2e-7);
}

// Each row against the DerSimonian-Laird fit of the other studies made anew.
void ExpectAsRefitted(const stats::StudyEffects& e) {
  const stats::LeaveOneOut l = stats::LeaveEachOut(e);
  ASSERT_EQ(l.cannot, "");
  const std::size_t k = e.studies.size(), step = k > 200 ? k / 97 : 1;
  for (std::size_t i = 0; i < k; i += step) {
    std::vector<double> z, w;
    for (std::size_t j = 0; j < k; ++j) {
      if (j != i) z.push_back(e.studies[j].z), w.push_back(e.studies[j].w);
    }
    const stats::ModelFit fit = stats::FitDerSimonianLaird(z, w);
    const double df = static_cast<double>(k) - 2;
    EXPECT_NEAR(l.rows[i].random.z, fit.mu, 1e-11 * (1 + std::fabs(fit.mu))) << i;
    EXPECT_NEAR(l.rows[i].random.se, fit.se, 1e-11 * fit.se) << i;
    EXPECT_NEAR(l.rows[i].tau2, fit.tau2, 1e-11 * (1e-6 + fit.tau2)) << i;
    EXPECT_NEAR(l.rows[i].q, fit.q, 1e-9 * (1 + fit.q)) << i;
    EXPECT_NEAR(l.rows[i].i2, fit.q > df ? 100 * (fit.q - df) / fit.q : 0, 1e-8) << i;
  }
}

TEST(LeaveOneOut, AgreesWithRefittingEachSubset) {
  std::mt19937 random(3);
  std::normal_distribution<double> effect(0.25, 0.2);
  std::uniform_int_distribution<int> size(5, 400);
  for (const int k : {3, 5, 10, 50, 5000}) {
    std::vector<stats_test::Study> studies;
    for (int i = 0; i < k; ++i) {
      studies.push_back(
          {static_cast<float>(std::tanh(effect(random))), static_cast<float>(size(random))});
    }
    ExpectAsRefitted(EffectsOf(studies));
  }
}

// One huge study among small ones: leaving it out moves τ² far from its value for all, out of
// the power sums' reach, and that row is summed directly.
TEST(LeaveOneOut, OneHugeStudyAmongSmallOnes) {
  std::vector<stats_test::Study> studies = {{.6f, 1000000}};
  for (int i = 0; i < 20; ++i) studies.push_back({i % 2 ? .1f : -.05f, 20.0f + i});
  const stats::StudyEffects e = EffectsOf(studies);
  ExpectAsRefitted(e);
  const stats::LeaveOneOut l = stats::LeaveEachOut(e);
  EXPECT_EQ(l.most, 0u);
}

TEST(LeaveOneOut, CannotBeComputed) {
  EXPECT_EQ(stats::LeaveEachOut(EffectsOf({{.3f, 20}, {.4f, 30}})).cannot,
            "fewer than 3 studies with r and N over 3");
}

}  // namespace
