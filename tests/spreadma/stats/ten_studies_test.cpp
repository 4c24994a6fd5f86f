// Every method over ten studies, against figures worked out in the test itself (or, for
// trim-and-fill, round by round below).
#include <gtest/gtest.h>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <vector>

#include "spreadma/stats/bias.h"
#include "spreadma/stats/pcurve.h"
#include "spreadma/stats/reml.h"
#include "spreadma/stats/trim_fill.h"
#include "study_table.h"

namespace {

using stats_test::kTen;

const stats::StudyEffects& Ten() {
  static const stats::StudyEffects e = stats_test::EffectsOf(kTen);
  return e;
}

// Egger: the normal equations of y = z/se on x = 1/se, solved in the test.
TEST(TenStudies, Egger) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& s : Ten().studies) {
    const double x = 1 / s.se, y = s.z / s.se;
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const double det = n * sxx - sx * sx;
  const double b0 = (sxx * sy - sx * sxy) / det, b1 = (n * sxy - sx * sy) / det;
  double rss = 0;
  for (const auto& s : Ten().studies) rss += std::pow(s.z / s.se - b0 - b1 / s.se, 2);
  const double se = std::sqrt(rss / (n - 2) * sxx / det);
  const stats::EggerTest e = stats::Egger(Ten());
  ASSERT_EQ(e.cannot, "");
  EXPECT_NEAR(e.coefficient, b0, 1e-10);
  EXPECT_NEAR(e.se, se, 1e-10);
  EXPECT_EQ(e.df, 8);
  EXPECT_NEAR(
      e.p,
      2 * boost::math::cdf(boost::math::complement(boost::math::students_t(8), std::fabs(b0 / se))),
      1e-12);
  EXPECT_NEAR(e.coefficient, 1.7006084, 2e-7);
}

// Begg: S counted pair by pair, the exact tail from the generating function of the inversions,
// Π_{m=1..10} (1 + q + ... + q^(m-1)), multiplied out in the test.
TEST(TenStudies, Begg) {
  const auto& s = Ten().studies;
  double sw = 0;
  for (const auto& x : s) sw += x.w;
  std::vector<double> dev, var;
  for (const auto& x : s) {
    dev.push_back((x.z - Ten().fixed.z) / std::sqrt(1 / x.w - 1 / sw));
    var.push_back(1 / x.w);
  }
  int S = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      S += ((dev[i] - dev[j]) * (var[i] - var[j]) > 0) ? 1 : -1;  // no ties here
    }
  }
  std::vector<double> count = {1};
  for (int m = 2; m <= 10; ++m) {
    std::vector<double> next(count.size() + m - 1, 0);
    for (std::size_t d = 0; d < count.size(); ++d) {
      for (int j = 0; j < m; ++j) next[d + j] += count[d];
    }
    count = next;
  }
  double at_least = 0, all = 0;  // S = 45 - 2 D
  for (std::size_t d = 0; d < count.size(); ++d) {
    all += count[d];
    if (45 - 2 * static_cast<int>(d) >= std::abs(S)) at_least += count[d];
  }
  const stats::BeggTest b = stats::BeggMazumdar(Ten());
  ASSERT_EQ(b.cannot, "");
  EXPECT_EQ(b.s, S);
  EXPECT_EQ(S, 43);
  EXPECT_NEAR(b.tau, S / 45.0, 1e-12);
  EXPECT_TRUE(b.exact);
  // S = 43: one discordant pair; 1 order has none and 9 have one, so p = 2 × 10 / 10!
  EXPECT_NEAR(b.p, 2 * at_least / all, 1e-15);
  EXPECT_NEAR(b.p, 20 / 3628800.0, 1e-15);
}

