/*
 * Moves between t, p and N, computing on magnitudes and putting the sign back at the end.
 * TailProbability and TFromP first settle the inputs whose answer needs no df, then round df and
 * refuse it through the same two helpers. The search for t is left to SearchT, while SolveN
 * bisects here and reports nothing.
 */
#include "spreadma/stats/probability.h"

#include <cmath>

#include "spreadma/data/number_text.h"
#include "spreadma/stats/t_search.h"
#include "spreadma/stats/tail.h"

namespace stats {

namespace {

constexpr float kPFloor = 1.0E-08f;

// Degrees of freedom that round to 0 or below (or are no number) have no probability.
bool NoDegreesOfFreedom(double n) {
  // The negated test also catches NaN, for which n < 1.0 would be false.
  return !(n >= 1.0);
}

void ReportNoDegreesOfFreedom(Reporter& reporter) {
  reporter.Bell();
  reporter.ShowStatus("N must be greater than 2");
}

}  // namespace

std::vector<std::string> ZeroPInfoLines() {
  std::vector<std::string> lines(7);
  lines[6] = "p cannot be equal to zero";
  return lines;
}

std::vector<std::string> ReplacedPInfoLines() {
  std::vector<std::string> lines(9);
  lines[5] = "The p is outside of usual \xF1 .5 range. ";
  lines[6] = "Replacing p with 1 - p.  Meta-analysis";
  lines[7] = "result is same for either p or 1 - p. ";
  return lines;
}

std::optional<float> TailProbability(float t, float df, Reporter& reporter) {
  if (t == 0.0f) return 0.5f;
  const double n = RoundDf(df);
  if (NoDegreesOfFreedom(n)) {
    ReportNoDegreesOfFreedom(reporter);
    return std::nullopt;
  }
  const float q = static_cast<float>(UpperTail(std::fabs(static_cast<double>(t)), n));
  // A tail that underflows to 0 stays a plain 0, since negating it would give -0.
  return t < 0.0f && q != 0.0f ? -q : q;
}

std::optional<float> TFromP(float p, float df, Reporter& reporter) {
  reporter.ShowStatus("Please Wait");
  if (p == 0.0f) {
    reporter.ShowInfo(ZeroPInfoLines());
    return std::nullopt;
  }
  if (p == 0.5f || p == -0.5f) return 0.0f;
  const bool replaced = p > 0.5f || p < -0.5f;
  // p = -0.7 searches at 0.3, and the sign still comes from p itself, so t is negative.
  const float pa = replaced ? 1.0f - std::fabs(p) : std::fabs(p);
  const double n = RoundDf(df);
  if (NoDegreesOfFreedom(n)) {
    ReportNoDegreesOfFreedom(reporter);
    return std::nullopt;
  }
  const TSearchResult found = SearchT(pa, n, TailForm::kFast, /*guided=*/true, &reporter);
  const float t = p > 0.0f ? found.t : -found.t;
  if (replaced) reporter.ShowInfo(ReplacedPInfoLines());
  reporter.ShowStatus(" ");
  return t;
}

float SolveN(float t, float z) {
  const float T = std::fabs(t);
  const float Z = std::fabs(z);
  if (!(T > Z)) return 50000.0f;
  const double T2 = static_cast<double>(T) * T;
  float hi = 100000000.0f;
  float lo = 0.0f;
  float mid = 0.0f;
  for (int step = 0; step < 200; ++step) {
    const float previous = mid;
    mid = (hi + lo) / 2;
    // Keeps df at 1 or more for the root and divisions below.
    if (mid < 3.0f) return 3.0f;
    const double df = static_cast<double>(mid) - 2.0;
    // (u - 1) / (u + 1) is tanh(Z / √df), the correlation of z; an infinite u would make it NaN,
    // so the limit 1 is used.
    const double u = std::exp(2.0 * Z / std::sqrt(df));
    const double rz = std::isinf(u) ? 1.0 : (u - 1.0) / (u + 1.0);
    const double rt = std::sqrt(T2 / (T2 + df));
    // With T > Z the t side is the larger one at big N, so rz above rt means that N is still too
    // small.
    if (rz > rt) {
      lo = mid;
    } else {
      hi = mid;
    }
    if (std::fabs(previous - mid) < 7E-06f) break;
  }
  return mid;
}

std::string FormatP(float p) {
  if (std::fabs(p) < kPFloor) return "< 1.0E-08";
  std::string text = spreadma::NumberText(p);
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return text;
  const std::size_t point = text.find('.');
  // Positions counted from 1, the point's 0 when there is none.
  const std::size_t d = point == std::string::npos ? 0 : point + 1;
  // 1.234567E-05 has its point at 2 and its E at 9; the difference 7 exceeds 5, so the text
  // becomes 1.234E-05.
  if (e + 1 - d > 5) text = text.substr(0, d + 3) + text.substr(e);
  return text;
}

}  // namespace stats
