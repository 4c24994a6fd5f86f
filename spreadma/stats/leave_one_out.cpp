#include "spreadma/stats/leave_one_out.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "spreadma/stats/method_text.h"

namespace stats {
namespace {

constexpr int kTerms = 60;         // power sums kept
constexpr double kMaxRatio = 0.5;  // the series is used while max g |δ| stays below this

// Σ a_j / (1 + w_j t) for t = t0 + δ as Σ_n (-δ)^n M_n, M_n = Σ a_j g_j^n / (1 + w_j t0),
// g_j = w_j / (1 + w_j t0), for two sequences a at once (a = w d and a = w).
struct PowerSums {
  std::array<double, kTerms> md{}, mw{};
  double g_max = 0;
  double t0 = 0;

  int terms = kTerms;

  // The sums up to the power the farthest δ in reach needs.
  PowerSums(const std::vector<StudyEffect>& s, const std::vector<double>& d, double tau2,
            double farthest) {
    t0 = tau2;
    for (const StudyEffect& x : s) g_max = std::max(g_max, x.w / (1 + x.w * t0));
    const double ratio = std::min(kMaxRatio, g_max * farthest);
    terms =
        ratio > 0 ? std::min(kTerms, static_cast<int>(std::log(1e-18) / std::log(ratio)) + 2) : 1;
    for (std::size_t j = 0; j < s.size(); ++j) {
      const double base = 1 / (1 + s[j].w * t0), g = s[j].w * base;
      double power = base;
      for (int n = 0; n < terms; ++n) {
        md[n] += s[j].w * d[j] * power;
        mw[n] += s[j].w * power;
        power *= g;
      }
    }
  }

  // False when δ lies beyond the series' reach.
  bool At(double t, double& sum_d, double& sum_w) const {
    const double delta = t - t0;
    if (g_max * std::fabs(delta) > kMaxRatio) return false;
    sum_d = sum_w = 0;
    double factor = 1, bound = 1;
    for (int n = 0; n < terms; ++n) {
      sum_d += factor * md[n];
      sum_w += factor * mw[n];
      factor *= -delta;
      bound *= g_max * std::fabs(delta);
      if (bound < 1e-18) break;
    }
    return true;
  }
};

// Σ w_j d_j / (1 + w_j t) and Σ w_j / (1 + w_j t) over all studies, summed directly.
void DirectSums(const std::vector<StudyEffect>& s, const std::vector<double>& d, double t,
                double& sum_d, double& sum_w) {
  sum_d = sum_w = 0;
  for (std::size_t j = 0; j < s.size(); ++j) {
    const double a = s[j].w / (1 + s[j].w * t);
    sum_d += a * d[j];
    sum_w += a;
  }
}

// The row of study i from the DerSimonian-Laird fit of the others, made anew.
void Refit(const StudyEffects& e, std::size_t i, LeaveOneOutRow& row) {
  std::vector<double> z, w;
  for (std::size_t j = 0; j < e.studies.size(); ++j) {
    if (j == i) continue;
    z.push_back(e.studies[j].z);
    w.push_back(e.studies[j].w);
  }
  const ModelFit fit = FitDerSimonianLaird(z, w);
  const double df = static_cast<double>(z.size()) - 1;
  row.q = fit.q;
  row.tau2 = fit.tau2;
  row.i2 = fit.q > df ? 100 * (fit.q - df) / fit.q : 0.0;
  row.random = PooledFrom(fit.mu, fit.se);
}

// The running sums of all studies, about the fixed-effect mean mu. h is the study of the largest
// weight: the sums without a study are taken from the others than h, so that a study
// outweighing all others leaves no difference to rounding error.
struct Totals {
  std::vector<double> d;  // z_j - mu
  std::size_t h = 0;
  double mu = 0, wh = 0, rest = 0, rest2 = 0;  // Σw and Σw² of the others than h
  double swd = 0, swd2 = 0;                    // Σw d and Σw d² (Q)
  double g_max = 0;                            // the largest w / (1 + w τ²)

