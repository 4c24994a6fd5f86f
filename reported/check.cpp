/*
 * Recomputes the two-tailed p of a reported test result and judges whether the reported p fits it.
 * CheckResult first refuses impossible numbers, then notes whether the result can go into the
 * table, then computes p through TwoTailedP and PAt. The reported statistic is rounded, so the
 * verdict rests on the range of p that its rounding allows, not on one value. The outcome is
 * written back into the result as problem, convertible, computed and verdict.
 */
#include "reported/check.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>
#include <limits>

#include "spreadma/stats/method_policy.h"
#include "spreadma/stats/tail.h"

namespace reported {
namespace {

constexpr double kAlpha = 0.05;
constexpr double kLargestSingle = 3.4028234663852886e38;
constexpr double kNoP = std::numeric_limits<double>::quiet_NaN();

// Without exceptions: a p that cannot be had comes back as a non-finite number.
using FisherF = boost::math::fisher_f_distribution<double, stats::MethodPolicy>;
using ChiSquared = boost::math::chi_squared_distribution<double, stats::MethodPolicy>;

// Two-tailed p of Student's t: the engine's tail at whole df, the t distribution elsewhere.
double StudentTwoTailed(double t, double df) {
  t = std::fabs(t);
  // Written as !(df > 0) so that a NaN df is caught as well.
  if (!(df > 0) || !std::isfinite(df)) return kNoP;
  if (df == std::floor(df) && df <= 1e9) return std::min(1.0, 2 * stats::UpperTail(t, df));
  const stats::StudentT dist(df);
  // The complement gives the upper tail directly; 1 - cdf would lose the digits of a very small p.
  return std::min(1.0, 2 * boost::math::cdf(boost::math::complement(dist, t)));
}

double NormalTwoTailed(double z) {
  return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

// The two-tailed p of a statistic of magnitude x (x >= 0).
std::optional<double> PAt(Statistic s, double x, const ReportedResult& r) {
  const std::optional<double> n = SampleSize(r);
  switch (s) {
    case Statistic::kT:
      // A reported df goes before one derived from the sample size.
      if (r.df) return StudentTwoTailed(x, *r.df);
      if (n) return StudentTwoTailed(x, *n - 2);
      return std::nullopt;
    case Statistic::kR: {
      const double df = r.df ? *r.df : n ? *n - 2 : 0;
      if (df < 1) return std::nullopt;
      // The rounding range can pass 1: r = 1.00 is also tried at 1.005, where the formula would
      // take the root of a negative number.
      if (x >= 1) return 0.0;
      // r = .5 with df = 27 gives t = .5 * sqrt(27) / sqrt(.75) = 3.
      return StudentTwoTailed(x * std::sqrt(df) / std::sqrt(1 - x * x), df);
    }
    case Statistic::kF: {
      if (!r.df) return std::nullopt;
      const double df1 = r.df1.value_or(1);
      // F with 1 and df degrees of freedom is the square of t, so F = 4 is tested as t = 2. A
      // missing df1 counts as 1.
      if (df1 == 1) return StudentTwoTailed(std::sqrt(x), *r.df);
      if (!(df1 > 0 && *r.df > 0)) return kNoP;
      const FisherF dist(df1, *r.df);
      return boost::math::cdf(boost::math::complement(dist, x));
    }
    case Statistic::kChi2: {
      const double df = r.df1.value_or(1);
      // Chi-square with 1 df is the square of z: 3.84 becomes about 1.96, p about .05.
      if (df == 1) return NormalTwoTailed(std::sqrt(x));
      if (!(df > 0)) return kNoP;
      const ChiSquared dist(df);
      return boost::math::cdf(boost::math::complement(dist, x));
    }
    case Statistic::kZ:
      return NormalTwoTailed(x);
    case Statistic::kD:
      if (!n || *n <= 2) return std::nullopt;
      // d = .5 with N = 66 gives t = .25 * sqrt(64) = 2 on 64 df.
      return StudentTwoTailed(x / 2 * std::sqrt(*n - 2), *n - 2);
    case Statistic::kP:
      return std::nullopt;
  }
  return std::nullopt;
}

double HalfUnit(int decimals) {
  // Half a unit of the last reported decimal: 2 decimals give .005.
  return 0.5 * std::pow(10.0, -decimals);
}

// Why the numbers of a result are impossible, or empty.
std::string Impossible(const ReportedResult& r) {
  const double v = r.value.value;
  if (!std::isfinite(v)) return "not a finite number";
  if (std::fabs(v) > kLargestSingle) return "too large a number";
  // The negated comparisons refuse NaN along with values that are too small.
  if (r.df && !(*r.df >= 1)) return "df must be at least 1";
  if (r.df1 && !(*r.df1 >= 1)) return "df must be at least 1";
  if (r.n && !(*r.n >= 1)) return "N must be at least 1";
  if ((r.df && !std::isfinite(*r.df)) || (r.n && !std::isfinite(*r.n)))
    return "not a finite number";
  if (r.statistic == Statistic::kR && std::fabs(v) > 1) return "r must lie between -1 and 1";
  if ((r.statistic == Statistic::kF || r.statistic == Statistic::kChi2) && v < 0) {
    return "cannot be negative";
  }
  if (r.p && !(r.p->number.value >= 0 && r.p->number.value <= 1)) {
    return "p must lie between 0 and 1";
  }
  return {};
}

// Why a possible result cannot go into the table, or empty.
std::string NotConvertible(const ReportedResult& r) {
  if ((r.statistic == Statistic::kF || r.statistic == Statistic::kChi2) && r.df1.value_or(1) != 1) {
    return "not convertible in this table";
  }
  const std::optional<double> n = SampleSize(r);
  if (n && *n < 3) return "N must be at least 3";
  if (n && *n > kLargestSingle) return "too large a number";
  if (r.statistic == Statistic::kP) {
    // r.p is read without a test, so a result of kind kP must carry its p.
    if (r.p->relation != Relation::kEqual) return "an exact p is needed";
    if (r.p->number.value == 0) return "p cannot be equal to zero";
  }
  return {};
}

// Whether the reported p says significant at .05 (a "p = .05" does), or nothing when it does not
// tell ("p < .10", "p > .01").
std::optional<bool> ReportedSignificant(const ReportedP& p) {
  const double v = p.number.value;
  switch (p.relation) {
    case Relation::kEqual:
      return v <= kAlpha;
    case Relation::kLess:
    case Relation::kLessEqual:
      // "p < .05" counts as significant although v equals kAlpha, since the p itself lies below
      // it.
      if (v <= kAlpha) return true;
      return std::nullopt;
    case Relation::kGreater:
    case Relation::kGreaterEqual:
      if (v >= kAlpha) return false;
      return std::nullopt;
  }
  return std::nullopt;
}

// Whether some p of [low, high] agrees with the reported p.
bool Agrees(const ReportedP& p, double low, double high) {
  const double v = p.number.value;
  switch (p.relation) {
    case Relation::kEqual: {
      // "p = .03" stands for .025 to .035, and it is enough that this range touches [low, high].
      const double h = HalfUnit(p.number.decimals);
      return low <= v + h && high >= v - h;
    }
    case Relation::kLess:
      return low < v;
    case Relation::kLessEqual:
      return low <= v;
    case Relation::kGreater:
      return high > v;
    case Relation::kGreaterEqual:
      return high >= v;
  }
  return false;
}

}  // namespace

std::optional<double> TwoTailedP(Statistic s, double value, const ReportedResult& result) {
  if (!std::isfinite(value)) return std::nullopt;
  // The sign is dropped, so t = -2.1 and t = 2.1 give the same p.
  const std::optional<double> p = PAt(s, std::fabs(value), result);
  if (!p || !std::isfinite(*p)) return std::nullopt;
  return std::clamp(*p, 0.0, 1.0);
}

void CheckResult(ReportedResult& r) {
  r.computed.reset();
  r.problem = Impossible(r);
  if (!r.problem.empty()) {
    r.convertible = false;
    r.verdict = Verdict::kRefused;
    return;
  }
  // A result that cannot be converted is still checked: F(2, 30) gets its p and a verdict.
  r.problem = NotConvertible(r);
  r.convertible = r.problem.empty();
  if (r.statistic == Statistic::kP) {
    r.verdict = Verdict::kNotChecked;
    return;
  }
  r.computed = TwoTailedP(r.statistic, r.value.value, r);
  if (!r.p) {
    r.verdict = Verdict::kNoP;
    return;
  }
  if (!r.computed) {
    r.verdict = Verdict::kNotChecked;
    return;
  }
  // p falls as the statistic grows: the rounding range of the statistic gives [low, high].
  const double x = std::fabs(r.value.value);
  const double h = HalfUnit(r.value.decimals);
  // t = 2.10 is tried at 2.095 and 2.105. The lower end stops at 0, and a p that cannot be had
  // widens the range to 1 or 0, in favour of the report.
  const double high = TwoTailedP(r.statistic, std::max(0.0, x - h), r).value_or(1.0);
  const double low = TwoTailedP(r.statistic, x + h, r).value_or(0.0);
  if (Agrees(*r.p, low, high)) {
    r.verdict = Verdict::kConsistent;
  } else if (const std::optional<bool> significant = ReportedSignificant(*r.p);
             significant && *significant != (*r.computed < kAlpha)) {
    // The two fall on different sides of .05, as with a reported p = .04 and a computed .06; a
    // reported .01 against .04 is merely inconsistent.
    r.verdict = Verdict::kDecisionInconsistent;
  } else {
    r.verdict = Verdict::kInconsistent;
  }
}

}  // namespace reported
