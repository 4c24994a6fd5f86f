// Egger's regression test and Begg and Mazumdar's rank correlation, against figures worked out
// by hand and against Kendall's statistic counted pair by pair in the test.
#include "spreadma/stats/bias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "study_table.h"

namespace {

using stats_test::EffectsOf;
using stats_test::kFive;
using stats_test::kThree;

// Three studies (z = atanh r of the floats .3, .5, .1; weights 25, 50, 100):
//   x = 1/se = √w = 5, 7.0710678, 10; y = z/se = 1.5475981, 3.8841810, 1.0033535
//   x̄ = 7.3570226, ȳ = 2.1450442, Sxx = 12.6226552, Sxy = -2.1065832
//   slope = Sxy/Sxx = -.1668891, intercept = ȳ - slope x̄ = 3.3728509
//   RSS = 4.3334306 over df 1; SE = √(RSS (1/3 + x̄²/Sxx)) = 4.4750610
//   t = 3.3728509 / 4.4750610 = .7536994; p = 2 P(T1 > .7537) = 1 - (2/π) atan(.7537) = .5888299
TEST(Egger, ThreeStudiesByHand) {
  const stats::EggerTest e = stats::Egger(EffectsOf(kThree));
  ASSERT_EQ(e.cannot, "");
  EXPECT_NEAR(e.coefficient, 3.3728509, 2e-7);
  EXPECT_NEAR(e.se, 4.4750610, 2e-7);
  EXPECT_NEAR(e.t, .7536994, 2e-7);
  EXPECT_EQ(e.df, 1);
  EXPECT_NEAR(e.p, 1 - 2 / M_PI * std::atan(e.t), 1e-12);  // Student's t at 1 df is Cauchy
  EXPECT_NEAR(e.p, .5888299, 2e-7);
}

// The same regression written the other way: z_i on se_i weighted by w_i gives the intercept
// above as its slope. Checked in the test by weighted least squares for the five studies.
TEST(Egger, AgreesWithTheWeightedRegressionOfZOnSe) {
  const stats::StudyEffects fx = EffectsOf(kFive);
  double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const stats::StudyEffect& s : fx.studies) {
    sw += s.w, sx += s.w * s.se, sy += s.w * s.z;
    sxx += s.w * s.se * s.se, sxy += s.w * s.se * s.z;
  }
  const double slope = (sw * sxy - sx * sy) / (sw * sxx - sx * sx);
  const stats::EggerTest e = stats::Egger(fx);
  ASSERT_EQ(e.cannot, "");
  EXPECT_NEAR(e.coefficient, slope, 1e-10);
  EXPECT_NEAR(e.coefficient, -1.1932987, 2e-7);
  EXPECT_NEAR(e.p, .5258279, 2e-7);
  EXPECT_EQ(e.df, 3);
}

TEST(Egger, CannotBeComputed) {
  const struct {
    std::vector<stats_test::Study> studies;
    const char* why;
  } cases[] = {
      {{}, "fewer than 3 studies with r and N over 3"},
      {{{.3f, 20}, {.4f, 30}}, "fewer than 3 studies with r and N over 3"},
      {{{.3f, 20}, {.4f, 20}, {.1f, 20}}, "all studies have the same N"},
      {{{.3f, 20}, {.3f, 30}, {.3f, 40}}, "the studies lie on one line"},
  };
  for (const auto& c : cases) EXPECT_EQ(stats::Egger(EffectsOf(c.studies)).cannot, c.why);
}

// Kendall's S, the tie sums and the tie-corrected variance, pair by pair.
stats::KendallCount BruteKendall(const std::vector<double>& x, const std::vector<double>& y) {
  stats::KendallCount c;
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const double sx = (x[i] > x[j]) - (x[i] < x[j]), sy = (y[i] > y[j]) - (y[i] < y[j]);
      c.s += sx * sy;
      c.x_ties += sx == 0;
      c.y_ties += sy == 0;
    }
  }
  auto groups = [](std::vector<double> v, auto f) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (std::size_t i = 0; i < v.size();) {
      std::size_t j = i;
      while (j < v.size() && v[j] == v[i]) ++j;
      sum += f(static_cast<double>(j - i));
      i = j;
    }
    return sum;
  };
  const double nn = static_cast<double>(n);
  auto a = [](double t) { return t * (t - 1) * (2 * t + 5); };
  auto b = [](double t) { return t * (t - 1) * (t - 2); };
  auto d = [](double t) { return t * (t - 1); };
  c.var_s = (nn * (nn - 1) * (2 * nn + 5) - groups(x, a) - groups(y, a)) / 18 +
            groups(x, b) * groups(y, b) / (9 * nn * (nn - 1) * (nn - 2)) +
            groups(x, d) * groups(y, d) / (2 * nn * (nn - 1));
  return c;
}

