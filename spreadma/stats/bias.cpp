#include "spreadma/stats/bias.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "spreadma/stats/method_policy.h"
#include "spreadma/stats/method_text.h"

namespace stats {
namespace {

constexpr int kExactKendallLimit = 1000;

// The pairs n (n - 1) / 2 of a tie group of t members, and the sums of the variance formula.
struct TieSums {
  double pairs = 0, v1 = 0, v2 = 0, v3 = 0;  // Σt(t-1)/2, Σt(t-1)(2t+5), Σt(t-1)(t-2), Σt(t-1)
  void Add(double t) {
    pairs += t * (t - 1) / 2;
    v1 += t * (t - 1) * (2 * t + 5);
    v2 += t * (t - 1) * (t - 2);
    v3 += t * (t - 1);
  }
};

// The tie sums of a sorted sequence.
TieSums TiesOfSorted(const std::vector<double>& sorted) {
  TieSums sums;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > 1) sums.Add(static_cast<double>(j - i));
    i = j;
  }
  return sums;
}

// Sorts v[lo, hi) by a stable merge and returns the number of pairs it had in strictly
// decreasing order.
double MergeCount(std::vector<double>& v, std::vector<double>& buffer, std::size_t lo,
                  std::size_t hi) {
  if (hi - lo < 2) return 0;
  const std::size_t mid = lo + (hi - lo) / 2;
  double swaps = MergeCount(v, buffer, lo, mid) + MergeCount(v, buffer, mid, hi);
  std::size_t i = lo, j = mid, out = lo;
  while (i < mid && j < hi) {
    if (v[j] < v[i]) {
      swaps += static_cast<double>(mid - i);
      buffer[out++] = v[j++];
    } else {
      buffer[out++] = v[i++];
    }
  }
  while (i < mid) buffer[out++] = v[i++];
  while (j < hi) buffer[out++] = v[j++];
  std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(lo),
            buffer.begin() + static_cast<std::ptrdiff_t>(hi),
            v.begin() + static_cast<std::ptrdiff_t>(lo));
  return swaps;
}

// The pairs tied in both x and y, over the order sorted by x then y.
double JointTies(std::span<const double> x, std::span<const double> y,
                 const std::vector<std::size_t>& order) {
  double joint = 0;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && x[order[j]] == x[order[i]] && y[order[j]] == y[order[i]]) ++j;
    const double t = static_cast<double>(j - i);
    joint += t * (t - 1) / 2;
    i = j;
  }
  return joint;
}

// The standardised deviates (z_i - z_FE) / √(v_i - 1 / Σw) and the variances v_i.
void BeggVariables(const StudyEffects& e, std::vector<double>& deviates,
                   std::vector<double>& variances) {
  double sw = 0;
  for (const StudyEffect& s : e.studies) sw += s.w;
  for (const StudyEffect& s : e.studies) {
    const double v = 1 / s.w;
    deviates.push_back((s.z - e.fixed.z) / std::sqrt(v - 1 / sw));
    variances.push_back(v);
  }
}

bool AllEqual(const std::vector<double>& v) {
  return std::adjacent_find(v.begin(), v.end(), std::not_equal_to<>()) == v.end();
}

}  // namespace

KendallCount KendallS(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = x.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return x[a] != x[b] ? x[a] < x[b] : y[a] < y[b]; });
  std::vector<double> xs(n), ys(n), buffer(n);
  for (std::size_t i = 0; i < n; ++i) {
    xs[i] = x[order[i]];
    ys[i] = y[order[i]];
  }
  const TieSums tx = TiesOfSorted(xs);
  const double joint = JointTies(x, y, order);
  const double discordant = MergeCount(ys, buffer, 0, n);
  const TieSums ty = TiesOfSorted(ys);
  KendallCount c;
  const double nn = static_cast<double>(n);
  c.pairs = nn * (nn - 1) / 2;
  c.x_ties = tx.pairs;
  c.y_ties = ty.pairs;
  c.s = c.pairs - tx.pairs - ty.pairs + joint - 2 * discordant;
  c.var_s = (nn * (nn - 1) * (2 * nn + 5) - tx.v1 - ty.v1) / 18;
  if (n > 2) c.var_s += tx.v2 * ty.v2 / (9 * nn * (nn - 1) * (nn - 2));
  if (n > 1) c.var_s += tx.v3 * ty.v3 / (2 * nn * (nn - 1));
  return c;
}

