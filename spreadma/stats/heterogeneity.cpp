/*
 * Gathers the pooled figures and the fail-safe N into one Heterogeneity record and turns that
 * record into text lines. The pooled figures are copied from the study effects, while the
 * fail-safe N comes from a separate sum over the z column, so either part can lack a result while
 * the other has one.
 */
#include "spreadma/stats/heterogeneity.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "spreadma/data/number_text.h"
#include "spreadma/stats/probability.h"

namespace stats {
namespace {

using spreadma::BlankValue;

// A blank cell holds the number BlankValue, so it has to be told apart by comparison; a single NaN
// or infinity let through would spoil the whole z sum.
bool Present(float v) {
  return v != BlankValue && std::isfinite(v);
}

// Rosenthal's fail-safe N: (Σz)² / z.95² - k, rounded up to whole studies (at least 0). A value
// a hair above a whole number through rounding error counts as that number.
void FailSafe(Heterogeneity& h) {
  if (h.z_count < 2) return;
  h.fail_safe_computed = true;
  h.fail_safe_exact = h.z_sum * h.z_sum / (kZ95OneTailed * kZ95OneTailed) - h.z_count;
  // The slack is relative above 1 and absolute below it. Two studies with z = 2 give 16 / 2.7055 -
  // 2 = 3.91, so 4.
  const double up = std::ceil(h.fail_safe_exact - 1e-9 * std::fmax(1.0, h.fail_safe_exact));
  // The ceiling of -0.5 is a negative zero, which would print as "-0"; this test makes it a plain
  // 0 too.
  h.fail_safe_n = up > 0 ? up : 0;
}

std::string Padded(std::string label) {
  // Labels are padded by characters (², τ and α take two bytes each).
  std::size_t width = 0;
  for (const char c : label) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // Text starts at column 19; a label of 18 characters or more gets a single blank.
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

Heterogeneity HeterogeneityOf(const StudyEffects& effects, const spreadma::ValueTable& values) {
  Heterogeneity h;
  // Counts a row by its z alone, whether or not it has r and N, so z_count can differ from k.
  for (std::size_t i = 1; i < values.size(); ++i) {
    const float z = values[i][spreadma::kZ];
    if (!Present(z)) continue;
    ++h.z_count;
    h.z_sum += z;
  }
  h.k = static_cast<int>(effects.studies.size());
  h.left_out = effects.unusable;
  h.computed = effects.pooled;
  if (h.computed) {
    h.fixed = effects.fixed;
    h.random = effects.random;
    h.q = effects.q;
    h.df = effects.df;
    h.q_p = effects.q_p;
    h.i2 = effects.i2;
    h.tau2 = effects.tau2;
  }
  FailSafe(h);
  return h;
}

Heterogeneity ComputeHeterogeneity(const spreadma::ValueTable& values) {
  return HeterogeneityOf(ComputeStudyEffects(values), values);
}

std::string RoundedText(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::nearbyint(value * scale) / scale;
  if (!std::isfinite(rounded)) return spreadma::NumberText(value).substr(1);
  // A tiny negative such as -0.00001 rounds to negative zero at 4 places; it is replaced so that
  // no minus sign shows.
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
    // The same five labels in the same order as above, so each figure keeps its line when it has
    // no number.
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
  // to_chars writes no terminating zero, so the string is built from the end pointer.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace stats
