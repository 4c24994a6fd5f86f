#include "spreadma/stats/t_search.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The state of one search: the target, the evaluator, the midpoints whose outcome has been
// established by an evaluation, and the band edges in t (where the tail crosses the
// probabilities at which the single ratio changes its outcome) with their uncertainty.
// Because the tail falls as t grows, every t at or below raised_ is also raised and every t at
// or above lowered_ is also lowered.
class Search {
 public:
  Search(float pa, double n, TailForm form) : pa_(pa), n_(n), form_(form) {}

  // The outcome at mid: from the band edges where mid lies clearly beside them, else from an
  // earlier evaluation that decides it, else from an evaluation at mid.
  Outcome Decide(float mid) {
    if (!(pa_ > 0.0f)) return Classify(0.0f);  // the outcome does not depend on the tail
    if (mid <= raised_) return Outcome::kRaise;
    if (mid >= lowered_) return Outcome::kLower;
    if (edges_known_) {
      const double m = mid;
      if (m < raise_edge_ - raise_margin_) return Outcome::kRaise;
      if (m > lower_edge_ + lower_margin_) return Outcome::kLower;
      if (m > raise_edge_ + raise_margin_ && m < lower_edge_ - lower_margin_)
        return Outcome::kAccept;
    }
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
  // Midpoints below raise_limit() raise the search, those above lower_limit() lower it (both
  // from the band's edges and their margins, as singles; -/+ infinity while the edges are
  // unknown).
  float raise_limit() const { return raise_limit_; }
  float lower_limit() const { return lower_limit_; }

 private:
  Outcome Classify(float pm) const {
    if (pa_ == 0.0f) return Outcome::kRaise;  // no t is large enough: climb to the bound
    if (pa_ < 0.0f) return Outcome::kLower;   // no t is small enough: fall to the bound
    const float ratio = pm / pa_;
    if (ratio < kBandHigh && ratio > kBandLow) return Outcome::kAccept;
    return ratio > 1.0f ? Outcome::kRaise : Outcome::kLower;
  }
  bool TailThresholds(double& raise_above, double& lower_below) const;
  void PlaceEdges(double t, double log_q, double slack, double log_raise, double log_lower);
  double GuideTail(double t, double& slack);

  float pa_;
  double n_;
  TailForm form_;
  float raised_ = -std::numeric_limits<float>::infinity();
  float lowered_ = std::numeric_limits<float>::infinity();
  int evaluations_ = 0;
  bool edges_known_ = false;
  float raise_limit_ = -std::numeric_limits<float>::infinity();
  float lower_limit_ = std::numeric_limits<float>::infinity();
  double raise_edge_ = 0, raise_margin_ = 0;  // t below raise_edge_ - margin: raised
  double lower_edge_ = 0, lower_margin_ = 0;  // t above lower_edge_ + margin: lowered
};

// Log of the t density's constant Gamma((n+1)/2) / (Gamma(n/2) sqrt(n pi)).
double LogDensityConstant(double n) {
  if (n <= 200)
    return std::lgamma((n + 1) / 2) - std::lgamma(n / 2) - 0.5 * std::log(n * std::numbers::pi);
  const double series = 1 - 1 / (4 * n) + 1 / (32 * n * n) + 5 / (128 * n * n * n);
  return std::log(series) - 0.5 * std::log(2 * std::numbers::pi);
}

// Log of the t density at t.
double LogDensity(double t, double n) {
  return LogDensityConstant(n) - (n + 1) / 2 * std::log1p(t * t / n);
}

// A first estimate of the t whose upper tail at n degrees of freedom is pa: exact forms for
// one and two degrees of freedom; far out in the tail (t^2 well above n) the tail's power law
// K n^((n-1)/2) t^-n; the Cornish-Fisher expansion about the normal elsewhere.
double EstimateT(double pa, double n) {
  if (n == 1) return 1 / std::tan(std::numbers::pi * pa);
  if (n == 2) return (1 - 2 * pa) / std::sqrt(2 * pa * (1 - pa));
  if (n < 100) {  // at more degrees of freedom the expansion serves down to p = 1e-38
    const double far =
        std::exp((LogDensityConstant(n) + (n - 1) / 2 * std::log(n) - std::log(pa)) / n);
    if (far * far > 20 * n) return far;
  }
  const double z = std::numbers::sqrt2 * boost::math::erfc_inv(2 * pa, QuietPolicy());
  const double z2 = z * z;
  const double g1 = (z2 + 1) * z / 4;
  const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
  const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
  const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
  const double r = 1 / n;
  return z + (g1 + (g2 + (g3 + g4 * r) * r) * r) * r;
}

// The neighbours of a positive finite single.
float NextUp(float f) {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) + 1);
}
float NextDown(float f) {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) - 1);
}

