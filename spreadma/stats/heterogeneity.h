// More results of a meta-analysis, beyond the combined lines: the pooled correlation of the
// studies that have both r and N (on Fisher's z of r, variance 1 / (N - 3)) by the fixed-effect
// and the DerSimonian-Laird random-effects model with 95 % confidence intervals, Cochran's Q
// with its degrees of freedom and p, I², τ², and Rosenthal's fail-safe N from the z column.
#pragma once

#include <string>
#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/study_effects.h"

namespace stats {

struct Heterogeneity {
  int k = 0;              // studies with r and N, N over 3 and r strictly between -1 and +1
  int left_out = 0;       // studies with r and N that are not used (N of 3 or less, r of +-1)
  bool computed = false;  // k >= 2: the pooled estimates, Q, I² and τ² below hold numbers
  PooledCorrelation fixed, random;
  double q = 0;     // Cochran's Q
  int df = 0;       // k - 1
  double q_p = 0;   // the chi-square probability of Q at df
  double i2 = 0;    // I² in per cent: 100 (Q - df) / Q, 0 when Q <= df
  double tau2 = 0;  // the DerSimonian-Laird τ²: (Q - df) / (Σw - Σw² / Σw), at least 0
  int z_count = 0;  // studies with z
  bool fail_safe_computed = false;  // z_count >= 2
  double z_sum = 0;
  double fail_safe_exact = 0;  // (Σz)² / 1.6448536² - z_count
  double fail_safe_n = 0;      // fail_safe_exact rounded up, at least 0 (a whole number, in
                               // double: Σz² of huge z values goes far past any integer type)
};

// The extra results of study rows 1 to the end of values (blank cells skipped).
Heterogeneity ComputeHeterogeneity(const spreadma::ValueTable& values);

// The same from study effects already computed from values.
Heterogeneity HeterogeneityOf(const StudyEffects& effects, const spreadma::ValueTable& values);

// The results as text lines (UTF-8), with "cannot be computed" and the reason where a figure
// has no number.
std::vector<std::string> HeterogeneityLines(const Heterogeneity& h);

// A whole number as text: its digits up to 10^15, beyond that in the shortest exponent form
// that reads back exactly ("1e+20").
std::string WholeNumberText(double value);

// A figure as the table shows numbers: rounded to `decimals` places, its number text without
// the leading blank (".3012", "-1.5", "0").
std::string RoundedText(double value, int decimals);

}  // namespace stats
