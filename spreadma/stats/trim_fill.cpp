/*
 * Estimates how many studies a funnel lacks on one side and pools the set again with mirror images
 * added. TrimAndFill takes the side from the sign of RegressionSlope, then SortedStudies turns the
 * data so that the gap is on the left. From there the code trims from the end of the sorted
 * vectors, refits and asks L0 for a new count until the count repeats. Results return to the
 * original sign at the end.
 */
#include "spreadma/stats/trim_fill.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "spreadma/stats/method_text.h"

namespace stats {
namespace {

// The message in TrimAndFill spells this number out, so the two must change together.
constexpr int kMaxRounds = 100;

// Weighted sums of the regression on x with weights a: Σa, Σax, Σax², Σay, Σaxy.
struct Sums {
  double a = 0, ax = 0, axx = 0, ay = 0, axy = 0;
};

Sums SumsOf(std::span<const double> x, std::span<const double> y, std::span<const double> a) {
  Sums s;
  for (std::size_t i = 0; i < x.size(); ++i) {
    s.a += a[i];
    s.ax += a[i] * x[i];
    s.axx += a[i] * x[i] * x[i];
    s.ay += a[i] * y[i];
    s.axy += a[i] * x[i] * y[i];
  }
  return s;
}

// The DerSimonian-Laird τ² of the regression of y on x with weights w:
// max(0, (Q_E - (k - 2)) / tr P), tr P = Σw - tr((X'WX)⁻¹ X'W²X).
double RegressionTau2(std::span<const double> x, std::span<const double> y,
                      std::span<const double> w, double slope, double intercept) {
  // The caller must have fitted the same x and w first: that fit refuses a vanishing determinant,
  // by which the trace is divided here.
  double qe = 0, w2 = 0, w2x = 0, w2xx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double res = y[i] - intercept - slope * x[i];
    qe += w[i] * res * res;
    w2 += w[i] * w[i];
    w2x += w[i] * w[i] * x[i];
    w2xx += w[i] * w[i] * x[i] * x[i];
  }
  const Sums s = SumsOf(x, y, w);
  const double det = s.a * s.axx - s.ax * s.ax;
  // The 2x2 inverse is written out as [axx, -ax; -ax, a] / det, so the trace of its product with
  // X'W²X needs just these three terms.
  const double trace = (s.axx * w2 - 2 * s.ax * w2x + s.a * w2xx) / det;
  const double tr_p = s.a - trace;
  const double excess = qe - (static_cast<double>(x.size()) - 2);
  return excess > 0 && tr_p > 0 ? excess / tr_p : 0.0;
}

// The estimator L0 of the studies missing on the left, for z sorted ascending and centred at b.
int L0(std::span<const double> z, double b) {
  const std::size_t k = z.size();
  std::vector<std::size_t> order(k);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return std::fabs(z[i] - b) < std::fabs(z[j] - b);
  });
  double sr = 0;
  for (std::size_t rank = 0; rank < k; ++rank) {
    // A study exactly at b takes up a rank but adds nothing to the sum.
    if (z[order[rank]] - b > 0) sr += static_cast<double>(rank + 1);
  }
  const double kk = static_cast<double>(k);
  // With k = 5 and distances from b of -1, -2, 3, 4 and 5, the positive ranks sum to 12, so l0 =
  // (48 - 30) / 9 = 2.
  const double l0 = (4 * sr - kk * (kk + 1)) / (2 * kk - 1);
  return std::max(0, static_cast<int>(std::nearbyint(l0)));
}

// The studies sorted by z (ties in table order), z negated first when they miss on the right.
void SortedStudies(const StudyEffects& e, bool negate, std::vector<double>& z,
                   std::vector<double>& w) {
  std::vector<std::size_t> order(e.studies.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const double sign = negate ? -1 : 1;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return sign * e.studies[i].z < sign * e.studies[j].z;
  });
  for (const std::size_t i : order) {
    z.push_back(sign * e.studies[i].z);
    w.push_back(e.studies[i].w);
  }
}

}  // namespace

ModelFit FitModel(PoolModel model, std::span<const double> z, std::span<const double> w) {
  return model == PoolModel::kFixed ? FitFixed(z, w) : FitDerSimonianLaird(z, w);
}

bool RegressionSlope(PoolModel model, std::span<const double> z, std::span<const double> w,
                     double& slope) {
  std::vector<double> se(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) se[i] = 1 / std::sqrt(w[i]);
  auto fit = [&](std::span<const double> a, double& b1, double& b0) {
    const Sums s = SumsOf(se, z, a);
    const double det = s.a * s.axx - s.ax * s.ax;
    // Equal standard errors make the determinant vanish: three weights of 25 give 75 * 3 - 15 * 15
    // = 0. The bound is relative, so the scale of the weights does not matter, and the negated
    // test also refuses a NaN.
    if (!(det > 1e-12 * s.a * s.axx)) return false;
    b1 = (s.a * s.axy - s.ax * s.ay) / det;
    b0 = (s.ay - b1 * s.ax) / s.a;
    return true;
  };
  double b1 = 0, b0 = 0;
  if (!fit(w, b1, b0)) return false;
  if (model == PoolModel::kDerSimonianLaird) {
    const double tau2 = RegressionTau2(se, z, w, b1, b0);
    std::vector<double> a(w.size());
    // The between-study variance is added to each study's own: w = 25 with tau2 = 0.06 gives 1 /
    // (0.04 + 0.06) = 10.
    for (std::size_t i = 0; i < w.size(); ++i) a[i] = 1 / (1 / w[i] + tau2);
    if (!fit(a, b1, b0)) return false;
  }
  slope = b1;
  return true;
}

TrimFill TrimAndFill(const StudyEffects& e, PoolModel model) {
  TrimFill t;
  t.k = static_cast<int>(e.studies.size());
  if (t.k < 3) return t.cannot = FewerThan(3), t;
  {
    std::vector<double> z, w;
    for (const StudyEffect& s : e.studies) z.push_back(s.z), w.push_back(s.w);
    double slope = 0;
    if (!RegressionSlope(model, z, w, slope)) {
      return t.cannot = "all studies have the same N, so no side can be chosen", t;
    }
    // A negative slope means the less precise studies have the smaller z, so the gap is among the
    // large values.
    t.right = slope < 0;
  }
  std::vector<double> z, w;
  SortedStudies(e, t.right, z, w);
  const std::span<const double> zs(z), ws(w);
  int k0 = 0;
  double b = 0;
  for (;;) {
    if (++t.iterations > kMaxRounds) return t.cannot = "no stable count within 100 rounds", t;
    // The fit leaves out the k0 largest values, but L0 below ranks all studies around the new
    // centre.
    b = FitModel(model, zs.first(z.size() - k0), ws.first(w.size() - k0)).mu;
    const int next = L0(zs, b);
    if (next == k0) break;
    if (next >= t.k) return t.cannot = "every study would be trimmed", t;
    k0 = next;
  }
  t.k0 = k0;
  const std::size_t k = z.size();
  // Growing the vectors may move their storage, so zs and ws must not be used from here on. Each
  // trimmed study is reflected about the final b with its weight kept: z = 0.9 about b = 0.5 gives
  // 0.1.
  for (int i = 0; i < k0; ++i) {
    const std::size_t from = k - 1 - static_cast<std::size_t>(i);
    z.push_back(2 * b - z[from]);
    w.push_back(w[from]);
  }
  const ModelFit filled = FitModel(model, z, w);
  t.filled = PooledFrom(t.right ? -filled.mu : filled.mu, filled.se);
  return t;
}

}  // namespace stats
