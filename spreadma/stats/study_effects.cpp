/*
 * Works on Fisher's z = atanh(r) with weights n - 3 and turns the results back into correlations
 * with tanh. ComputeStudyEffects first sorts the table rows into usable studies and rows left out,
 * then pools only if at least two studies remain, since Q needs a degree of freedom. The
 * random-effects fit builds on the fixed one: the excess of Q over its df yields τ², which is
 * added to each study's variance before pooling again.
 */
#include "spreadma/stats/study_effects.h"

#include <boost/math/special_functions/gamma.hpp>
#include <cmath>

namespace stats {
namespace {

using spreadma::BlankValue;

using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::promote_double<false>,
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

bool Present(float v) {
  return v != BlankValue && std::isfinite(v);
}

// The pooled z of z with weights w, its standard error 1 / √Σw.
void PoolInto(std::span<const double> z, std::span<const double> w, ModelFit& fit) {
  double sw = 0, swz = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    sw += w[i];
    swz += w[i] * z[i];
  }
  fit.mu = swz / sw;
  fit.se = 1 / std::sqrt(sw);
}

// Sorts one row into the studies or the rows left out.
void AddRow(const spreadma::ValueRow& row, int index, StudyEffects& e) {
  const bool has_r = Present(row[spreadma::kR]), has_n = Present(row[spreadma::kN]);
  // A row with neither figure is skipped without a record.
  if (!has_r && !has_n) return;
  if (!has_r || !has_n) {
    e.left_out.push_back({index, has_r ? LeftOutReason::kNoN : LeftOutReason::kNoR});
    return;
  }
  const double r = row[spreadma::kR], n = row[spreadma::kN];
  // At n = 3 the weight would be 0 and at |r| = 1 atanh is infinite, so neither can enter the
  // pool. When both hold, the reason given is the small N.
  if (n <= 3 || !(std::fabs(r) < 1)) {
    e.left_out.push_back({index, n <= 3 ? LeftOutReason::kSmallN : LeftOutReason::kUnitR});
    // Counts only rows that have both figures; a row lacking one is listed but not counted.
    ++e.unusable;
    return;
  }
  StudyEffect s;
  s.row = index;
  s.r = r;
  s.n = n;
  s.z = std::atanh(r);
  // The variance of z is 1 / (n - 3), so N = 28 gives weight 25 and standard error 0.2.
  s.w = n - 3;
  s.se = 1 / std::sqrt(s.w);
  s.lower = std::tanh(s.z - kZ975 * s.se);
  s.upper = std::tanh(s.z + kZ975 * s.se);
  e.studies.push_back(s);
}

// Q, its p, τ², I², both pooled estimates, the prediction interval and the weights.
void Pool(StudyEffects& e) {
  const std::size_t k = e.studies.size();
  std::vector<double> z(k), w(k);
  for (std::size_t i = 0; i < k; ++i) {
    z[i] = e.studies[i].z;
    w[i] = e.studies[i].w;
  }
  const ModelFit fixed = FitFixed(z, w), random = FitDerSimonianLaird(z, w);
  e.fixed = PooledFrom(fixed.mu, fixed.se);
  e.random = PooledFrom(random.mu, random.se);
  e.q = fixed.q;
  e.df = static_cast<int>(k) - 1;
  // The upper tail of chi-square at Q, written as a regularized gamma function.
  e.q_p = boost::math::gamma_q(e.df / 2.0, e.q / 2.0, QuietPolicy());
  e.tau2 = random.tau2;
  const double excess = e.q - e.df;
  // Q = 20 with 15 df gives 25 %. The condition also keeps Q = 0 out of the division.
  e.i2 = excess > 0 ? 100.0 * excess / e.q : 0.0;
  // Joins the spread between studies to the uncertainty of the mean; at τ² = 0 the result is the
  // random-effects interval itself.
  const double half = kZ975 * std::sqrt(e.tau2 + random.se * random.se);
  e.prediction_lower = std::tanh(random.mu - half);
  e.prediction_upper = std::tanh(random.mu + half);
  double sum = 0;
  for (std::size_t i = 0; i < k; ++i) sum += 1 / (1 / w[i] + e.tau2);
  for (std::size_t i = 0; i < k; ++i) {
    e.studies[i].weight_percent = 100.0 / (1 / w[i] + e.tau2) / sum;
  }
}

}  // namespace

ModelFit FitFixed(std::span<const double> z, std::span<const double> w) {
  ModelFit fit;
  fit.k = static_cast<int>(z.size());
  PoolInto(z, w, fit);
  for (std::size_t i = 0; i < z.size(); ++i) fit.q += w[i] * (z[i] - fit.mu) * (z[i] - fit.mu);
  return fit;
}

// Equals Σw - Σw² / Σw with the square of the largest weight cancelled algebraically, so that one
// huge weight does not drown the others in rounding. Weights 10, 5, 5 give (200 + 100 - 50) / 20 =
// 12.5.
double DerSimonianLairdC(double largest, double rest, double rest_squares) {
  return (2 * largest * rest + rest * rest - rest_squares) / (largest + rest);
}

ModelFit FitDerSimonianLaird(std::span<const double> z, std::span<const double> w) {
  const ModelFit fixed = FitFixed(z, w);
  std::size_t largest = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] > w[largest]) largest = i;
  }
  double rest = 0, rest_squares = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (i == largest) continue;
    rest += w[i];
    rest_squares += w[i] * w[i];
  }
  const double excess = fixed.q - (fixed.k - 1);
  const double c = w.empty() ? 0.0 : DerSimonianLairdC(w[largest], rest, rest_squares);
  // Q carries over from the fixed fit; the second PoolInto replaces only mu and se.
  ModelFit fit = fixed;
  // A single study has c = 0, and a Q at or below its df has no excess; either way τ² is 0 and the
  // weights stay as they were.
  fit.tau2 = excess > 0 && c > 0 ? excess / c : 0.0;
  std::vector<double> random_w(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) random_w[i] = 1 / (1 / w[i] + fit.tau2);
  PoolInto(z, random_w, fit);
  return fit;
}

PooledCorrelation PooledFrom(double z, double se) {
  PooledCorrelation p;
  p.z = z;
  p.se = se;
  // The interval is symmetric in z but not in r, and tanh keeps its ends within ±1.
  p.r = std::tanh(z);
  p.lower = std::tanh(z - kZ975 * se);
  p.upper = std::tanh(z + kZ975 * se);
  return p;
}

StudyEffects ComputeStudyEffects(const spreadma::ValueTable& values) {
  StudyEffects e;
  for (std::size_t i = 1; i < values.size(); ++i) AddRow(values[i], static_cast<int>(i), e);
  if (e.studies.size() >= 2) {
    e.pooled = true;
    Pool(e);
  } else if (e.studies.size() == 1) {
    // Pool does not run for a lone study, so its share is set here.
    e.studies[0].weight_percent = 100;
  }
  return e;
}

std::string LeftOutText(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::kNoN:
      return "no N";
    case LeftOutReason::kNoR:
      return "no r";
    case LeftOutReason::kSmallN:
      return "N <= 3";
    case LeftOutReason::kUnitR:
      return "r = ±1";
  }
  return "";
}

}  // namespace stats
