#include "spreadma/stats/pcurve.h"

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "spreadma/stats/method_policy.h"

namespace stats {
namespace {

using spreadma::BlankValue;

constexpr double kFloor = 1e-16;  // the smallest value handed to Φ⁻¹

struct SignificantStudy {
  double t = 0, df = 0, p = 0;  // p two-tailed
};

bool Present(float v) {
  return v != BlankValue && std::isfinite(v);
}

// Φ⁻¹(u) for a u whose complement is c = 1 - u computed on its own: values above .5 as
// -Φ⁻¹(c); both clamped below at 1e-16.
double NormalQuantile(double u, double c) {
  const Normal n;
  if (u > 0.5) return -boost::math::quantile(n, std::max(c, kFloor));
  return boost::math::quantile(n, std::max(u, kFloor));
}

// Stouffer's Z of the quantiles and its p Φ(Z).
void Stouffer(const std::vector<double>& quantiles, PCurveTest& test) {
  double sum = 0;
  for (const double q : quantiles) sum += q;
  test.k = static_cast<int>(quantiles.size());
  test.z = sum / std::sqrt(static_cast<double>(test.k));
  test.p = boost::math::cdf(Normal(), test.z);
}

// The right-skew test over the studies with p below the cut: pp = p / cut.
void RightSkew(const std::vector<SignificantStudy>& studies, double cut, PCurveTest& test) {
  std::vector<double> q;
  for (const SignificantStudy& s : studies) {
    if (s.p < cut) q.push_back(NormalQuantile(s.p / cut, 1 - s.p / cut));
  }
  if (q.empty()) {
    test.cannot = cut < 0.05 ? "no study with p below .025" : "no study with p below .05";
    return;
  }
  Stouffer(q, test);
}

// The noncentrality of 33 % power at a df and the upper tail there at the .025 critical t.
struct PowerAtDf {
  double lambda = 0, upper_h = 0;
};

// The flat tests against 33 % power, full and half, with the figures of each df kept.
void Flat(const std::vector<SignificantStudy>& studies, PCurve& c) {
  std::map<double, PowerAtDf> at;
  std::vector<double> full, half;
  for (const SignificantStudy& s : studies) {
    auto [it, fresh] = at.try_emplace(s.df);
    if (fresh) {
      it->second.lambda = NoncentralityOfThirdPower(s.df);
      const double h = boost::math::quantile(boost::math::complement(StudentT(s.df), 0.0125));
      it->second.upper_h =
          boost::math::cdf(boost::math::complement(NoncentralT(s.df, it->second.lambda), h));
    }
    const NoncentralT nct(s.df, it->second.lambda);
    const double upper = boost::math::cdf(boost::math::complement(nct, s.t));
    full.push_back(NormalQuantile(1 - 3 * upper, 3 * upper));
    if (s.p < 0.025) {
      const double ratio = upper / it->second.upper_h;
      half.push_back(NormalQuantile(1 - ratio, ratio));
    }
  }
  Stouffer(full, c.flat_full);
  if (half.empty()) {
    c.flat_half.cannot = "no study with p below .025";
  } else {
    Stouffer(half, c.flat_half);
  }
}

}  // namespace

double NoncentralityOfThirdPower(double df) {
  const double c = boost::math::quantile(boost::math::complement(StudentT(df), 0.025));
  auto excess = [&](double lambda) {
    return boost::math::cdf(boost::math::complement(NoncentralT(df, lambda), c)) - 1.0 / 3;
  };
  boost::uintmax_t iterations = 100;
  try {
    const auto root = boost::math::tools::toms748_solve(
        excess, 0.0, c + 5, boost::math::tools::eps_tolerance<double>(50), iterations,
        MethodPolicy());
    return (root.first + root.second) / 2;
  } catch (const std::exception&) {
    return std::numeric_limits<double>::quiet_NaN();  // the tests then cannot be computed
  }
}

PCurve ComputePCurve(const spreadma::ValueTable& values) {
  std::vector<SignificantStudy> studies;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const spreadma::ValueRow& row = values[i];
    if (!Present(row[spreadma::kT]) || !Present(row[spreadma::kP]) || !Present(row[spreadma::kN]))
      continue;
    const double t = row[spreadma::kT], p = 2.0 * row[spreadma::kP], n = row[spreadma::kN];
    if (t > 0 && n > 2 && p > 0 && p < 0.05) studies.push_back({t, n - 2, p});
  }
  PCurve c;
  if (studies.empty()) {
    const std::string none = "no study with a positive t and p below .05";
    c.right_full.cannot = c.right_half.cannot = c.flat_full.cannot = c.flat_half.cannot = none;
    return c;
  }
  RightSkew(studies, 0.05, c.right_full);
  RightSkew(studies, 0.025, c.right_half);
  Flat(studies, c);
  return c;
}

}  // namespace stats
