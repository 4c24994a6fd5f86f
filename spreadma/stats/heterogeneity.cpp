#include "spreadma/stats/heterogeneity.h"

#include <boost/math/special_functions/gamma.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "spreadma/data/number_text.h"
#include "spreadma/stats/probability.h"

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

// Pools Fisher's z values with the weights given.
PooledCorrelation Pool(const std::vector<double>& z, const std::vector<double>& w) {
  double sw = 0, swz = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    sw += w[i];
    swz += w[i] * z[i];
  }
  PooledCorrelation p;
  p.z = swz / sw;
  p.se = 1 / std::sqrt(sw);
  p.r = std::tanh(p.z);
  p.lower = std::tanh(p.z - kZ975 * p.se);
  p.upper = std::tanh(p.z + kZ975 * p.se);
  return p;
}

// Q, df, its p, τ², I² and both pooled estimates from Fisher's z values and weights N - 3.
void PoolStudies(const std::vector<double>& z, const std::vector<double>& w, Heterogeneity& h) {
  h.fixed = Pool(z, w);
  double sw = 0, sw2 = 0;
  h.q = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    sw += w[i];
    sw2 += w[i] * w[i];
    h.q += w[i] * (z[i] - h.fixed.z) * (z[i] - h.fixed.z);
  }
  h.df = h.k - 1;
  h.q_p = boost::math::gamma_q(h.df / 2.0, h.q / 2.0, QuietPolicy());
  const double excess = h.q - h.df;
  h.tau2 = excess > 0 ? excess / (sw - sw2 / sw) : 0.0;
  h.i2 = excess > 0 ? 100.0 * excess / h.q : 0.0;
  std::vector<double> random_w(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) random_w[i] = 1 / (1 / w[i] + h.tau2);
  h.random = Pool(z, random_w);
}

// Rosenthal's fail-safe N: (Σz)² / z.95² - k, rounded up to whole studies (at least 0). A value
// a hair above a whole number through rounding error counts as that number.
void FailSafe(Heterogeneity& h) {
  if (h.z_count < 2) return;
  h.fail_safe_computed = true;
  h.fail_safe_exact = h.z_sum * h.z_sum / (kZ95OneTailed * kZ95OneTailed) - h.z_count;
  const double up = std::ceil(h.fail_safe_exact - 1e-9 * std::fmax(1.0, h.fail_safe_exact));
  h.fail_safe_n = up > 0 ? up : 0;
}

std::string Padded(std::string label) {
  // Labels are padded by characters (², τ and α take two bytes each).
  std::size_t width = 0;
  for (const char c : label) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  label.append(width < 18 ? 19 - width : 1, ' ');
  return label;
}

// The program's p text without a leading blank.
std::string PText(double p) {
  std::string text = FormatP(static_cast<float>(p));
  return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

std::string Interval(const PooledCorrelation& p) {
  return RoundedText(p.r, 4) + "  95% CI " + RoundedText(p.lower, 4) + " to " +
         RoundedText(p.upper, 4);
}

}  // namespace

Heterogeneity ComputeHeterogeneity(const spreadma::ValueTable& values) {
  Heterogeneity h;
  std::vector<double> z, w;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const spreadma::ValueRow& row = values[i];
    if (Present(row[spreadma::kZ])) {
      ++h.z_count;
      h.z_sum += row[spreadma::kZ];
    }
    if (!Present(row[spreadma::kR]) || !Present(row[spreadma::kN])) continue;
    const double r = row[spreadma::kR], n = row[spreadma::kN];
    if (n <= 3 || !(std::fabs(r) < 1)) {
      ++h.left_out;
      continue;
    }
    z.push_back(std::atanh(r));
    w.push_back(n - 3);
  }
  h.k = static_cast<int>(z.size());
  if (h.k >= 2) {
    h.computed = true;
    PoolStudies(z, w, h);
  }
  FailSafe(h);
  return h;
}

std::string RoundedText(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::nearbyint(value * scale) / scale;
  if (!std::isfinite(rounded)) return spreadma::NumberText(value).substr(1);
  std::string text = spreadma::NumberText(static_cast<float>(rounded == 0 ? 0.0 : rounded));
  return text[0] == ' ' ? text.substr(1) : text;
}

std::vector<std::string> HeterogeneityLines(const Heterogeneity& h) {
  std::vector<std::string> lines;
  std::string studies = Padded("Studies (r, N > 3)") + std::to_string(h.k);
  if (h.left_out > 0)
    studies += "  (" + std::to_string(h.left_out) + " left out: N <= 3 or r = ±1)";
  lines.push_back(studies);
  const std::string none = "cannot be computed";
  if (h.computed) {
    lines.push_back(Padded("Fixed-effect r") + Interval(h.fixed));
    lines.push_back(Padded("Random-effects r") + Interval(h.random) + "  (DerSimonian-Laird)");
    lines.push_back(Padded("Cochran's Q") + RoundedText(h.q, 3) + "  df " + std::to_string(h.df) +
                    "  p " + PText(h.q_p));
    lines.push_back(Padded("I²") + RoundedText(h.i2, 1) + " %");
    lines.push_back(Padded("τ²") + RoundedText(h.tau2, 4));
  } else {
    for (const char* label : {"Fixed-effect r", "Random-effects r", "Cochran's Q", "I²", "τ²"}) {
      lines.push_back(Padded(label) + none);
    }
    lines.push_back("  (fewer than 2 studies with r and N over 3)");
  }
  std::string fail_safe = Padded("Fail-safe N");
  if (h.fail_safe_computed) {
    fail_safe += WholeNumberText(h.fail_safe_n) +
                 "  (Rosenthal, 1-tailed α .05, k = " + std::to_string(h.z_count) + ")";
  } else {
    fail_safe += none + "  (fewer than 2 studies with z)";
  }
  lines.push_back(fail_safe);
  return lines;
}

std::string WholeNumberText(double value) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
  char text[64];
  if (std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace stats
