/*
 * Derives the sample size a result implies and turns statistics, relations, verdicts and printed
 * numbers into text. The functions keep no state; the name functions return "?" for a value
 * outside their enum.
 */
#include "reported/reported_result.h"

#include <cmath>
#include <cstdio>

namespace reported {

// A reported n wins over the df. Otherwise t(28) gives 30 and F(1, 38) gives 40, while F(2, 57)
// gives nothing.
std::optional<double> SampleSize(const ReportedResult& result) {
  if (result.n) return result.n;
  const bool one_df = result.statistic != Statistic::kF || result.df1.value_or(1) == 1;
  // χ² is left out because its degrees of freedom do not depend on the sample size.
  const bool takes_df = result.statistic == Statistic::kT || result.statistic == Statistic::kR ||
                        result.statistic == Statistic::kF || result.statistic == Statistic::kD ||
                        result.statistic == Statistic::kZ || result.statistic == Statistic::kP;
  if (result.df && one_df && takes_df) return *result.df + 2;
  return std::nullopt;
}

std::string_view StatisticName(Statistic s) {
  switch (s) {
    case Statistic::kT:
      return "t";
    case Statistic::kF:
      return "F";
    case Statistic::kR:
      return "r";
    case Statistic::kChi2:
      return "X2";
    case Statistic::kZ:
      return "z";
    case Statistic::kD:
      return "d";
    case Statistic::kP:
      return "p";
  }
  return "?";
}

std::string_view RelationText(Relation r) {
  switch (r) {
    case Relation::kEqual:
      return "=";
    case Relation::kLess:
      return "<";
    case Relation::kGreater:
      return ">";
    case Relation::kLessEqual:
      return "<=";
    case Relation::kGreaterEqual:
      return ">=";
  }
  return "?";
}

std::string_view VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kConsistent:
      return "consistent";
    case Verdict::kInconsistent:
      return "inconsistent";
    case Verdict::kDecisionInconsistent:
      return "decision inconsistent";
    case Verdict::kNoP:
      return "no p reported";
    case Verdict::kNotChecked:
      return "not checked";
    case Verdict::kRefused:
      return "refused";
  }
  return "?";
}

std::string PrintedText(const PrintedNumber& n) {
  if (!std::isfinite(n.value)) return n.value < 0 ? "-inf" : "inf";
  char text[64];
  // These bounds keep the fixed form well inside the buffer. Negative decimals, as "3e5" has, go
  // to the general form, which prints 300000.
  if (n.decimals >= 0 && n.decimals <= 17 && std::fabs(n.value) < 1e15) {
    std::snprintf(text, sizeof text, "%.*f", n.decimals, n.value);
  } else {
    std::snprintf(text, sizeof text, "%.6g", n.value);
  }
  return text;
}

}  // namespace reported