double KendallExactUpperTail(int n, double s) {
  // S = pairs - 2D with D the discordant pairs, so S >= s exactly when D <= (pairs - s) / 2.
  const double pairs = n * (n - 1.0) / 2;
  const double d_max = std::floor((pairs - s) / 2 + 1e-9);
  if (d_max < 0) return 0;
  if (d_max >= pairs) return 1;
  const auto top = static_cast<std::size_t>(d_max);
  // P_m(d) = (1/m) Σ_{j<m} P_{m-1}(d - j): the distribution of the inversions of m items,
  // kept for d up to top only, which is all the sums need.
  // One pass per m: prefix[d + 1] takes the old P_{m-1}(d) just before P_m(d) replaces it;
  // entries beyond the reach of m - 1 items are still 0.
  std::vector<double> p(top + 1, 0.0), prefix(top + 2, 0.0);
  p[0] = 1;
  std::size_t reach = 0;  // the most inversions of the items so far, at most top
  for (int m = 2; m <= n; ++m) {
    const auto width = static_cast<std::size_t>(m);
    reach = std::min(top, reach + width - 1);
    const double share = 1.0 / m;
    for (std::size_t d = 0; d <= reach; ++d) {
      prefix[d + 1] = prefix[d] + p[d];
      const std::size_t from = d + 1 >= width ? d + 1 - width : 0;
      p[d] = (prefix[d + 1] - prefix[from]) * share;
    }
  }
  double tail = 0;
  for (const double x : p) tail += x;
  return std::min(1.0, tail);
}

EggerTest Egger(const StudyEffects& e) {
  EggerTest t;
  t.k = static_cast<int>(e.studies.size());
  if (t.k < 3) return t.cannot = FewerThan(3), t;
  double mx = 0, my = 0;
  for (const StudyEffect& s : e.studies) {
    mx += std::sqrt(s.w);
    my += s.z * std::sqrt(s.w);
  }
  mx /= t.k;
  my /= t.k;
  double sxx = 0, sxy = 0;
  for (const StudyEffect& s : e.studies) {
    const double dx = std::sqrt(s.w) - mx;
    sxx += dx * dx;
    sxy += dx * (s.z * std::sqrt(s.w) - my);
  }
  if (!(sxx > 1e-13 * mx * mx * t.k)) return t.cannot = "all studies have the same N", t;
  const double slope = sxy / sxx, intercept = my - slope * mx;
  double rss = 0;
  for (const StudyEffect& s : e.studies) {
    const double res = s.z * std::sqrt(s.w) - intercept - slope * std::sqrt(s.w);
    rss += res * res;
  }
  t.df = t.k - 2;
  t.coefficient = intercept;
  t.se = std::sqrt(rss / t.df * (1.0 / t.k + mx * mx / sxx));
  if (!(t.se > 0) || !std::isfinite(t.se)) return t.cannot = "the studies lie on one line", t;
  t.t = intercept / t.se;
  t.p = 2 * boost::math::cdf(boost::math::complement(StudentT(t.df), std::fabs(t.t)));
  return t;
}

BeggTest BeggMazumdar(const StudyEffects& e) {
  BeggTest b;
  b.k = static_cast<int>(e.studies.size());
  if (b.k < 3) return b.cannot = FewerThan(3), b;
  std::vector<double> deviates, variances;
  BeggVariables(e, deviates, variances);
  if (AllEqual(variances)) return b.cannot = "all studies have the same N", b;
  if (AllEqual(deviates)) return b.cannot = "all studies have the same deviate", b;
  const KendallCount c = KendallS(deviates, variances);
  b.s = c.s;
  b.tau = c.s / std::sqrt((c.pairs - c.x_ties) * (c.pairs - c.y_ties));
  const bool ties = c.x_ties > 0 || c.y_ties > 0;
  b.exact = !ties && b.k <= kExactKendallLimit;
  if (b.exact) {
    b.p = std::min(1.0, 2 * KendallExactUpperTail(b.k, std::fabs(c.s)));
  } else {
    const double z = std::fabs(c.s) / std::sqrt(c.var_s);
    b.p = 2 * boost::math::cdf(boost::math::complement(Normal(), z));
  }
  return b;
}

}  // namespace stats
