// What the agreement tests of the tail compare with: the series in extended precision, Boost's
// Student's t, and the t search done by bisection over the series.
#pragma once

#include <bit>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "spreadma/stats/probability.h"
#include "spreadma/stats/t_search.h"
#include "spreadma/stats/tail.h"

namespace tail_reference {

// The series summed in extended precision: tells where the double series is itself accurate.
inline long double ExtendedSeriesTail(long double T, long double n) {
  const long double theta = std::atan(T / std::sqrt(n));
  const long double s = std::sin(theta), c = std::cos(theta);
  const bool odd = std::fmod(n, 2.0L) == 1.0L;
  long double S = odd ? theta : s;
  long double term = odd ? s * c : s, a = odd ? 0 : -1, b = odd ? 1 : 0;
  if (odd && n > 1) S += term;
  for (long double k = odd ? (n - 3) / 2 : (n - 2) / 2; k > 0; --k) {
    a += 2;
    b += 2;
    term = term * c * c * a / b;
    S += term;
  }
  if (odd) S *= 2 / std::numbers::pi_v<long double>;
  return 1 - (S + 1) / 2;
}

// The exact upper tail from Boost.
inline double ReferenceTail(double T, double n) {
  const boost::math::students_t_distribution<double> dist(n);
  return boost::math::cdf(boost::math::complement(dist, T));
}

inline double ReferenceQuantile(double pa, double n) {
  const boost::math::students_t_distribution<double> dist(n);
  return boost::math::quantile(boost::math::complement(dist, pa));
}

// Singles apart (0 when equal).
inline long UlpsApart(float a, float b) {
  auto key = [](float f) {
    const auto i = std::bit_cast<std::int32_t>(f);
    return i < 0 ? -static_cast<long>(i & 0x7FFFFFFF) : static_cast<long>(i);
  };
  return std::labs(key(a) - key(b));
}

// One search of each kind and whether their results differ by at most one step.
struct Compared {
  bool same;
  bool one_step;
};

// TFromP against the bisection that evaluates the series at every step.
inline Compared CompareSearches(float pa, double n) {
  stats::RecordingReporter reporter;
  const float t = stats::TFromP(pa, static_cast<float>(n), reporter).value();
  const int steps = reporter.Count("text:25,70:");
  const stats::TSearchResult series =
      stats::SearchT(pa, n, stats::TailForm::kSeries, false, nullptr);
  if (t == series.t && steps == series.steps) return {true, true};
  auto accepted = [&](float at) {
    const float ratio = static_cast<float>(stats::SeriesUpperTail(at, n)) / pa;
    return ratio > 0.99995f && ratio < 1.00005f;
  };
  return {false, std::abs(steps - series.steps) <= 1 && accepted(t) && accepted(series.t)};
}

}  // namespace tail_reference