// Trim-and-fill, fixed effect. Egger's intercept 1.7006 > 0: missing on the left.
//   sorted z (w): .0500417 (147), .1003353 (897), .1511404 (397), .2027326 (77), .2554128 (57),
//     .3095196 (42), .4000596 (27), .4847003 (17), .5763397 (15), .7089214 (9)
//   k(k+1) = 110, 2k - 1 = 19
//   round 1: b = .1392257 (all); z - b: -.0891840, -.0388904, .0119147, .0635068, .1161871,
//     .1702939, .2608339, .3454745, .4371140, .5696956: ranks 4, 2, 1, 3, 5, ..., 10;
//     positive 1 + 3 + 5 + 6 + 7 + 8 + 9 + 10 = 49; L0 = (196 - 110)/19 = 4.53 -> 5
//   round 2: b = .1190658 (five smallest); z - b: -.0690241, -.0187305, .0320746, .0836668, ...:
//     ranks 3, 1, 2, 4, 5, ..., 10; positive 51; L0 = 94/19 = 4.95 -> 5: stop after 2 rounds
//   fill: 2b - z of the five largest: -.0713880 (42), -.1619280 (27), -.2465687 (17),
//     -.3382081 (15), -.4707898 (9); Σw = 1795, z = 213.723111/1795 = .1190658 (b again),
//     se = 1/√1795 = .0236030: r = .1185063, CI .0726763 .. .1638369
TEST(TenStudies, TrimAndFill) {
  const stats::TrimFill t = stats::TrimAndFill(Ten(), stats::PoolModel::kFixed);
  ASSERT_EQ(t.cannot, "");
  EXPECT_FALSE(t.right);
  EXPECT_EQ(t.k0, 5);
  EXPECT_EQ(t.iterations, 2);
  EXPECT_NEAR(t.filled.z, .1190658, 2e-7);
  EXPECT_NEAR(t.filled.se, .0236030, 2e-7);
  EXPECT_NEAR(t.filled.r, .1185063, 2e-7);
  EXPECT_NEAR(t.filled.lower, .0726763, 2e-7);
  EXPECT_NEAR(t.filled.upper, .1638369, 2e-7);
}

// REML: the estimating equation Σw²(z - μ)² = Σw - Σw²/Σw holds at the estimate.
TEST(TenStudies, Reml) {
  const stats::RemlResult r = stats::Reml(Ten());
  ASSERT_EQ(r.cannot, "");
  double sw = 0, sw2 = 0, swz = 0;
  for (const auto& s : Ten().studies) {
    const double w = 1 / (1 / s.w + r.tau2);
    sw += w, sw2 += w * w, swz += w * s.z;
  }
  double ss = 0, kh = 0;
  for (const auto& s : Ten().studies) {
    const double w = 1 / (1 / s.w + r.tau2);
    ss += w * w * std::pow(s.z - swz / sw, 2);
    kh += w * std::pow(s.z - swz / sw, 2);
  }
  EXPECT_NEAR(ss, sw - sw2 / sw, 1e-7 * sw);
  EXPECT_NEAR(r.z, swz / sw, 1e-12);
  EXPECT_NEAR(r.se, std::sqrt(kh / (9 * sw)), 1e-12);
  EXPECT_NEAR(r.tau2, .0038690, 2e-7);
}

// p-curve over the seven studies with two-tailed p below .05 (two of them below .025), each
// test worked in the test with Boost's distributions.
TEST(TenStudies, PCurve) {
  const boost::math::normal phi;
  double right_full = 0, right_half = 0, flat_full = 0, flat_half = 0;
  int full = 0, half = 0;
  for (const auto& s : kTen) {
    const double p = 2.0 * s.p, df = s.n - 2;
    if (!(s.t > 0 && p < .05)) continue;
    ++full;
    const double lambda = stats::NoncentralityOfThirdPower(df);
    const boost::math::non_central_t nct(df, lambda);
    const double f = boost::math::cdf(nct, s.t);
    right_full += boost::math::quantile(phi, p / .05);
    flat_full += boost::math::quantile(phi, 3 * (f - 2.0 / 3));
    if (p < .025) {
      ++half;
      const double h = boost::math::quantile(boost::math::students_t(df), 1 - .0125);
      const double fh = boost::math::cdf(nct, h);
      right_half += boost::math::quantile(phi, p / .025);
      flat_half += boost::math::quantile(phi, (f - fh) / (1 - fh));
    }
  }
  ASSERT_EQ(full, 7);
  ASSERT_EQ(half, 2);
  const stats::PCurve c = stats::ComputePCurve(stats_test::TableOf(kTen));
  EXPECT_NEAR(c.right_full.z, right_full / std::sqrt(7.0), 1e-9);
  EXPECT_NEAR(c.right_half.z, right_half / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(c.flat_full.z, flat_full / std::sqrt(7.0), 1e-8);
  EXPECT_NEAR(c.flat_half.z, flat_half / std::sqrt(2.0), 1e-8);
  EXPECT_NEAR(c.right_full.p, boost::math::cdf(phi, right_full / std::sqrt(7.0)), 1e-9);
}

}  // namespace