// The smallest single at or above x and the largest at or below it.
float SingleAtOrAbove(double x) {
  const float f = static_cast<float>(x);
  return static_cast<double>(f) >= x ? f
                                     : std::nextafter(f, std::numeric_limits<float>::infinity());
}
float SingleAtOrBelow(double x) {
  const float f = static_cast<float>(x);
  return static_cast<double>(f) <= x ? f
                                     : std::nextafter(f, -std::numeric_limits<float>::infinity());
}

bool InsideBounds(double t) {
  return t > kLowestT && t < kHighestT;
}

// The tails at which a step's outcome changes: a tail above raise_above rounds to a single
// whose ratio raises the search, one below lower_below to a single whose ratio lowers it
// (between them lie the tails that are accepted, and the two rounding midpoints themselves,
// which only an evaluation decides). False when pa is too small for the search to be steered.
bool Search::TailThresholds(double& raise_above, double& lower_below) const {
  if (!(pa_ >= std::numeric_limits<float>::min())) return false;
  // The smallest single that raises and the largest that lowers, found from the products.
  float b = pa_ * kBandHigh;
  for (int i = 0; i < 8 && Classify(b) == Outcome::kRaise; ++i) b = NextDown(b);
  for (int i = 0; i < 16 && Classify(b) != Outcome::kRaise; ++i) b = NextUp(b);
  float a = pa_ * kBandLow;
  for (int i = 0; i < 8 && Classify(a) == Outcome::kLower; ++i) a = NextUp(a);
  for (int i = 0; i < 16 && Classify(a) != Outcome::kLower; ++i) a = NextDown(a);
  if (Classify(b) != Outcome::kRaise || Classify(NextDown(b)) == Outcome::kRaise ||
      Classify(a) != Outcome::kLower || Classify(NextUp(a)) == Outcome::kLower) {
    return false;
  }
  raise_above = 0.5 * (static_cast<double>(b) + NextDown(b));
  lower_below = 0.5 * (static_cast<double>(a) + NextUp(a));
  return true;
}

// log(1 + d) for |d| below 1e-4, to within 3e-17 (the first term left out is -d^4 / 4).
double LogOfNearOne(double d) {
  return d * (1 - d * (0.5 - d / 3));
}

// The relative error of the tail that the edges allow for: far above that of the tail itself.
constexpr double kTailSlack = 1e-10;

// The tail at t for placing the edges, and the relative error it is allowed (slack): the series
// where it is quick and within 2e-10 of the tail, else the tail itself.
double Search::GuideTail(double t, double& slack) {
  ++evaluations_;
  slack = kTailSlack;
  if (form_ == TailForm::kSeries) return SeriesUpperTail(t, n_);
  const double estimate = SeriesTailEstimate(t, n_);
  if (estimate >= 1e-3) {
    slack = kTailSlack + kSeriesTailError / estimate;
    return estimate;
  }
  return UpperTail(t, n_);
}

// Places both edges from the log of one tail q at t (q within slack of the evaluated tail) and
// the logs of the two thresholds: a second-order step in log q towards each threshold, the log
// tail's slope being -density / q and its curvature known in closed form.
void Search::PlaceEdges(double t, double log_q, double slack, double log_raise, double log_lower) {
  const double hazard = std::exp(LogDensity(t, n_) - log_q);  // -d log q / dt
  const double shape = -(n_ + 1) * t / (n_ + t * t);          // d log density / dt
  const double curvature = -hazard * (hazard + shape);        // d^2 log q / dt^2
  auto edge = [&](double log_threshold, double& at, double& margin) {
    const double miss = log_threshold - log_q;  // wanted change of log q
    const double first = -miss / hazard;
    const double step = first - 0.5 * curvature * first * first / -hazard;
    at = t + step;
    const double cubic = std::fabs(miss * miss * miss);
    margin = (slack + 10 * cubic) / hazard + 4e-16 * std::fabs(at);
  };
  edge(log_raise, raise_edge_, raise_margin_);
  edge(log_lower, lower_edge_, lower_margin_);
  edges_known_ = std::isfinite(raise_edge_) && std::isfinite(lower_edge_) &&
                 std::isfinite(raise_margin_) && std::isfinite(lower_margin_) &&
                 raise_edge_ + raise_margin_ < lower_edge_ - lower_margin_;
  if (edges_known_) {
    // A single below the smallest single at or above the double limit lies below the limit;
    // a single above the largest at or below the other limit lies above it.
    raise_limit_ = SingleAtOrAbove(raise_edge_ - raise_margin_);
    lower_limit_ = SingleAtOrBelow(lower_edge_ + lower_margin_);
  }
}