TEST(Kendall, MergeCountAgreesWithPairByPair) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int n = 3 + round * 3;
    std::uniform_int_distribution<int> few(0, round % 2 ? 4 : 1000);  // many ties, or few
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) x[i] = few(random), y[i] = few(random);
    const stats::KendallCount fast = stats::KendallS(x, y), slow = BruteKendall(x, y);
    EXPECT_EQ(fast.s, slow.s) << n;
    EXPECT_EQ(fast.x_ties, slow.x_ties) << n;
    EXPECT_EQ(fast.y_ties, slow.y_ties) << n;
    EXPECT_NEAR(fast.var_s, slow.var_s, 1e-9 * slow.var_s) << n;
  }
}

// P(S >= s) against all n! orders counted in the test, n up to 7.
TEST(Kendall, ExactTailAgreesWithEveryPermutation) {
  for (int n = 2; n <= 7; ++n) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> count_of_s(n * (n - 1) + 1, 0);  // index S + n(n-1)/2
    int total = 0;
    do {
      int s = 0;
      for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) s += order[i] < order[j] ? 1 : -1;
      ++count_of_s[s + n * (n - 1) / 2];
      ++total;
    } while (std::next_permutation(order.begin(), order.end()));
    const int pairs = n * (n - 1) / 2;
    for (int s = -pairs; s <= pairs; ++s) {
      int at_least = 0;
      for (int t = s; t <= pairs; ++t) at_least += count_of_s[t + pairs];
      EXPECT_NEAR(stats::KendallExactUpperTail(n, s), double(at_least) / total, 1e-14)
          << n << " " << s;
    }
  }
}

// Three studies: the deviates (z - z_FE)/√(v - 1/Σw), z_FE = .2584962, 1/Σw = 1/175:
//   (.3095196 - .2584962)/√(.04 - .0057143) = .2755580, 2.4330907, -2.4159467
//   against v = .04, .02, .01: pairs (1,2): v down, deviate up: -1; (1,3): down, down: +1;
//   (2,3): down, down: +1; S = 1, τ = 1/3; no ties: exact P(S >= 1) = 3/6, p = min(1, 1) = 1
// Five studies: S = -2, τ = -.2; P(S >= 2) = 49/120, p = 98/120 = .8166667.
TEST(Begg, ThreeAndFiveStudiesByHand) {
  const stats::BeggTest three = stats::BeggMazumdar(EffectsOf(kThree));
  ASSERT_EQ(three.cannot, "");
  EXPECT_EQ(three.s, 1);
  EXPECT_NEAR(three.tau, 1.0 / 3, 1e-12);
  EXPECT_TRUE(three.exact);
  EXPECT_DOUBLE_EQ(three.p, 1);
  const stats::BeggTest five = stats::BeggMazumdar(EffectsOf(kFive));
  EXPECT_EQ(five.s, -2);
  EXPECT_NEAR(five.tau, -.2, 1e-12);
  EXPECT_NEAR(five.p, 98.0 / 120, 1e-12);
}

// Ties in N: τ-b and the normal approximation of S with the tie-corrected variance, worked out
// for four studies with N = 20, 20, 40, 40 and r = .1, .3, .2, .4 (weights 17, 17, 37, 37,
// v = .0588235, .0588235, .0270270, .0270270; z_FE = .2492367):
//   deviates -.8030016, .1366020, -.5729762, 1.0843633
//   pairs (1,2) and (3,4) tie in v; (1,3): v down, deviate up: -1; (1,4): -1; (2,3): v down,
//   deviate down: +1; (2,4): -1; S = -2; τ-b = -2/√(6 (6 - 2)) = -.4082483
//   var S = (4·3·13 - 2·(2·1·9))/18 + 0·0/(9·4·3·2) + 4·0/(2·4·3) = 120/18 = 6.6666667
//   z = 2/√6.6666667 = .7745967, p = 2 (1 - Φ(.7745967)) = .4385780
TEST(Begg, TiesUseTheNormalApproximation) {
  const stats::BeggTest b =
      stats::BeggMazumdar(EffectsOf({{.1f, 20}, {.3f, 20}, {.2f, 40}, {.4f, 40}}));
  ASSERT_EQ(b.cannot, "");
  EXPECT_FALSE(b.exact);
  EXPECT_NEAR(b.tau, -.4082483, 2e-7);
  EXPECT_EQ(b.s, -2);
  EXPECT_NEAR(b.p, std::erfc(.7745967 / std::sqrt(2.0)), 2e-7);
  EXPECT_NEAR(b.p, .4385780, 2e-7);
}

TEST(Begg, CannotBeComputed) {
  EXPECT_EQ(stats::BeggMazumdar(EffectsOf({{.3f, 20}, {.4f, 30}})).cannot,
            "fewer than 3 studies with r and N over 3");
  EXPECT_EQ(stats::BeggMazumdar(EffectsOf({{.3f, 20}, {.4f, 20}, {.1f, 20}})).cannot,
            "all studies have the same N");
}

}  // namespace
