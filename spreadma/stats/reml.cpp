#include "spreadma/stats/reml.h"

#include <cmath>
#include <vector>

#include "spreadma/stats/method_policy.h"
#include "spreadma/stats/method_text.h"

namespace stats {
namespace {

constexpr int kMaxSteps = 100;
constexpr double kTolerance = 1e-10;

// The Hedges (method of moments, unweighted) estimate of τ².
double HedgesStart(const std::vector<StudyEffect>& s) {
  const double k = static_cast<double>(s.size());
  double mean = 0, sum_v = 0;
  for (const StudyEffect& x : s) {
    mean += x.z;
    sum_v += 1 / x.w;
  }
  mean /= k;
  double ss = 0;
  for (const StudyEffect& x : s) ss += (x.z - mean) * (x.z - mean);
  return std::max(0.0, ss / (k - 1) - sum_v / k);
}

// The Fisher scoring step at τ²: (y'PPy - tr P) / tr(PP), with P = W - w w' / Σw and
// W = diag(1 / (v_i + τ²)).
double ScoringStep(const std::vector<StudyEffect>& s, double tau2) {
  double sw = 0, sw2 = 0, sw3 = 0, swz = 0;
  for (const StudyEffect& x : s) {
    const double w = 1 / (1 / x.w + tau2);
    sw += w;
    sw2 += w * w;
    sw3 += w * w * w;
    swz += w * x.z;
  }
  const double mu = swz / sw;
  double ypy = 0;  // (Py)_i = w_i (z_i - mu)
  for (const StudyEffect& x : s) {
    const double w = 1 / (1 / x.w + tau2);
    ypy += w * w * (x.z - mu) * (x.z - mu);
  }
  const double trace_p = sw - sw2 / sw;
  const double trace_pp = sw2 - 2 * sw3 / sw + sw2 * sw2 / (sw * sw);
  return (ypy - trace_p) / trace_pp;
}

// The pooled z at τ² with its Knapp-Hartung interval.
void KnappHartung(const std::vector<StudyEffect>& s, RemlResult& r) {
  double sw = 0, swz = 0;
  for (const StudyEffect& x : s) {
    const double w = 1 / (1 / x.w + r.tau2);
    sw += w;
    swz += w * x.z;
  }
  r.z = swz / sw;
  double ss = 0;
  for (const StudyEffect& x : s) ss += (x.z - r.z) * (x.z - r.z) / (1 / x.w + r.tau2);
  r.df = r.k - 1;
  r.se = std::sqrt(ss / (r.df * sw));
  if (!(r.se > 1e-300)) {
    r.cannot = "the studies agree exactly, so the interval has no width";
    return;
  }
  const StudentT t_dist(r.df);
  const double crit = boost::math::quantile(boost::math::complement(t_dist, 0.025));
  r.t = r.z / r.se;
  r.p = 2 * boost::math::cdf(boost::math::complement(t_dist, std::fabs(r.t)));
  r.r = std::tanh(r.z);
  r.lower = std::tanh(r.z - crit * r.se);
  r.upper = std::tanh(r.z + crit * r.se);
}

}  // namespace

RemlResult Reml(const StudyEffects& e) {
  RemlResult r;
  r.k = static_cast<int>(e.studies.size());
  if (r.k < 2) return r.cannot = FewerThan(2), r;
  double tau2 = HedgesStart(e.studies);
  bool converged = false;
  while (r.iterations < kMaxSteps) {
    ++r.iterations;
    double step = ScoringStep(e.studies, tau2);
    if (!std::isfinite(step)) break;
    // Halving a step that leaves τ² negative ends, at τ² = 0, in a step of 0.
    if (tau2 + step < 0) step = tau2 > 0 ? step : 0;
    while (tau2 + step < 0) step /= 2;
    tau2 += step;
    if (std::fabs(step) < kTolerance) {
      converged = true;
      break;
    }
  }
  if (!converged) return r.cannot = "REML did not converge", r;
  r.tau2 = tau2;
  r.estimated = true;
  r.boundary = tau2 < kTolerance;
  KnappHartung(e.studies, r);
  return r;
}

}  // namespace stats