// Finds the band's edges in t before the bisection starts: from an estimate, Newton steps on
// the log of the tail until an evaluation lies within 1e-3 of the target in log q, then both
// edges from that evaluation. Targets beyond the bounds are settled by one evaluation at the
// bound. Nothing here decides a step without an error bound; steps whose midpoint lies within
// an edge's margin are evaluated as the plain bisection evaluates them.
void Search::Guide() {
  double raise_above = 0, lower_below = 0;
  if (!(pa_ > 0.0f && pa_ < 0.5f) || !TailThresholds(raise_above, lower_below)) return;
  double t = EstimateT(pa_, n_);
  if (!(t > kLowestT)) {
    Evaluate(kLowestT);
    return;
  }
  if (!(t < kHighestT)) {
    Evaluate(kHighestT);
    return;
  }
  const double pa = pa_;
  const double target = std::log(pa);
  for (int i = 0; i < 6; ++i) {
    double slack = 0;
    const double q = GuideTail(t, slack);
    if (!(q > 0) || !std::isfinite(q)) return;
    const double log_q = std::log(q);
    const double miss = log_q - target;
    if (std::fabs(miss) < 1e-3) {
      // The thresholds lie within about 1e-5 of pa: their logs from the series of log(1 + d).
      PlaceEdges(t, log_q, slack, target + LogOfNearOne(raise_above / pa - 1),
                 target + LogOfNearOne(lower_below / pa - 1));
      return;
    }
    const double hazard = std::exp(LogDensity(t, n_) - log_q);
    if (!(hazard > 0) || !std::isfinite(hazard)) return;
    t = std::clamp(t + miss / hazard, t * 0.5, t * 2.0);
    if (!InsideBounds(t)) return;
  }
}

// The midpoints of a search's first steps while every step lowers it: the same for every
// search, worked out once with the search's own arithmetic (every step at (mid + lo) / 2).
struct LoweringSteps {
  std::array<float, kMaxSearchSteps> mid{};
  std::size_t count = 0;
};

const LoweringSteps& FirstLoweringSteps() {
  static const LoweringSteps steps = [] {
    LoweringSteps s;
    const float lo = kLowestT;
    float mid = std::numeric_limits<float>::quiet_NaN();
    float next = (kHighestT + lo) / 2;
    while (s.count < s.mid.size() && next != mid) {
      mid = next;
      s.mid[s.count++] = mid;
      next = (mid + lo) / 2;
    }
    return s;
  }();
  return steps;
}

}  // namespace

TSearchResult SearchT(float pa, double n, TailForm form, bool guided, Reporter* reporter) {
  Search search(pa, n, form);
  if (guided) search.Guide();
  float hi = kHighestT;
  float lo = kLowestT;
  float mid = std::numeric_limits<float>::quiet_NaN();
  float next = (hi + lo) / 2;
  std::int16_t step = 0;
  const float raise_limit = search.raise_limit();
  const float lower_limit = search.lower_limit();
  // The first steps, whose midpoints lie above the lower limit, all lower the search: taken
  // from the table at once (their numbers still go to the step counter).
  const LoweringSteps& lowering = FirstLoweringSteps();
  std::size_t skipped = 0;
  while (skipped + 1 < lowering.count && lowering.mid[skipped] > lower_limit) ++skipped;
  if (skipped > 0) {
    mid = lowering.mid[skipped - 1];
    hi = mid;
    next = lowering.mid[skipped];
    step = static_cast<std::int16_t>(skipped);
    if (reporter != nullptr) {
      for (std::int16_t k = 1; k <= step; ++k) {
        char buf[16];
        reporter->WriteText(kStepRow, kStepColumn, IntegerText(k, buf), Paint::kKeep);
      }
    }
  }
  while (step < kMaxSearchSteps) {
    if (next == mid) break;  // the interval is down to neighbouring singles
    mid = next;
    ++step;
    if (reporter != nullptr) {
      char buf[16];
      reporter->WriteText(kStepRow, kStepColumn, IntegerText(step, buf), Paint::kKeep);
    }
    // Both possible next midpoints, (hi + mid) / 2 after a raise and (mid + lo) / 2 after a
    // lowering, are worked out while the step is decided.
    const float up = (hi + mid) / 2;
    const float down = (mid + lo) / 2;
    // Most steps lie clearly beside the band and are decided by the limits alone. The first
    // steps of a search all lower it (the bound is far above any t a study has), so a plain
    // branch predicts them; only the last dozen or so steps are a coin toss.
    bool raise = mid < raise_limit;
    if (!raise && !(mid > lower_limit)) [[unlikely]] {
      const Outcome outcome = search.Decide(mid);
      if (outcome == Outcome::kAccept) break;
      raise = outcome == Outcome::kRaise;
    }
    lo = raise ? mid : lo;
    hi = raise ? hi : mid;
    next = raise ? up : down;
  }
  return {mid, step, search.evaluations()};
}

}  // namespace stats