  explicit Totals(const StudyEffects& e) : d(e.studies.size()), mu(e.fixed.z) {
    for (std::size_t j = 1; j < e.studies.size(); ++j) {
      if (e.studies[j].w > e.studies[h].w) h = j;
    }
    wh = e.studies[h].w;
    for (std::size_t j = 0; j < e.studies.size(); ++j) {
      const StudyEffect& s = e.studies[j];
      if (j != h) rest += s.w, rest2 += s.w * s.w;
      g_max = std::max(g_max, s.w / (1 + s.w * e.tau2));
      d[j] = s.z - mu;
      swd += s.w * d[j];
      swd2 += s.w * d[j] * d[j];
    }
  }
  // h itself, and a study that holds most of Q, are fitted anew (at most two studies).
  bool Refitted(const StudyEffects& e, std::size_t i) const {
    return i == h || e.studies[i].w * d[i] * d[i] > swd2 / 2;
  }
};

// Q, τ² and I² without study i from the running sums.
void HeterogeneityWithout(const StudyEffects& e, const Totals& t, std::size_t i,
                          LeaveOneOutRow& row) {
  const StudyEffect& s = e.studies[i];
  const double df = static_cast<double>(e.studies.size()) - 2;
  const double others = t.rest - s.w, w = t.wh + others, wd = t.swd - s.w * t.d[i];
  row.q = std::max(0.0, t.swd2 - s.w * t.d[i] * t.d[i] - wd * wd / w);
  const double c = DerSimonianLairdC(t.wh, others, t.rest2 - s.w * s.w);
  row.tau2 = row.q > df && c > 0 ? (row.q - df) / c : 0.0;
  row.i2 = row.q > df ? 100 * (row.q - df) / row.q : 0.0;
}

// The random-effects pooled r without study i at its τ².
void PooledWithout(const StudyEffects& e, const Totals& t, const PowerSums& power, std::size_t i,
                   LeaveOneOutRow& row) {
  const StudyEffect& s = e.studies[i];
  double sum_d = 0, sum_w = 0;
  if (!power.At(row.tau2, sum_d, sum_w)) DirectSums(e.studies, t.d, row.tau2, sum_d, sum_w);
  const double own = s.w / (1 + s.w * row.tau2);
  sum_d -= own * t.d[i];
  sum_w -= own;
  row.random = PooledFrom(t.mu + sum_d / sum_w, 1 / std::sqrt(sum_w));
}

}  // namespace

LeaveOneOut LeaveEachOut(const StudyEffects& e) {
  LeaveOneOut out;
  const std::size_t k = e.studies.size();
  if (k < 3) return out.cannot = FewerThan(3), out;
  const Totals totals(e);
  out.rows.resize(k);
  double farthest = 0;  // the largest |τ²_-i - τ²| among the studies the series reaches
  for (std::size_t i = 0; i < k; ++i) {
    LeaveOneOutRow& row = out.rows[i];
    row.row = e.studies[i].row;
    if (totals.Refitted(e, i)) {
      Refit(e, i, row);
      continue;
    }
    HeterogeneityWithout(e, totals, i, row);
    const double delta = std::fabs(row.tau2 - e.tau2);
    if (totals.g_max * delta <= kMaxRatio) farthest = std::max(farthest, delta);
  }
  const PowerSums power(e.studies, totals.d, e.tau2, farthest);
  for (std::size_t i = 0; i < k; ++i) {
    if (!totals.Refitted(e, i)) PooledWithout(e, totals, power, i, out.rows[i]);
  }
  for (std::size_t i = 0; i < k; ++i) {
    const double change = out.rows[i].random.r - e.random.r;
    if (std::fabs(change) > std::fabs(out.change)) {
      out.change = change;
      out.most = i;
    }
  }
  return out;
}

}  // namespace stats
