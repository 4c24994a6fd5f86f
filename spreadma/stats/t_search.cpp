#include "spreadma/stats/t_search.h"

#include <algorithm>
#include <boost/math/special_functions/erf.hpp>
#include <cmath>
#include <limits>
#include <numbers>

#include "spreadma/stats/tail.h"

namespace stats {

namespace {

constexpr float kBandLow = 0.99999f;
constexpr float kBandHigh = 1.00001f;

using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::promote_double<false>,
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

// What one step does with its midpoint.
enum class Outcome : std::uint8_t { kRaise, kLower, kAccept };  // lo = mid, hi = mid, stop

// The state of one search: the target, the evaluator and the midpoints whose outcome has been
// established by an evaluation. Because the tail falls as t grows, every t at or below
// raised_ is also raised and every t at or above lowered_ is also lowered.
class Search {
 public:
  Search(float pa, double n, TailForm form) : pa_(pa), n_(n), form_(form) {}

  // The outcome at mid, evaluating the tail only when no earlier evaluation decides it.
  Outcome Decide(float mid) {
    if (!(pa_ > 0.0f)) return Classify(0.0f);  // the outcome does not depend on the tail
    if (mid <= raised_) return Outcome::kRaise;
    if (mid >= lowered_) return Outcome::kLower;
    return Evaluate(mid).outcome;
  }

  struct Evaluation {
    double q;
    Outcome outcome;
  };

  // Evaluates the tail at t and records what the outcome establishes.
  Evaluation Evaluate(float t) {
    ++evaluations_;
    const double q = form_ == TailForm::kFast ? UpperTail(t, n_) : SeriesUpperTail(t, n_);
    const Outcome outcome = Classify(static_cast<float>(q));
    if (outcome == Outcome::kRaise && t > raised_) raised_ = t;
    if (outcome == Outcome::kLower && t < lowered_) lowered_ = t;
    return {q, outcome};
  }

  void Guide();
  int evaluations() const { return evaluations_; }

 private:
  Outcome Classify(float pm) const {
    if (pa_ == 0.0f) return Outcome::kRaise;  // no t is large enough: climb to the bound
    if (pa_ < 0.0f) return Outcome::kLower;   // no t is small enough: fall to the bound
    const float ratio = pm / pa_;
    if (ratio < kBandHigh && ratio > kBandLow) return Outcome::kAccept;
    return ratio > 1.0f ? Outcome::kRaise : Outcome::kLower;
  }

  float pa_;
  double n_;
  TailForm form_;
  float raised_ = -std::numeric_limits<float>::infinity();
  float lowered_ = std::numeric_limits<float>::infinity();
  int evaluations_ = 0;
};

// Log of the t density's constant Gamma((n+1)/2) / (Gamma(n/2) sqrt(n pi)).
double LogDensityConstant(double n) {
  if (n <= 200)
    return std::lgamma((n + 1) / 2) - std::lgamma(n / 2) - 0.5 * std::log(n * std::numbers::pi);
  const double series = 1 - 1 / (4 * n) + 1 / (32 * n * n) + 5 / (128 * n * n * n);
  return std::log(series) - 0.5 * std::log(2 * std::numbers::pi);
}

double Density(double t, double n) {
  return std::exp(LogDensityConstant(n) - (n + 1) / 2 * std::log1p(t * t / n));
}

// A first estimate of the t whose upper tail at n degrees of freedom is pa: exact forms for
// one and two degrees of freedom, the Cornish-Fisher expansion about the normal above.
double EstimateT(double pa, double n) {
  if (n == 1) return 1 / std::tan(std::numbers::pi * pa);
  if (n == 2) return (1 - 2 * pa) / std::sqrt(2 * pa * (1 - pa));
  const double z = std::numbers::sqrt2 * boost::math::erfc_inv(2 * pa, QuietPolicy());
  const double z2 = z * z;
  const double g1 = (z2 + 1) * z / 4;
  const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
  const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
  const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
  return z + (g1 + (g2 + (g3 + g4 / n) / n) / n) / n;
}

bool InsideBounds(double t) {
  return t > kLowestT && t < kHighestT;
}

// Establishes outcomes close to the answer before the bisection starts: a few Newton steps on
// the log of the tail from an estimate, then one evaluation just outside each side of the
// acceptance band. Nothing here decides a step by itself; it only spares the bisection the
// evaluations whose outcome these establish.
void Search::Guide() {
  if (!(pa_ > 0.0f && pa_ < 0.5f)) return;
  double t = EstimateT(pa_, n_);
  const double target = std::log(static_cast<double>(pa_));
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(t) || !InsideBounds(t)) return;
    const float at = static_cast<float>(t);
    const Evaluation e = Evaluate(at);
    if (e.outcome == Outcome::kAccept || !(e.q > 0)) break;
    const double miss = std::log(e.q) - target;
    const double slope = Density(at, n_) / e.q;  // -d log(tail) / dt
    if (!(slope > 0)) return;
    t = std::clamp(at + miss / slope, at * 0.5, at * 2.0);
    if (std::fabs(miss) < 2e-6) break;
  }
  if (!std::isfinite(t) || !InsideBounds(t)) return;
  const double half_band = 1e-5 * pa_ / Density(t, n_);
  const float left = static_cast<float>(t - 1.5 * half_band);
  const float right = static_cast<float>(t + 1.5 * half_band);
  if (left > raised_ && InsideBounds(left)) Evaluate(left);
  if (right < lowered_ && InsideBounds(right)) Evaluate(right);
}

}  // namespace

TSearchResult SearchT(float pa, double n, TailForm form, bool guided, Reporter* reporter) {
  Search search(pa, n, form);
  if (guided) search.Guide();
  float hi = kHighestT;
  float lo = kLowestT;
  float mid = std::numeric_limits<float>::quiet_NaN();
  std::int16_t step = 0;
  while (step < kMaxSearchSteps) {
    const float next = (hi + lo) / 2;
    if (next == mid) break;  // the interval is down to neighbouring singles
    mid = next;
    ++step;
    if (reporter != nullptr) {
      char buf[16];
      reporter->WriteText(kStepRow, kStepColumn, IntegerText(step, buf), Paint::kKeep);
    }
    const Outcome outcome = search.Decide(mid);
    if (outcome == Outcome::kAccept) break;
    if (outcome == Outcome::kRaise) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return {mid, step, search.evaluations()};
}

}  // namespace stats
