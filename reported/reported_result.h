// A result as a paper reports it ("t(28) = 2.10, p = .045"): what was read, where, and whether the
// reported p follows from the statistic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reported {

// The statistic a result gives. kP is a p reported on its own ("p = .03, N = 40").
enum class Statistic : std::uint8_t { kT, kF, kR, kChi2, kZ, kD, kP };

// The relation between a name and its number: =, <, >, ≤, ≥.
enum class Relation : std::uint8_t { kEqual, kLess, kGreater, kLessEqual, kGreaterEqual };

enum class Verdict : std::uint8_t {
  kConsistent,            // some statistic and p of their rounding ranges agree
  kInconsistent,          // none agree
  kDecisionInconsistent,  // none agree, and the two lie on different sides of .05
  kNoP,                   // the statistic has no p beside it
  kNotChecked,            // a p without a statistic, or a statistic without df or N
  kRefused,               // the numbers are impossible (see ReportedResult::problem)
};

// A number as printed: its value and the number of digits after its decimal point.
struct PrintedNumber {
  double value = 0;
  int decimals = 0;
};

struct ReportedP {
  PrintedNumber number;
  Relation relation = Relation::kEqual;
};

struct ReportedResult {
  Statistic statistic = Statistic::kT;
  PrintedNumber value;             // the statistic's value as printed (the p itself for kP)
  std::optional<double> df1;       // the numerator df of F, the df of χ²
  std::optional<double> df;        // the (denominator) df of t, r and F, or "df = n"
  std::optional<double> n;         // the sample size given as N = n or n = n
  std::optional<ReportedP> p;      // the reported p (for kP the p itself)
  std::optional<double> computed;  // the two-tailed p that follows from the statistic
  Verdict verdict = Verdict::kNotChecked;
  std::string problem;       // why it is refused or cannot go into the table; empty when it can
  bool convertible = false;  // it can be entered into the table
  std::uint64_t line = 0;    // where the result starts: 1-based line
  std::uint64_t column = 0;  // and 1-based column, in characters
  std::string text;          // the text as found, from the statistic to its p (UTF-8)
};

// The sample size a result gives: N or n as reported, else df + 2 (t, r, F with one numerator
// df), else nothing.
std::optional<double> SampleSize(const ReportedResult& result);

// Texts for output: "t", "F", "r", "X2", "z", "d", "p"; "=", "<", ">", "<=", ">="; the verdict.
std::string_view StatisticName(Statistic s);
std::string_view RelationText(Relation r);
std::string_view VerdictText(Verdict v);

// The number as printed again ("0.045" for .045 with three decimals).
std::string PrintedText(const PrintedNumber& n);

}  // namespace reported
