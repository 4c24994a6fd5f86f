#include "spreadma/stats/tail.h"

#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace stats {

namespace {

// The series' factor for odd n: 2/pi.
constexpr double kOddFactor = 2.0 * std::numbers::inv_pi;

using BetaPolicy = boost::math::policies::policy<
    boost::math::policies::promote_double<false>,
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

// The products of the series' factors a / b, term k of each parity: for even n
// 1, 1/2, 1*3/(2*4), ...; for odd n 1, 2/3, 2*4/(3*5), ...
struct Coefficients {
  std::vector<double> even;
  std::vector<double> odd;
};

const Coefficients& SeriesCoefficients() {
  static const Coefficients table = [] {
    Coefficients c;
    const auto count = static_cast<std::size_t>(kSeriesDfLimit / 2) + 1;
    c.even.resize(count);
    c.odd.resize(count);
    c.even[0] = 1.0;
    c.odd[0] = 1.0;
    for (std::size_t k = 1; k < count; ++k) {
      const double twice = 2.0 * static_cast<double>(k);
      c.even[k] = c.even[k - 1] * (twice - 1.0) / twice;
      c.odd[k] = c.odd[k - 1] * twice / (twice + 1.0);
    }
    return c;
  }();
  return table;
}

// Two doubles worked on at once.
typedef double Pair __attribute__((vector_size(16)));

Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sum of u[k] x^k for k = 0 .. last (0 <= x < 1, u > 0): the first (last + 1) mod 16 terms
// directly, the others by Horner's rule in x^16 along sixteen independent chains (one per
// residue of k, two to a pair), joined by powers of x.
double Polynomial(const double* u, long last, double x) {
  double power[17];
  power[0] = 1.0;
  for (int j = 1; j <= 16; ++j) power[j] = power[j - 1] * x;
  const long count = last + 1;
  const long lead = count % 16;
  double sum = 0.0;
  for (long k = 0; k < lead; ++k) sum += u[k] * power[k];
  const Pair y = {power[16], power[16]};
  const double* v = u + lead;
  Pair a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
  for (long i = (count - lead) / 16 - 1; i >= 0; --i) {
    const double* row = v + 16 * i;
    a0 = a0 * y + LoadPair(row);
    a1 = a1 * y + LoadPair(row + 2);
    a2 = a2 * y + LoadPair(row + 4);
    a3 = a3 * y + LoadPair(row + 6);
    a4 = a4 * y + LoadPair(row + 8);
    a5 = a5 * y + LoadPair(row + 10);
    a6 = a6 * y + LoadPair(row + 12);
    a7 = a7 * y + LoadPair(row + 14);
  }
  const Pair a[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
  double chains = 0.0;
  for (int j = 7; j >= 0; --j) chains += a[j][0] * power[2 * j] + a[j][1] * power[2 * j + 1];
  return sum + chains * power[lead];
}

// The series' sum S (the probability of |t| < T) with its coefficients taken from the table
// (3 <= n <= kSeriesDfLimit).
double CoefficientSum(double T, double n) {
  const double theta = std::atan(T / std::sqrt(n));
  const double s = std::sin(theta);
  const double c = std::cos(theta);
  const auto whole = static_cast<long>(n);
  const Coefficients& table = SeriesCoefficients();
  double S;
  if (whole % 2 == 1) {
    S = theta;
    if (whole > 1) S += s * c * Polynomial(table.odd.data(), (whole - 3) / 2, c * c);
    S *= kOddFactor;
  } else {
    S = s * Polynomial(table.even.data(), (whole - 2) / 2, c * c);
  }
  return S;
}

// The upper tail through the regularized incomplete beta function: half of I_x(n/2, 1/2) with
// x = n / (n + T^2), computed from whichever side of the function is the smaller.
double BetaTail(double T, double n) {
  const double T2 = T * T;
  if (!std::isfinite(T2)) {
    // T^2 beyond the double range: the tail is below every double but the smallest.
    return 0.0;
  }
  const double y = T2 / (n + T2);
  const double x = n / (n + T2);
  return y < 0.5 ? 0.5 * boost::math::ibetac(0.5, n / 2.0, y, BetaPolicy())
                 : 0.5 * boost::math::ibeta(n / 2.0, 0.5, x, BetaPolicy());
}

}  // namespace

double RoundDf(double df) {
  const double low = std::floor(df);
  const double fraction = df - low;
  if (fraction > 0.5) return low + 1.0;
  if (fraction < 0.5) return low;
  return std::fmod(low, 2.0) == 0.0 ? low : low + 1.0;
}

double SeriesUpperTail(double T, double n) {
  const double theta = std::atan(T / std::sqrt(n));
  const double s = std::sin(theta);
  const double c = std::cos(theta);
  const double m = n - 2.0 * std::floor(n / 2.0);
  double S, term = 0, a = 0, b = 0;
  if (m == 1.0) {
    S = theta;
    if (n > 1) {
      term = s * c;
      S += term;
    }
    if (n > 3) {
      a = 0;
      b = 1;
      for (double k = (n - 3) / 2; k > 0; --k) {
        a += 2;
        b += 2;
        term = term * c * c * a / b;
        S += term;
      }
    }
  } else {
    S = s;
    if (n > 2) {
      term = s;
      a = -1;
      b = 0;
      for (double k = (n - 2) / 2; k > 0; --k) {
        a += 2;
        b += 2;
        term = term * c * c * a / b;
        S += term;
      }
    }
  }
  if (m == 1.0) S *= kOddFactor;
  const double h = (S + 1) * 0.5;
  return 1 - h;
}

double SeriesTailEstimate(double T, double n) {
  if (!(n >= 3 && n <= kSeriesDfLimit) || !std::isfinite(T)) return std::nan("");
  const double h = (CoefficientSum(T, n) + 1.0) * 0.5;
  return 1.0 - h;
}

double UpperTail(double T, double n) {
  if (T == 0.0) return 0.5;
  if (std::isinf(T)) return 0.0;
  if (n == 1.0) return std::atan2(1.0, T) * std::numbers::inv_pi;  // arctan(1 / T) / pi
  if (n == 2.0) {
    // 1/2 - T / (2 sqrt(2 + T^2)), without the subtraction.
    const double root = std::sqrt(2.0 + T * T);
    return std::isfinite(root) ? 1.0 / (root * (root + T)) : 0.0;
  }
  if (n <= kSeriesDfLimit) {
    const double S = CoefficientSum(T, n);
    if (S <= 1.0 - 2.0 * kSeriesSmallestTail) {
      const double h = (S + 1.0) * 0.5;
      return 1.0 - h;
    }
  }
  return BetaTail(T, n);
}

}  // namespace stats
